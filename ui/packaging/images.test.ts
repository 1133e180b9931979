import { afterEach, describe, expect, it, vi } from "vitest";
import {
  convertToJpg,
  convertToPng,
  dataURLToArrayBuffer,
  downscaleImage,
  loadImage,
  psdNameToJpeg,
  redrawMimeType,
  replaceExtension,
} from "./images";

describe("dataURLToArrayBuffer", () => {
  it("decodes the Base64 part after the first comma", () => {
    expect([...new Uint8Array(dataURLToArrayBuffer("data:text/plain;base64,YWJj"))]).toEqual([97, 98, 99]);
  });

  it("keeps binary bytes intact", () => {
    const bytes = [0, 255, 128, 10, 13, 0x89, 0x50];
    const dataUrl = `data:image/png;base64,${Buffer.from(bytes).toString("base64")}`;
    expect([...new Uint8Array(dataURLToArrayBuffer(dataUrl))]).toEqual(bytes);
  });
});

describe("names of converted files", () => {
  it.each([
    ["art.png", ".jpg", "art.jpg"],
    ["archive.old.png", ".jpg", "archive.old.jpg"],
    ["noextension", ".jpg", "noextension.jpg"],
    ["photo.JPEG", ".png", "photo.png"],
    ["folder.v2/icon", ".png", "folder.v2/icon.png"],
  ])("%j with %s is %j", (name, extension, expected) => {
    expect(replaceExtension(name, extension)).toBe(expected);
  });

  it.each([
    ["Key.PSD", "Key.jpg"],
    ["key.psd", "key.jpg"],
    ["key.psd.png", "key.psd.png"],
    ["keyart", "keyart"],
  ])("PSD %j becomes %j", (name, expected) => {
    expect(psdNameToJpeg(name)).toBe(expected);
  });
});

describe("redrawMimeType", () => {
  const jpeg = new File([], "a.jpg", { type: "image/jpeg" });
  it.each([
    ["the requested type", { file: jpeg }, "image/png", "image/png"],
    ["the art file's type", { file: jpeg }, undefined, "image/jpeg"],
    ["PNG without a file", { file: null }, undefined, "image/png"],
    ["PNG for a file without a type", { file: new File([], "a") }, undefined, "image/png"],
  ])("uses %s", (_case, art, requested, expected) => {
    expect(redrawMimeType(art, requested)).toBe(expected);
  });
});

describe("an image the web view cannot decode", () => {
  /** An image element whose every load fails, as the web view reports it: an event, no message. */
  class UndecodableImage {
    onload: (() => void) | null = null;
    onerror: ((event: Event) => void) | null = null;
    set src(_url: string) {
      queueMicrotask(() => this.onerror?.(new Event("error")));
    }
  }
  afterEach(() => vi.unstubAllGlobals());

  const file = new File(["broken"], "key.png", { type: "image/png" });
  it.each([
    ["loadImage", () => loadImage(file), /failed to load/i],
    ["convertToJpg", () => convertToJpg(file), /failed to load/i],
    ["convertToPng", () => convertToPng(file), /failed to load/i],
    [
      "downscaleImage",
      () => downscaleImage({ url_blob_path: "blob:gone", file, path: "", virtual_path: "" }, 800, 450),
      /redraw key\.png at 800 x 450.*could not be loaded/,
    ],
  ])("%s rejects with an Error that says what failed", async (_helper, run, message) => {
    vi.stubGlobal("Image", UndecodableImage);
    const failure = await run().then(
      () => null,
      (err: unknown) => err,
    );
    expect(failure).toBeInstanceOf(Error);
    expect((failure as Error).message).toMatch(message);
  });
});
