// @vitest-environment jsdom
import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { parseCustomDays, RetentionChooser } from "./RetentionChooser";

const select = () => screen.getByTestId("retention-select") as HTMLSelectElement;
const custom = () => screen.queryByTestId("retention-custom") as HTMLInputElement | null;

describe("retention chooser", () => {
  it("shows a listed value without the custom field", () => {
    render(<RetentionChooser value={7} onChange={() => {}} />);
    expect(select().value).toBe("7");
    expect(custom()).toBeNull();
  });

  it("shows an unlisted stored value (the default 5) as Custom with the value in the field", () => {
    render(<RetentionChooser value={5} onChange={() => {}} />);
    expect(select().value).toBe("custom");
    expect(custom()?.value).toBe("5");
  });

  it("choosing Custom empties the field and keeps the stored value; only whole days of at least 1 apply", () => {
    const onChange = vi.fn();
    render(<RetentionChooser value={7} onChange={onChange} />);
    fireEvent.change(select(), { target: { value: "custom" } });
    expect(custom()?.value).toBe("");
    expect(onChange).not.toHaveBeenCalled();

    for (const text of ["0", "-2", "1.5", ""]) fireEvent.change(custom()!, { target: { value: text } });
    expect(onChange).not.toHaveBeenCalled();
    fireEvent.change(custom()!, { target: { value: "10" } });
    expect(onChange).toHaveBeenCalledWith(10);
  });

  it("a listed choice leaves custom mode and is applied", () => {
    const onChange = vi.fn();
    render(<RetentionChooser value={5} onChange={onChange} />);
    fireEvent.change(select(), { target: { value: "14" } });
    expect(onChange).toHaveBeenCalledWith(14);
    expect(custom()).toBeNull();
  });

  it("parses typed days", () => {
    expect([parseCustomDays("3"), parseCustomDays(" 12 "), parseCustomDays("1e2"), parseCustomDays("0")]).toEqual([3, 12, null, null]);
  });
});
