// @vitest-environment jsdom
import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { InputField } from "./InputField";

describe("InputField", () => {
  it("labels its field and tells an error from a success", () => {
    const { rerender } = render(<InputField label="Resource Pack Meta" error="Too long" success="Saved" />);
    const field = screen.getByLabelText("Resource Pack Meta") as HTMLInputElement;
    expect(field.getAttribute("aria-invalid")).toBe("true");
    const error = screen.getByRole("alert");
    expect([error.textContent, error.className.includes("bg-destructive")]).toEqual(["Too long", true]);
    expect(field.getAttribute("aria-describedby")).toBe(error.id);

    rerender(<InputField label="Resource Pack Meta" success="Saved" disabled />);
    expect(screen.getByRole("status").className).toContain("bg-success");
    expect(screen.queryByRole("alert")).toBeNull();
    expect((screen.getByLabelText("Resource Pack Meta") as HTMLInputElement).disabled).toBe(true);
  });
});
