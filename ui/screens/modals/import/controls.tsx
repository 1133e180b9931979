// Small controls of the import dialog: an on/off switch and a hover hint.
import * as SwitchPrimitive from "@radix-ui/react-switch";
import * as Tooltip from "@radix-ui/react-tooltip";
import type { ReactNode } from "react";
import { cn } from "../../components/cn";

export interface ToggleProps {
  checked: boolean;
  onCheckedChange(checked: boolean): void;
  disabled?: boolean;
  label: string;
  testId?: string;
}

export function Toggle({ checked, onCheckedChange, disabled, label, testId }: ToggleProps) {
  return (
    <SwitchPrimitive.Root
      checked={checked}
      onCheckedChange={onCheckedChange}
      disabled={disabled}
      aria-label={label}
      data-testid={testId}
      className={cn(
        "relative inline-flex h-7 w-12 shrink-0 items-center rounded-full border-[3px] border-nearly-black bg-white/25 transition-colors",
        "data-[state=checked]:bg-raspberry focus-visible:outline focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-white",
        "disabled:cursor-not-allowed disabled:opacity-60 disabled:saturate-50",
      )}
    >
      <SwitchPrimitive.Thumb className="block h-[18px] w-[18px] translate-x-[2px] rounded-full border-2 border-nearly-black bg-white transition-transform duration-150 data-[state=checked]:translate-x-[22px]" />
    </SwitchPrimitive.Root>
  );
}

/**
 * A hint shown on hover and focus. The trigger is a wrapper, so a disabled button inside
 * (which gets no pointer events) still explains itself.
 */
export function Hint({ text, children, testId }: { text: string; children: ReactNode; testId?: string }) {
  return (
    <Tooltip.Root>
      <Tooltip.Trigger asChild>
        <span className="inline-flex" data-testid={testId}>
          {children}
        </span>
      </Tooltip.Trigger>
      <Tooltip.Portal>
        <Tooltip.Content
          side="top"
          sideOffset={6}
          className="z-[60] max-w-xs rounded-md border-2 border-nearly-black bg-nearly-black px-3 py-1.5 text-sm text-white shadow-block-sm"
        >
          {text}
          <Tooltip.Arrow className="fill-nearly-black" />
        </Tooltip.Content>
      </Tooltip.Portal>
    </Tooltip.Root>
  );
}
