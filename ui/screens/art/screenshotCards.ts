// The grid's working copy of the screenshot list, and how a card is found in the store's list.
// Cards are known by their display URL, so an edit made on the working copy reaches the entry
// the user saw even when the store's list has moved on meanwhile.
import type { ArtEntry } from "../../model/types";
import { artImageSource } from "../components/packIconRules";

/** A card's id: its display URL, or its place when it has none to show. */
export function cardId(entry: ArtEntry, index: number): string {
  return artImageSource(entry) || `screenshot-${index}`;
}

/** Where the card `id` stands in `list`, or -1. */
export function indexOfCard(list: readonly ArtEntry[], id: string): number {
  return list.findIndex((entry, i) => cardId(entry, i) === id);
}

/** The entry with its favourite mark flipped. */
export function flipFavourite(entry: ArtEntry): ArtEntry {
  return { ...entry, favorite: !entry.favorite };
}
