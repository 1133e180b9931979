// Message catalogs: nested groups whose leaves are texts; a key is the dotted path.

export interface MessageCatalog {
  [member: string]: string | MessageCatalog;
}

export type TextValues = Readonly<Record<string, string | number>>;

/**
 * The text of `key` with every "{{name}}" of `values` filled in. A key that does not end at a
 * text (missing, or naming a group) gives the key itself; there is no fallback language.
 */
export function translate(messages: MessageCatalog, key: string, values?: TextValues): string {
  let node: string | MessageCatalog | undefined = messages;
  for (const member of key.split(".")) {
    if (node === undefined || typeof node === "string" || !Object.hasOwn(node, member)) return key;
    node = node[member];
  }
  if (typeof node !== "string") return key;
  let text = node;
  for (const [name, value] of Object.entries(values ?? {})) {
    text = text.split(`{{${name}}}`).join(String(value));
  }
  return text;
}
