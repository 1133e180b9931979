// A square checkbox with the app's thick border.
import * as CheckboxPrimitive from "@radix-ui/react-checkbox";
import { CheckIcon } from "./icons";

export interface CheckboxProps {
  checked: boolean;
  onCheckedChange(checked: boolean): void;
  id?: string;
  testId?: string;
}

export function Checkbox({ checked, onCheckedChange, id, testId }: CheckboxProps) {
  return (
    <CheckboxPrimitive.Root
      id={id}
      data-testid={testId}
      checked={checked}
      onCheckedChange={(value) => onCheckedChange(value === true)}
      className="flex h-7 w-7 shrink-0 items-center justify-center rounded border-4 border-nearly-black bg-white/90 transition-colors data-[state=checked]:bg-raspberry focus-visible:outline focus-visible:outline-2 focus-visible:outline-white"
    >
      <CheckboxPrimitive.Indicator>
        <CheckIcon size={18} className="text-white" strokeWidth={3.5} />
      </CheckboxPrimitive.Indicator>
    </CheckboxPrimitive.Root>
  );
}
