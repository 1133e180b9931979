// The 40-pixel bar across the top: drag region, menus, the Update button and window buttons.
import * as DropdownMenu from "@radix-ui/react-dropdown-menu";
import { useEffect, useState, type MouseEvent } from "react";
import { isShellApp } from "../../shell/core";
import { appWindow, os } from "../../shell/services";
import { useAppStore } from "../../store";
import { cn } from "../components/cn";
import { CloseIcon, MaximizeIcon, MenuIcon, MinimizeIcon, RestoreIcon } from "../components/icons";
import { WINDOW_MENUS, type Menu } from "./menus";
import { useShellActions, type ShellActions } from "./shellActions";
import { useShellInput } from "./useShellInput";
import { useOpenPaths } from "./useOpenPaths";

export type WindowBarStyle = "macos" | "gnome" | "windows";

export function barStyleOf(platform: string | null): WindowBarStyle {
  if (platform === "macos") return "macos";
  if (platform === "linux") return "gnome";
  return "windows";
}

function usePlatformStyle(): WindowBarStyle {
  const [platform, setPlatform] = useState<string | null>(null);
  useEffect(() => {
    if (!isShellApp()) return;
    os.platform().then(setPlatform, () => setPlatform(null));
  }, []);
  return barStyleOf(platform);
}

function useMaximized(style: WindowBarStyle): boolean {
  const [maximized, setMaximized] = useState(false);
  useEffect(() => {
    if (!isShellApp() || style === "macos") return;
    const read = () => void appWindow.isMaximized().then(setMaximized, () => undefined);
    read();
    const pending = appWindow.onResized(read);
    return () => void pending.then((stop) => stop());
  }, [style]);
  return maximized;
}

function WindowMenu({ menu, actions }: { menu: Menu; actions: ShellActions }) {
  const t = useAppStore((s) => s.t);
  const hasProject = useAppStore((s) => !!s.project);
  return (
    <DropdownMenu.Root modal={false}>
      <DropdownMenu.Trigger
        data-testid={`menu-${menu.id}`}
        aria-label={menu.title ? undefined : t("settings.title")}
        className="flex h-8 items-center rounded px-3 text-[15px] font-semibold text-white/90 outline-none transition-colors hover:bg-white/10 data-[state=open]:bg-raspberry data-[state=open]:text-white"
      >
        {menu.title ? t(menu.title) : <MenuIcon size={18} />}
      </DropdownMenu.Trigger>
      <DropdownMenu.Portal>
        <DropdownMenu.Content
          align="start"
          sideOffset={4}
          className="z-[60] min-w-[15rem] rounded-md border-4 border-nearly-black bg-nearly-black p-1 text-white shadow-block data-[state=open]:animate-fade-in"
        >
          {menu.items.map((item, index) =>
            item === "separator" ? (
              <DropdownMenu.Separator key={`sep-${index}`} className="my-1 h-px bg-white/15" />
            ) : (
              <DropdownMenu.Item
                key={item.id}
                data-testid={`menu-item-${item.id}`}
                disabled={item.needsProject && !hasProject}
                onSelect={() => actions[item.action]()}
                className="flex cursor-default select-none items-center justify-between gap-8 rounded px-3 py-1.5 text-[15px] outline-none data-[disabled]:pointer-events-none data-[highlighted]:bg-raspberry data-[disabled]:opacity-40"
              >
                <span>{item.label.map((key) => t(key)).join(" ")}</span>
                {item.hint && <span className="text-xs tracking-wide text-white/55">{item.hint}</span>}
              </DropdownMenu.Item>
            ),
          )}
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu.Root>
  );
}

function WindowButtons({ style, maximized }: { style: WindowBarStyle; maximized: boolean }) {
  const t = useAppStore((s) => s.t);
  const actions = useShellActions();
  const gnome = style === "gnome";
  const base = gnome
    ? "flex h-6 w-6 items-center justify-center rounded-full bg-white/15 text-white/90 transition-colors hover:bg-white/30"
    : "flex h-10 w-[46px] items-center justify-center text-white/90 transition-colors hover:bg-white/10";
  const size = gnome ? 14 : 16;
  return (
    <div className={cn("flex items-center", gnome ? "gap-3 pr-3" : "")}>
      <button type="button" data-testid="window-minimize" aria-label={t("windowBar.window.minimize")} className={base} onClick={() => void appWindow.minimize()}>
        <MinimizeIcon size={size} />
      </button>
      <button
        type="button"
        data-testid="window-maximize"
        data-maximized={maximized || undefined}
        aria-label={t(maximized ? "windowBar.window.restore" : "windowBar.window.maximize")}
        className={base}
        onClick={() => void appWindow.toggleMaximize()}
      >
        {maximized ? <RestoreIcon size={size} /> : <MaximizeIcon size={size - 2} />}
      </button>
      <button
        type="button"
        data-testid="window-close"
        aria-label={t("windowBar.files.close")}
        className={cn(base, !gnome && "hover:bg-[#c42b1c] hover:text-white")}
        onClick={actions.close}
      >
        <CloseIcon size={size} />
      </button>
    </div>
  );
}

/** A press on the bar itself (not on a control) moves the window. */
function startDragging(event: MouseEvent<HTMLElement>): void {
  if (event.button !== 0 || !isShellApp()) return;
  if ((event.target as HTMLElement).closest("button, [role=menu]")) return;
  void appWindow.startDragging();
}

export function WindowBar() {
  const t = useAppStore((s) => s.t);
  const updateFound = useAppStore((s) => s.foundNewVersion);
  const style = usePlatformStyle();
  const maximized = useMaximized(style);
  const actions = useShellActions();
  useShellInput(actions);
  useOpenPaths();

  return (
    <header
      data-testid="window-bar"
      data-style={style}
      onMouseDown={startDragging}
      className="drag-region relative z-40 flex h-10 shrink-0 items-center justify-between border-b-4 border-nearly-black bg-nearly-black pl-2"
    >
      {style !== "macos" && (
        <>
          <nav className="flex items-center gap-1">
            {updateFound && (
              <button
                type="button"
                data-testid="update-button"
                onClick={actions.checkUpdates}
                className="mr-1 h-7 rounded-md border-2 border-nearly-black bg-raspberry px-3 text-sm font-bold uppercase text-white hover:brightness-110"
              >
                {t("updates.update")}
              </button>
            )}
            {WINDOW_MENUS.map((menu) => (
              <WindowMenu key={menu.id} menu={menu} actions={actions} />
            ))}
          </nav>
          <span className="pointer-events-none absolute left-1/2 -translate-x-1/2 text-sm font-bold uppercase tracking-[0.2em] text-white/60">
            Stowmark
          </span>
          <WindowButtons style={style} maximized={maximized} />
        </>
      )}
    </header>
  );
}
