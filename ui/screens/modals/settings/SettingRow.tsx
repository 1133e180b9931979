// Layout pieces of the settings dialog: a titled group, and a label with its control.
import type { ReactNode } from "react";

export function SettingGroup({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="flex flex-col gap-1">
      <h3 className="mb-1 border-b-2 border-nearly-black/60 pb-1 text-base tracking-wide text-white/80">{title}</h3>
      {children}
    </section>
  );
}

export function SettingRow({ label, htmlFor, children }: { label: ReactNode; htmlFor?: string; children: ReactNode }) {
  return (
    <div className="flex min-h-12 items-center justify-between gap-6 rounded-md px-2 py-1.5 hover:bg-white/5">
      <label htmlFor={htmlFor} className="text-[17px] font-semibold">
        {label}
      </label>
      {children}
    </div>
  );
}
