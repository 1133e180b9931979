// The world page and the dynamic-world page: the world, its behavior pack and its resource
// pack side by side. Each page makes sure its container carries the default versions
// (applyDefaultValues): when it opens, when the game's version list arrives, and after every
// edit, so that a world made for an outdated game version is raised to the latest one.
import { useCallback, useEffect } from "react";
import type { WorldContainer } from "../../model/types";
import { useAppStore } from "../../store";
import { applyDefaultValues, latestVersionOf } from "../../store/editing/defaultValues";
import { BehaviorPackCard, ResourcePackCard, WorldPackCard, type WorldPanelType } from "./WorldPackCards";

const CONTAINER_KEY = { WORLD: "worldPack", DYNAMIC_WORLD: "dynamicWorldPack" } as const;

/** Whether `next` holds anything that `current` does not already hold. */
function changes(current: WorldContainer, next: WorldContainer): boolean {
  return (Object.keys(next) as Array<keyof WorldContainer>).some((member) => next[member] !== current[member]);
}

/**
 * Publishes the page's container with its default versions applied, when that changes it.
 * Answers whether it did.
 */
function publishDefaults(panel: WorldPanelType): boolean {
  const state = useAppStore.getState();
  const project = state.project;
  const key = CONTAINER_KEY[panel];
  const container = project?.[key];
  if (!project || !container) return false;
  // Only this page's container: a project holding both kinds keeps each one to its own page.
  const own = panel === "WORLD" ? { ...project, dynamicWorldPack: null } : { ...project, worldPack: null };
  const next = applyDefaultValues(own, latestVersionOf(state.minecraftVersions));
  if (!changes(container, next)) return false;
  if (panel === "WORLD") state.updateWorldPackProps(next);
  else state.updateDynamicWorldPackProps(next);
  return true;
}

function WorldContainerPage({ panel }: { panel: WorldPanelType }) {
  const hasContainer = useAppStore((s) => !!s.project?.[CONTAINER_KEY[panel]]);
  const latest = useAppStore((s) => s.minecraftVersions[0]?.value ?? "");

  useEffect(() => {
    if (hasContainer && publishDefaults(panel)) useAppStore.getState().scheduleSave();
  }, [panel, hasContainer, latest]);

  const onEdited = useCallback(() => {
    publishDefaults(panel);
    useAppStore.getState().scheduleSave();
  }, [panel]);

  if (!hasContainer) return null;
  return (
    <div data-testid={`${panel === "WORLD" ? "world" : "dynamic-world"}-page`} className="grid grid-cols-1 gap-6 md:grid-cols-3">
      <WorldPackCard panel={panel} onEdited={onEdited} />
      <BehaviorPackCard panel={panel} onEdited={onEdited} />
      <ResourcePackCard panel={panel} onEdited={onEdited} />
    </div>
  );
}

export function WorldPage() {
  return <WorldContainerPage panel="WORLD" />;
}

export function DynamicWorldPage() {
  return <WorldContainerPage panel="DYNAMIC_WORLD" />;
}
