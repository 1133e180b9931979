// The light-hearted lines shown while a project is packaged: the general list, and a list per
// kind of pack shown once the checks have passed. Every entry is a catalog key.
import { PackType } from "../../model/enums";

const keys = (group: string, names: readonly string[]) => Object.freeze(names.map((name) => `pack.${group}.${name}`));

export const GENERAL_MESSAGES = keys("progressMessages", [
  "packing_with_love",
  "organizing_files",
  "convincing_bits",
  "reminding_files_who_is_boss",
  "ensuring_nothing_explodes",
  "shaking_off_digital_dust",
  "applying_magic",
  "pushing_pixels",
  "giving_files_some_love",
  "making_things_look_easy",
  "merging_creativity_and_code",
  "keeping_bugs_away",
  "having_a_coffee_break",
  "asking_redstone_for_help",
  "ensuring_compatibility",
  "following_the_manual",
  "loading_fun",
  "arranging_zeros_and_ones",
  "packing_like_theres_no_tomorrow",
  "hoping_nothing_breaks",
  "preparing_the_magic",
  "turning_ideas_into_reality",
  "reassuring_the_files",
  "shaping_creativity",
  "preventing_errors_from_escaping",
  "injecting_digital_creativity",
  "cooking_files_to_perfection",
  "optimizing_for_better_experience",
  "teaching_files_to_work_together",
  "establishing_code_connections",
  "diving_into_a_sea_of_data",
]);

const WORLD_MESSAGES = keys("packagingWorldPackMessages", [
  "explore_new_worlds",
  "create_new_horizons",
  "craft_your_own_legend",
  "unlock_hidden_secrets",
  "adventure_is_waiting",
]);
const SKIN_MESSAGES = keys("packagingSkinPackMessages", [
  "express_your_style",
  "choose_your_look",
  "transform_your_avatar",
  "show_your_creativity",
  "personalize_your_journey",
]);
const RESOURCE_PACK_MESSAGES = keys("packagingResourcePackMessages", [
  "enhance_your_experience",
  "bring_worlds_to_life",
  "transform_gameplay",
  "detail_in_every_pixel",
  "design_the_ultimate_world",
]);
const MASHUP_MESSAGES = keys("packagingMashupMessages", [
  "create_the_ultimate_combo",
  "unite_creativity",
  "redefine_your_world",
  "merge_the_best_elements",
  "mashup_magic",
]);
const ADDON_MESSAGES = keys("packagingAddonMessages", [
  "creating_new_experiences",
  "unlock_endless_possibilities",
  "expand_your_world",
  "customize_your_gameplay",
  "bring_your_ideas_to_life",
]);

const BY_TYPE: Readonly<Partial<Record<string, readonly string[]>>> = {
  [PackType.ADD_ON]: ADDON_MESSAGES,
  [PackType.MASHUP]: MASHUP_MESSAGES,
  [PackType.SKIN]: SKIN_MESSAGES,
  [PackType.WORLD]: WORLD_MESSAGES,
  [PackType.WORLD_SKIN]: WORLD_MESSAGES,
  [PackType.WORLD_TEXTURE]: WORLD_MESSAGES,
  [PackType.DYNAMIC_WORLD]: WORLD_MESSAGES,
  [PackType.DYNAMIC_WORLD_SKIN]: WORLD_MESSAGES,
  [PackType.DYNAMIC_WORLD_TEXTURE]: WORLD_MESSAGES,
  [PackType.TEXTURE_PACK]: RESOURCE_PACK_MESSAGES,
  [PackType.TEXTURE_SKIN]: RESOURCE_PACK_MESSAGES,
};

/** The pack type's own lines; the general list for any other type. */
export function typeMessages(packType: string | null | undefined): readonly string[] {
  return (packType && BY_TYPE[packType]) || GENERAL_MESSAGES;
}

/** A uniform pick; `random` is in [0, 1). */
export function pickMessage(list: readonly string[], random: () => number = Math.random): string {
  return list[Math.min(list.length - 1, Math.floor(random() * list.length))];
}

/** The tick period, drawn once per timer: 700 ms plus a random share of 800 ms. */
export const tickPeriod = (random: () => number = Math.random) => 700 + random() * 800;
