// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { MemoryRouter, useNavigate } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useAppStore } from "../../store";
import { freshStore, type Harness } from "../../store/storeTestKit";
import { Input } from "../components/Input";
import { TextArea } from "../components/TextArea";
import { useSaveFlushes } from "./useSaveFlushes";

const toast = vi.hoisted(() => ({ error: vi.fn() }));
vi.mock("sonner", () => ({ toast }));
vi.mock("../../services/logger");

let harness: Harness;
const flushSave = vi.fn(async () => undefined);
beforeEach(() => {
  vi.clearAllMocks();
  harness = freshStore();
  useAppStore.setState({ flushSave });
});
afterEach(() => harness.uninstall());

function Page() {
  useSaveFlushes();
  const navigate = useNavigate();
  return (
    <>
      <Input data-testid="name" />
      <TextArea data-testid="description" />
      <button type="button" onClick={() => navigate("/project/art")}>
        next
      </button>
    </>
  );
}

describe("save flushes", () => {
  it("leaving a text field or changing page writes a scheduled save at once", () => {
    render(
      <MemoryRouter initialEntries={["/project/world"]}>
        <Page />
      </MemoryRouter>,
    );
    flushSave.mockClear();
    fireEvent.blur(screen.getByTestId("name"));
    fireEvent.blur(screen.getByTestId("description"));
    expect(flushSave).toHaveBeenCalledTimes(2);
    fireEvent.blur(screen.getByText("next"));
    expect(flushSave).toHaveBeenCalledTimes(2);
    fireEvent.click(screen.getByText("next"));
    expect(flushSave).toHaveBeenCalledTimes(3);
  });

  it("a failed flush is logged and shown", async () => {
    flushSave.mockRejectedValue(new Error("disk full"));
    render(
      <MemoryRouter>
        <Page />
      </MemoryRouter>,
    );
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("bw.unknownError", expect.objectContaining({ id: "project-save-error" })));
    expect(useAppStore.getState().outputLogs.at(-1)?.message).toContain("Couldn't save the project");
  });
});
