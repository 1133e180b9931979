// Whether the project's art set holds what a submission of its pack type needs.
import { PackType } from "../../model/enums";
import type { CheckResult } from "../../model/results";
import type { ArtEntry } from "../../model/types";

const MIN_MARKETING_ARTS = 5;
const MIN_STORE_ARTS = 5;

const fail = (message: string): CheckResult => ({ success: false, message });

/**
 * Rules in order; the first one that fails is reported. Only a pure skin pack is spared the
 * screenshots, panorama and pack icon: combined types holding skins need them all.
 */
export function checkArtFiles(
  packType: PackType,
  keyArt: ArtEntry | null | undefined,
  partnerArt: ArtEntry | null | undefined,
  marketingArts: readonly ArtEntry[] | null | undefined,
  storeArts: readonly ArtEntry[] | null | undefined,
  panorama: ArtEntry | null | undefined,
  packIcon: ArtEntry | null | undefined,
): CheckResult {
  if (packType === PackType.NONE) return fail("Pack type is NONE");
  if (!keyArt) return fail("pack.errors.keyArtFileNotFound");
  if (!partnerArt) return fail("pack.errors.partnerArtFileNotFound");
  if (packType === PackType.SKIN) return { success: true };
  if (!marketingArts || marketingArts.length < MIN_MARKETING_ARTS) return fail("pack.errors.marketingArtsNotEnough");
  if (!storeArts || storeArts.length < MIN_STORE_ARTS) return fail("pack.errors.storeArtsNotEnough");
  if (packType !== PackType.TEXTURE_PACK && !panorama) return fail("pack.errors.panoramaNotFound");
  const worldWithoutIcon = packType === PackType.WORLD || packType === PackType.WORLD_SKIN;
  if (!worldWithoutIcon && !packIcon) return fail("pack.errors.packIconNotFound");
  return { success: true };
}
