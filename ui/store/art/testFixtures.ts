// Test stand-ins for the image operations, which need the web view's decoder and canvas.
// A fake image file is a format signature followed by its size as text ("1920x1080"); the
// word "broken" makes it undecodable.
import { PackType } from "../../model/enums";
import type { ArtEntry, Project } from "../../model/types";
import type { ArtImage } from "../../packaging/images";
import { bareProject as baseProject } from "../../model/projectTestKit";

const SIGNATURES = { jpeg: [0xff, 0xd8, 0xff, 0xe0], png: [0x89, 0x50, 0x4e, 0x47] } as const;
export type FakeFormat = keyof typeof SIGNATURES;

export function fakeImage(name: string, width: number, height: number, format: FakeFormat = "jpeg"): File {
  const type = format === "jpeg" ? "image/jpeg" : "image/png";
  return new File([new Uint8Array(SIGNATURES[format]), `${width}x${height}`], name, { type });
}

export function brokenImage(name: string): File {
  return new File(["broken"], name, { type: "image/png" });
}

/** "jpeg", "png" or "other", from the bytes. */
export async function formatOf(data: Blob | Uint8Array | undefined | null): Promise<string> {
  if (!data) return "none";
  const bytes = data instanceof Uint8Array ? data : new Uint8Array(await data.arrayBuffer());
  for (const [format, signature] of Object.entries(SIGNATURES)) {
    if (signature.every((byte, i) => bytes[i] === byte)) return format;
  }
  return "other";
}

async function sizeOf(file: Blob): Promise<{ width: number; height: number }> {
  const text = new TextDecoder().decode(new Uint8Array(await file.arrayBuffer()).slice(4));
  const match = /^(\d+)x(\d+)$/.exec(text);
  if (!match) throw new Error("Image failed to load");
  return { width: Number(match[1]), height: Number(match[2]) };
}

async function reencode(file: File, format: FakeFormat, name: string): Promise<File> {
  const { width, height } = await sizeOf(file);
  return fakeImage(name, width, height, format);
}

const withExtension = (name: string, extension: string) => name.replace(/\.[^./]*$/, "") + extension;

/** Stand-ins for loadImage, convertToJpg, convertToPng and downscaleImage. */
export const fakeImageOps = {
  async loadImage(file: Blob) {
    const { width, height } = await sizeOf(file);
    return { width, height, naturalWidth: width, naturalHeight: height, src: URL.createObjectURL(file) };
  },
  convertToJpg: (file: File, name?: string) => reencode(file, "jpeg", name ?? withExtension(file.name, ".jpg")),
  convertToPng: (file: File) => reencode(file, "png", withExtension(file.name, ".png")),
  async downscaleImage(art: ArtImage, width: number, height: number, mimeType?: string): Promise<ArtImage> {
    const format: FakeFormat = (mimeType ?? art.file?.type) === "image/jpeg" ? "jpeg" : "png";
    return {
      url_blob_path: `data:image/${format};base64,AAAA`,
      file: fakeImage(art.file?.name ?? "", width, height, format),
      path: art.path,
      virtual_path: "",
    };
  },
};

export const PROJECT_ID = "0f8e2c1a-5b6d-4e7f-8a9b-1c2d3e4f5a6b";

export function bareProject(packType: PackType, change: Partial<Project> = {}): Project {
  return baseProject(packType, { uuid: PROJECT_ID, dateCreated: 1, dateUpdated: 1, ...change });
}

/** An art entry as a finished upload holds it. */
export function uploaded(name: string, width = 1920, height = 1080, extra: Partial<ArtEntry> = {}): ArtEntry {
  const file = fakeImage(name, width, height);
  return { url_blob_path: URL.createObjectURL(file), file, path: "", virtual_path: "", ...extra };
}
