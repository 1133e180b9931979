// The add-on page: the add-on's behavior pack and resource pack. Each edit is published by the
// store action that makes it, so the page only schedules the save; a pack the user deleted
// stays absent.
import { useAppStore } from "../../store";
import { BehaviorPackCard, ResourcePackCard } from "./WorldPackCards";

const scheduleSave = () => useAppStore.getState().scheduleSave();

export function AddonPage() {
  const hasAddon = useAppStore((s) => !!s.project?.addonPack);
  if (!hasAddon) return null;
  return (
    <div data-testid="addon-page" className="mx-auto grid max-w-5xl grid-cols-1 gap-6 md:grid-cols-2">
      <BehaviorPackCard panel="ADDON" onEdited={scheduleSave} />
      <ResourcePackCard panel="ADDON" onEdited={scheduleSave} />
    </div>
  );
}
