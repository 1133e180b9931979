// A single-line text field with an optional label above it and an optional message under it:
// an error on red, or a success on green. An error wins when both are given.
import { forwardRef, useId } from "react";
import { cn } from "./cn";
import { Input, type InputProps } from "./Input";

export interface InputFieldProps extends InputProps {
  label?: string;
  error?: string;
  success?: string;
}

export const InputField = forwardRef<HTMLInputElement, InputFieldProps>(function InputField(
  { label, error, success, id, className, ...props },
  ref,
) {
  const ownId = useId();
  const fieldId = id ?? ownId;
  const message = error || success;
  const messageId = `${fieldId}-message`;
  return (
    <div className={cn("flex flex-col gap-1", className)}>
      {label && (
        <label htmlFor={fieldId} className="text-sm font-bold uppercase tracking-wide">
          {label}
        </label>
      )}
      <Input
        ref={ref}
        id={fieldId}
        aria-invalid={error ? true : undefined}
        aria-describedby={message ? messageId : undefined}
        {...props}
      />
      {message && (
        <p
          id={messageId}
          role={error ? "alert" : "status"}
          className={cn(
            "rounded-md px-2 py-1 text-sm font-bold text-white",
            error ? "bg-destructive" : "bg-success",
          )}
        >
          {message}
        </p>
      )}
    </div>
  );
});
