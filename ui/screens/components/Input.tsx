// The app's single-line text field; the look every text field of the forms shares.
import { forwardRef, type InputHTMLAttributes } from "react";
import { cn } from "./cn";

/** Thick border, white face; a disabled field is drawn grey and refuses the pointer. */
export const FIELD_CLASS =
  "w-full rounded-md border-4 border-nearly-black bg-white px-3 text-base text-nearly-black placeholder:text-slate-400 focus:outline-none focus-visible:ring-2 focus-visible:ring-raspberry disabled:cursor-not-allowed disabled:bg-slate-400 disabled:text-slate-600 disabled:placeholder:text-slate-500";

export type InputProps = InputHTMLAttributes<HTMLInputElement>;

export const Input = forwardRef<HTMLInputElement, InputProps>(function Input(
  { className, type = "text", ...props },
  ref,
) {
  return <input ref={ref} type={type} className={cn(FIELD_CLASS, "h-10", className)} {...props} />;
});
