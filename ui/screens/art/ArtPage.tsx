// The art step: the project's Marketplace images. Key art and partner art for every project;
// for every type but a pure skin pack also the pack icon, the marketing screenshots and the
// panorama. Each single slot has its "Did you know?" tip beside it.
import { PackType } from "../../model/enums";
import { useAppStore } from "../../store";
import { useModals } from "../modals/modalState";
import { ArtSlot, type SingleArtSlot } from "./ArtSlot";
import { ArtTip, type ArtTipProps } from "./ArtTip";
import { PanoramaStrip } from "./PanoramaStrip";
import { ScreenshotGrid } from "./ScreenshotGrid";

function SlotWithTip({ slot, tip }: { slot: SingleArtSlot; tip: ArtTipProps }) {
  return (
    <div className="grid grid-cols-1 items-start gap-6 lg:grid-cols-[minmax(0,3fr)_minmax(0,2fr)]">
      <ArtSlot slot={slot} />
      {/* Level with the picture, below the slot's heading. */}
      <div className="lg:pt-10">
        <ArtTip {...tip} />
      </div>
    </div>
  );
}

export function ArtPage() {
  const packType = useAppStore((s) => s.project?.packType);
  const { openSettingsModal } = useModals();
  const skinOnly = packType === PackType.SKIN;

  return (
    <div data-testid="art-page" className="flex flex-col gap-10">
      <SlotWithTip slot="keyArt" tip={{ id: "art.keyart", text: "project.views.art.know_keyart" }} />
      <SlotWithTip
        slot="partnerArt"
        tip={{ id: "art.partnerart", text: "project.views.art.know_partnerart", onShowMe: openSettingsModal }}
      />
      {!skinOnly && (
        <>
          <SlotWithTip slot="packIcon" tip={{ id: "art.packIcon", text: "project.views.art.know_packIcon" }} />
          <ScreenshotGrid />
          <PanoramaStrip />
        </>
      )}
    </div>
  );
}
