// @vitest-environment jsdom
import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useAppStore } from "../../store";
import { freshStore, type Harness } from "../../store/storeTestKit";
import { loadCatalog } from "../../text";
import { BLUR_CLOSE_MS, SelectInput } from "./SelectInput";
import { formatVersion, parseVersionText, sameVersion, versionProblem } from "./versionText";

vi.mock("../../services/logger");

const VERSIONS = ["1.21.50", "1.21.40", "1.20.80"];
const english = await loadCatalog("en");

let harness: Harness;
beforeEach(() => {
  harness = freshStore();
  useAppStore.getState().changeMessages(english);
});
afterEach(() => {
  harness.uninstall();
  vi.useRealTimers();
});

/**
 * A version field as the pack forms use it: the record keeps the parsed list, the field is
 * handed that list joined with ".".
 */
function VersionField({ initial = [] as number[], onStore = vi.fn() }) {
  const [stored, setStored] = useState(initial);
  return (
    <>
      <SelectInput
        versionMode
        options={VERSIONS}
        value={formatVersion(stored)}
        danger={stored.length > 0 && !VERSIONS.includes(formatVersion(stored))}
        onChange={(text) => {
          const version = parseVersionText(text);
          onStore(version);
          setStored(version);
        }}
        data-testid="field"
      />
      <button type="button" onClick={() => setStored([1, 20, 80])}>
        import
      </button>
    </>
  );
}

const field = () => screen.getByTestId("field") as HTMLInputElement;
const type = (text: string) => fireEvent.change(field(), { target: { value: text } });
const suggestions = () => screen.queryAllByRole("option").map((option) => option.textContent);
const warning = () => screen.queryByRole("alert")?.textContent ?? null;

describe("version texts", () => {
  it("parse, show and judge what is typed", () => {
    const cases: Array<[string, number[], string]> = [
      ["1.21.0", [1, 21, 0], "pack.errors.doesntExistVersionInList"],
      ["01.2.3", [1, 2, 3], "pack.errors.doesntExistVersionInList"],
      ["1.2.", [1, 2], "pack.errors.invalidVersion"],
      ["1..3", [1, 3], "pack.errors.invalidVersion"],
      ["1.2", [1, 2], "pack.errors.invalidVersion"],
      ["1.2.3.4", [1, 2, 3, 4], "pack.errors.invalidVersion"],
      ["", [], "pack.errors.invalidVersion"],
    ];
    for (const [text, version, problem] of cases) {
      expect(parseVersionText(text), text).toEqual(version);
      expect(versionProblem(text), text).toBe(problem);
    }
    expect([sameVersion("1.2.", "1.2"), sameVersion("01.2.0", "1.2.0"), sameVersion("1.2", "1.2.0")]).toEqual([true, true, false]);
  });
});

describe("SelectInput", () => {
  it("refuses letters in version mode and keeps the text before them", () => {
    const onStore = vi.fn();
    render(<VersionField onStore={onStore} />);
    type("1.2");
    type("1.2a");
    expect(field().value).toBe("1.2");
    expect(onStore).toHaveBeenLastCalledWith([1, 2]);
    expect(onStore).toHaveBeenCalledTimes(1);
  });

  it("holds a partly typed version as typed; a whole one is stored as three integers", () => {
    const onStore = vi.fn();
    render(<VersionField onStore={onStore} />);
    for (const text of ["1", "1.", "1.2", "1.2.", "1.2.0"]) {
      type(text);
      expect(field().value).toBe(text);
    }
    expect(onStore.mock.calls.map(([version]) => version)).toEqual([[1], [1], [1, 2], [1, 2], [1, 2, 0]]);
  });

  it("takes a new value from outside, such as an import", () => {
    render(<VersionField initial={[1, 21, 50]} />);
    type("1.2.");
    fireEvent.click(screen.getByText("import"));
    expect(field().value).toBe("1.20.80");
  });

  it("warns about a malformed version and about one that is not listed", () => {
    render(<VersionField />);
    expect(warning()).toBeNull();
    type("1.2");
    expect(warning()).toBe("Invalid version number");
    type("9.9.9");
    expect(warning()).toBe("Not a valid Minecraft version in the list");
    expect(screen.getByTestId("select-input-danger")).toBeTruthy();
    type("1.21.40");
    expect(warning()).toBeNull();
  });

  it("lists the options that contain the typed text, without letter case", () => {
    render(<SelectInput options={["Alpha", "beta", "ALPHABET"]} value="" onChange={() => undefined} data-testid="field" />);
    expect(suggestions()).toEqual([]);
    fireEvent.focus(field());
    expect(suggestions()).toEqual(["Alpha", "beta", "ALPHABET"]);
    type("alph");
    expect(suggestions()).toEqual(["Alpha", "ALPHABET"]);
    type("zzz");
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("a press on a suggestion just after leaving the field still picks it", () => {
    vi.useFakeTimers();
    const onStore = vi.fn();
    render(<VersionField onStore={onStore} />);
    fireEvent.focus(field());
    type("1.21");
    fireEvent.blur(field());
    act(() => vi.advanceTimersByTime(BLUR_CLOSE_MS - 50));
    fireEvent.mouseDown(screen.getByText("1.21.40"));
    expect(field().value).toBe("1.21.40");
    expect(onStore).toHaveBeenLastCalledWith([1, 21, 40]);
    expect(screen.queryByRole("listbox")).toBeNull();

    fireEvent.focus(field());
    expect(suggestions()).toEqual(["1.21.50", "1.21.40"]);
    fireEvent.blur(field());
    act(() => vi.advanceTimersByTime(BLUR_CLOSE_MS));
    expect(screen.queryByRole("listbox")).toBeNull();
  });
});
