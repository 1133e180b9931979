import { describe, expect, it } from "vitest";
import { dataURLToArrayBuffer, psdNameToJpeg, redrawMimeType, replaceExtension } from "./images";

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
