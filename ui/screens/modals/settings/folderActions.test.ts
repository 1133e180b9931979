import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { Project } from "../../../model/types";
import { useAppStore } from "../../../store";
import { DATA, freshStore, type Harness } from "../../../store/storeTestKit";
import { deleteSavedProjects } from "./folderActions";

let harness: Harness;
beforeEach(() => {
  harness = freshStore();
  for (const id of ["old-1", "old-2", "current"]) {
    harness.backend.mkdirs(`${DATA}/Projects/${id}`);
    harness.backend.writeText(`${DATA}/Projects/${id}/project.json`, "{}");
  }
});
afterEach(() => harness.uninstall());

describe("delete saved projects", () => {
  it("keeps the current project's folder, whose working copy is in use", async () => {
    useAppStore.setState({ project: { uuid: "current" } as Project });
    expect((await deleteSavedProjects()).sort()).toEqual(["old-1", "old-2"]);
    expect(harness.backend.has(`${DATA}/Projects/current/project.json`)).toBe(true);
    expect(harness.backend.has(`${DATA}/Projects/old-1`)).toBe(false);
  });

  it("removes every project folder when no project is open", async () => {
    await deleteSavedProjects();
    expect(harness.backend.list(`${DATA}/Projects`)).toEqual([]);
  });
});
