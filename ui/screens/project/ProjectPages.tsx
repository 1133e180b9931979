// The project pages shown inside the editor frame, by route name. A page whose screen has not
// arrived yet shows the frame alone.
import type { ComponentType } from "react";
import { ArtPage } from "../art/ArtPage";
import { PackagePage } from "../package/PackagePage";
import { SkinPackPage } from "../skins/SkinPackPage";
import { AddonPage } from "./AddonPage";
import { TexturePackPage } from "./TexturePackPage";
import { DynamicWorldPage, WorldPage } from "./WorldPage";

const PAGES: Readonly<Record<string, ComponentType>> = {
  art: ArtPage,
  "skin-pack": SkinPackPage,
  world: WorldPage,
  dynamic: DynamicWorldPage,
  addon: AddonPage,
  "texture-pack": TexturePackPage,
  package: PackagePage,
};

export function ProjectPage({ name }: { name: string }) {
  const Page = PAGES[name];
  return (
    <section data-testid={`project-page-${name}`} className="min-h-[40vh]">
      {Page && <Page />}
    </section>
  );
}
