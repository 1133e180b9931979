// The pack-type composer: six tiles that add or remove pack components, Import and Start.
import { AnimatePresence, motion } from "framer-motion";
import { useEffect } from "react";
import { useNavigate } from "react-router-dom";
import type { PackType } from "../../model/enums";
import { useAppStore, useStepsStore } from "../../store";
import { Button } from "../components/Button";
import { cn } from "../components/cn";
import { ImportIcon } from "../components/icons";
import { useModals } from "../modals/modalState";
import { BackgroundShapes } from "./BackgroundShapes";
import { PackTile } from "./PackTile";
import { TILES, tileState } from "./tiles";

function HomeTitle() {
  const t = useAppStore((s) => s.t);
  const packType = useAppStore((s) => s.project?.packType);
  const title = packType ? `${t("home.selectedPackType")}${t(`home.${packType}`)}` : t("home.selectYourPackType");
  return (
    <div className="flex min-h-[7.5rem] items-end justify-center">
      <AnimatePresence mode="wait">
        <motion.h1
          key={title}
          data-testid="home-title"
          initial={{ opacity: 0, scale: 0.96 }}
          animate={{ opacity: 1, scale: 1 }}
          exit={{ opacity: 0, scale: 0.96 }}
          transition={{ duration: 0.2, ease: "easeOut" }}
          className="text-center text-5xl font-black uppercase leading-tight tracking-wide text-white [text-shadow:5px_5px_0_rgb(12,22,36)]"
        >
          {title}
        </motion.h1>
      </AnimatePresence>
    </div>
  );
}

export function HomePage() {
  const t = useAppStore((s) => s.t);
  const project = useAppStore((s) => s.project);
  const { openImportModal, openDeleteProjectModal } = useModals();
  const navigate = useNavigate();
  const packType = project?.packType;

  useEffect(() => {
    // A fresh composition asks for nothing when a tile is switched off again.
    if (!project || !project.packType) useAppStore.getState().setImportedOrEditedProject(false);
  }, [project]);

  const toggle = (type: PackType, wasActive: boolean) => {
    const { createProject, importedOrEditedProject } = useAppStore.getState();
    if (wasActive && importedOrEditedProject) {
      openDeleteProjectModal(() => void createProject(type));
    } else {
      void createProject(type);
    }
  };

  const start = () => {
    const store = useAppStore.getState();
    navigate(useStepsStore.getState().goForward(store.project));
    store.setImportedOrEditedProject(true);
  };

  return (
    <div data-testid="home-page" className="relative h-full overflow-y-auto overflow-x-hidden bg-berry-blue">
      <BackgroundShapes />
      <div className="relative mx-auto flex min-h-full w-full max-w-[42rem] flex-col justify-center gap-8 px-6 py-10">
        <HomeTitle />
        <div className="grid grid-cols-3 gap-x-6 gap-y-5">
          {TILES.map((tile) => (
            <PackTile
              key={tile.type}
              tile={tile}
              state={tileState(tile.type, project)}
              onSelect={(wasActive) => toggle(tile.type, wasActive)}
            />
          ))}
        </div>
        <div className="flex gap-4">
          <Button variant="night-skye" size="lg" data-testid="home-import" className="flex-1" onClick={() => openImportModal("NORMAL")}>
            <ImportIcon size={22} />
            {t("home.importPackage")}
          </Button>
          <Button
            variant="raspberry"
            size="lg"
            data-testid="home-start"
            disabled={!packType}
            className={cn(packType ? "flex-1" : "flex-[2]")}
            onClick={start}
          >
            {packType ? t("home.start") : t("home.selectPackTypeToBegin")}
          </Button>
        </div>
      </div>
    </div>
  );
}
