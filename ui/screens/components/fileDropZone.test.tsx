// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { convertPsdToJpeg } from "../../packaging/images";
import { useAppStore } from "../../store";
import { freshStore, type Harness } from "../../store/storeTestKit";
import { loadCatalog } from "../../text";
import { FileDropZone, type FileDropZoneProps } from "./FileDropZone";

const toast = vi.hoisted(() => ({ error: vi.fn() }));
vi.mock("sonner", () => ({ toast }));
vi.mock("../../services/logger");
vi.mock("../../packaging/images", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../packaging/images")>()),
  convertPsdToJpeg: vi.fn(),
}));

const ICON_FORMATS = ["png", "jpg", "jpeg", "psd"];
const english = await loadCatalog("en");

let harness: Harness;
beforeEach(() => {
  vi.clearAllMocks();
  harness = freshStore();
  useAppStore.getState().changeMessages(english);
});
afterEach(() => harness.uninstall());

const file = (name: string, type: string) => new File(["x"], name, { type });
const zone = () => screen.getByTestId("drop-zone-icon");
const chooser = () => document.getElementById("icon") as HTMLInputElement;
const drop = (files: File[], target: Element = zone()) => fireEvent.drop(target, { dataTransfer: { files } });
const toasts = () => toast.error.mock.calls.map(([text]) => text);

function renderZone(props: Partial<FileDropZoneProps> = {}) {
  const onUpload = vi.fn();
  const view = render(<FileDropZone id="icon" formats={ICON_FORMATS} onUpload={onUpload} {...props} />);
  return { onUpload, ...view };
}

describe("FileDropZone", () => {
  it("refuses a drop over the count limit, naming the limit", async () => {
    const { onUpload } = renderZone({ countLimit: 1 });
    drop([file("a.png", "image/png"), file("b.png", "image/png")]);
    await waitFor(() => expect(toasts()).toEqual(["Only one file is acceptable1"]));
    expect(onUpload).not.toHaveBeenCalled();
  });

  it("passes files of the listed formats, any letter case, with their content type", async () => {
    const { onUpload } = renderZone();
    const upper = file("ICON.PNG", "image/png");
    const jpeg = file("icon.jpeg", "image/jpeg");
    drop([upper, file("fake.png", "text/plain"), jpeg, file("anim.gif", "image/gif")]);
    await waitFor(() => expect(onUpload).toHaveBeenCalledWith([upper, jpeg]));
    expect(toasts()).toEqual([]);
  });

  it("with nothing acceptable, lists the formats", async () => {
    const { onUpload } = renderZone();
    drop([file("anim.gif", "image/gif")]);
    await waitFor(() =>
      expect(toasts()).toEqual(["Only following file formats are acceptable: png, jpg, jpeg, psd"]),
    );
    expect(onUpload).not.toHaveBeenCalled();
  });

  it("flattens a Photoshop document to a JPEG before the upload sees it", async () => {
    const flattened = file("Key Art.jpg", "image/jpeg");
    vi.mocked(convertPsdToJpeg).mockResolvedValueOnce(flattened);
    const psd = file("Key Art.PSD", "image/vnd.adobe.photoshop");
    const { onUpload } = renderZone();
    drop([psd]);
    await waitFor(() => expect(onUpload).toHaveBeenCalledWith([flattened]));
    expect(convertPsdToJpeg).toHaveBeenCalledWith(psd);
  });

  it("reports a document it cannot flatten, and refuses documents where they are not allowed", async () => {
    vi.mocked(convertPsdToJpeg).mockRejectedValueOnce(new Error("no composite image"));
    const { onUpload, unmount } = renderZone();
    drop([file("broken.psd", "")]);
    await waitFor(() => expect(toasts()).toContain("Error while importing PSD file"));
    expect(onUpload).not.toHaveBeenCalled();
    unmount();

    toast.error.mockClear();
    renderZone({ allowPsd: false, formats: ["png"] });
    drop([file("art.psd", "")]);
    await waitFor(() =>
      expect(toasts()).toEqual([
        "Only following file formats are acceptable: ",
        "Only following file formats are acceptable: png",
      ]),
    );
    expect(convertPsdToJpeg).toHaveBeenCalledOnce();
  });

  it("highlights while a drag is over it, also across its own children", () => {
    const onDragEnter = vi.fn();
    const onDragLeave = vi.fn();
    const onDrop = vi.fn();
    renderZone({ onDragEnter, onDragLeave, onDrop });
    const child = zone().querySelector("svg")!;
    fireEvent.dragEnter(zone());
    fireEvent.dragEnter(child);
    fireEvent.dragLeave(child);
    expect(screen.queryByTestId("drop-zone-highlight")).not.toBeNull();
    fireEvent.dragLeave(zone());
    expect(screen.queryByTestId("drop-zone-highlight")).toBeNull();
    expect([onDragEnter.mock.calls.length, onDragLeave.mock.calls.length]).toEqual([1, 1]);

    fireEvent.dragEnter(zone());
    const dropped = [file("a.png", "image/png")];
    drop(dropped);
    expect(screen.queryByTestId("drop-zone-highlight")).toBeNull();
    expect(onDrop).toHaveBeenCalledWith(dropped);
  });

  it("keeps the window from opening a file dropped outside every zone, while a zone is shown", () => {
    const { onUpload, unmount } = renderZone();
    const outside = () => {
      const event = new Event("drop", { bubbles: true, cancelable: true });
      document.body.dispatchEvent(event);
      return event.defaultPrevented;
    };
    expect(outside()).toBe(true);
    expect(onUpload).not.toHaveBeenCalled();
    unmount();
    expect(outside()).toBe(false);
  });

  it("a click opens its chooser, limited to the formats; a disabled zone ignores clicks and drops", async () => {
    const { onUpload, unmount } = renderZone({ countLimit: 1, formats: ["png"] });
    const opened = vi.spyOn(chooser(), "click");
    fireEvent.click(zone());
    expect(opened).toHaveBeenCalledOnce();
    expect([chooser().accept, chooser().multiple]).toEqual([".png,.psd", false]);
    const chosen = file("a.png", "image/png");
    fireEvent.change(chooser(), { target: { files: [chosen] } });
    await waitFor(() => expect(onUpload).toHaveBeenCalledWith([chosen]));
    unmount();

    const disabled = renderZone({ disabled: true });
    const ignored = vi.spyOn(chooser(), "click");
    fireEvent.click(zone());
    drop([file("b.png", "image/png")]);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(ignored).not.toHaveBeenCalled();
    expect(disabled.onUpload).not.toHaveBeenCalled();
  });
});
