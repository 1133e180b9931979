// The app's button: thick black border, flat shadow, one look per variant.
import { forwardRef, type ButtonHTMLAttributes } from "react";
import { cn } from "./cn";

export type ButtonVariant =
  | "default"
  | "secondary"
  | "accent"
  | "outline"
  | "ghost"
  | "link"
  | "pack"
  | "raspberry"
  | "night-skye";

export type ButtonSize = "default" | "sm" | "lg" | "icon";

const BLOCK = "border-4 border-nearly-black shadow-block active:translate-x-[2px] active:translate-y-[2px] active:shadow-block-sm";

const VARIANTS: Record<ButtonVariant, string> = {
  default: cn(BLOCK, "bg-artic-skye text-white hover:bg-raspberry"),
  secondary: cn(BLOCK, "bg-white text-nearly-black hover:bg-slate-200"),
  accent: cn(BLOCK, "bg-shape-yellow text-nearly-black hover:brightness-110"),
  outline: "border-2 border-white/80 bg-transparent text-white hover:bg-white/10",
  ghost: "bg-transparent text-white hover:bg-white/10",
  link: "bg-transparent text-white underline-offset-4 hover:underline",
  pack: cn(BLOCK, "bg-night-skye text-white hover:bg-raspberry"),
  raspberry: cn(BLOCK, "bg-raspberry text-white hover:brightness-110"),
  "night-skye": cn(BLOCK, "bg-night-skye text-white hover:bg-artic-skye"),
};

const SIZES: Record<ButtonSize, string> = {
  default: "h-11 px-5 text-base",
  sm: "h-9 px-3 text-sm",
  lg: "h-14 px-8 text-xl",
  icon: "h-10 w-10 p-0",
};

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  size?: ButtonSize;
}

export const Button = forwardRef<HTMLButtonElement, ButtonProps>(function Button(
  { variant = "default", size = "default", className, type = "button", ...props },
  ref,
) {
  return (
    <button
      ref={ref}
      type={type}
      className={cn(
        "inline-flex select-none items-center justify-center gap-2 whitespace-nowrap rounded-md font-bold uppercase tracking-wide transition-colors focus-visible:outline focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-white disabled:pointer-events-none disabled:opacity-50",
        VARIANTS[variant],
        SIZES[size],
        className,
      )}
      {...props}
    />
  );
});
