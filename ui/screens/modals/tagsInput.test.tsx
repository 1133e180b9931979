// @vitest-environment jsdom
import { fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it } from "vitest";
import { TagsInput } from "./TagsInput";
import { tagsFromPaste } from "./tagsText";

function Harness({ initial = [] as string[] }) {
  const [tags, setTags] = useState(initial);
  return <TagsInput value={tags} onChange={setTags} />;
}

const chips = () => screen.queryAllByTestId("tag-chip").map((chip) => chip.textContent);
const field = () => screen.getByTestId("tags-input-field") as HTMLInputElement;

describe("TagsInput", () => {
  it("splits pasted text at separators and trims each piece", () => {
    expect(tagsFromPaste("alice, bob/carol")).toEqual(["alice", "bob", "carol"]);
    expect(tagsFromPaste("  (dave)\n\n#eve?x=1&y-z.")).toEqual(["dave", "eve", "x", "1", "y", "z"]);
    expect(tagsFromPaste(",,, / ")).toEqual([]);
  });

  it("adds pasted names once each and empties the field", () => {
    render(<Harness initial={["bob"]} />);
    fireEvent.change(field(), { target: { value: "draft" } });
    fireEvent.paste(field(), { clipboardData: { getData: () => "alice, bob/carol" } });
    expect(chips()).toEqual(["bob", "alice", "carol"]);
    expect(field().value).toBe("");
  });

  it("adds on Enter unless blank or already listed", () => {
    render(<Harness initial={["alice"]} />);
    for (const text of ["  ", "alice", " zoe "]) {
      fireEvent.change(field(), { target: { value: text } });
      fireEvent.keyDown(field(), { key: "Enter" });
      expect(field().value).toBe("");
    }
    expect(chips()).toEqual(["alice", "zoe"]);
  });

  it("removes the active chip, or the last one from an empty field", () => {
    render(<Harness initial={["a", "b", "c"]} />);
    field().setSelectionRange(0, 0);
    fireEvent.keyDown(field(), { key: "Backspace" });
    expect(chips()).toEqual(["a", "b"]);

    fireEvent.keyDown(field(), { key: "ArrowLeft" }); // activates "b"
    fireEvent.keyDown(field(), { key: "ArrowLeft" }); // moves to "a"
    fireEvent.keyDown(field(), { key: "Delete" });
    expect(chips()).toEqual(["b"]);

    fireEvent.change(field(), { target: { value: "typed" } });
    field().setSelectionRange(5, 5);
    fireEvent.keyDown(field(), { key: "Backspace" });
    expect(chips()).toEqual(["b"]); // the caret is not at the start
  });

  it("Escape activates the last chip and deactivates again; a click on the field too", () => {
    render(<Harness initial={["a", "b"]} />);
    fireEvent.keyDown(field(), { key: "Escape" });
    expect(screen.getAllByTestId("tag-chip")[1].dataset.active).toBe("true");
    fireEvent.keyDown(field(), { key: "Escape" });
    expect(screen.getAllByTestId("tag-chip")[1].dataset.active).toBeUndefined();
    fireEvent.keyDown(field(), { key: "Escape" });
    fireEvent.click(field());
    expect(screen.getAllByTestId("tag-chip").some((chip) => chip.dataset.active)).toBe(false);
  });
});
