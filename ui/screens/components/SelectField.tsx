// A styled native drop-down: the system list opens under it, keyboard and screen readers work.
import type { SelectHTMLAttributes } from "react";
import { cn } from "./cn";
import { ChevronDownIcon } from "./icons";

export interface SelectOption {
  value: string;
  label: string;
}

export interface SelectFieldProps extends Omit<SelectHTMLAttributes<HTMLSelectElement>, "onChange"> {
  options: readonly SelectOption[];
  onValueChange(value: string): void;
}

export function SelectField({ options, onValueChange, className, ...props }: SelectFieldProps) {
  return (
    <span className={cn("relative inline-flex", className)}>
      <select
        {...props}
        onChange={(e) => onValueChange(e.target.value)}
        className="h-10 w-full cursor-pointer appearance-none rounded-md border-4 border-nearly-black bg-artic-skye pl-3 pr-9 text-base font-bold text-white focus:outline-none focus-visible:ring-2 focus-visible:ring-white"
      >
        {options.map((option) => (
          <option key={option.value} value={option.value} className="bg-night-skye">
            {option.label}
          </option>
        ))}
      </select>
      <ChevronDownIcon className="pointer-events-none absolute right-2 top-1/2 -translate-y-1/2" />
    </span>
  );
}
