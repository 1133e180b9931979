// Which tips the user has already seen, kept in local storage ("tips-storage").
import type { ReactNode } from "react";
import { create } from "zustand";
import { createJSONStorage, persist } from "zustand/middleware";

interface TipsState {
  tips: Record<string, true>;
  markTipAsSeen(id: string): void;
}

export const useTipsStore = create<TipsState>()(
  persist(
    (set) => ({
      tips: {},
      markTipAsSeen: (id) => set((state) => ({ tips: { ...state.tips, [id]: true } })),
    }),
    {
      name: "tips-storage",
      version: 0,
      storage: createJSONStorage(() => localStorage),
      partialize: (state) => ({ tips: state.tips }),
    },
  ),
);

export interface Tips {
  showTip(id: string): boolean;
  markTipAsSeen(id: string): void;
}

export function useTips(): Tips {
  const tips = useTipsStore((s) => s.tips);
  const markTipAsSeen = useTipsStore((s) => s.markTipAsSeen);
  return { showTip: (id) => tips[id] !== true, markTipAsSeen };
}

/** The tips live in their own store; the provider only marks where they are available. */
export function TipsProvider({ children }: { children: ReactNode }) {
  return <>{children}</>;
}
