// The app's multi-line text field, with the same look as the single-line one.
import { forwardRef, type TextareaHTMLAttributes } from "react";
import { cn } from "./cn";
import { FIELD_CLASS } from "./Input";

export type TextAreaProps = TextareaHTMLAttributes<HTMLTextAreaElement>;

export const TextArea = forwardRef<HTMLTextAreaElement, TextAreaProps>(function TextArea(
  { className, ...props },
  ref,
) {
  return <textarea ref={ref} className={cn(FIELD_CLASS, "resize-none py-2", className)} {...props} />;
});
