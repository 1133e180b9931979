// The base dialog every modal is built on: dimmed overlay, centred panel, optional header.
import * as Dialog from "@radix-ui/react-dialog";
import type { CSSProperties, ReactNode } from "react";
import { cn } from "../components/cn";
import { CloseIcon } from "../components/icons";

export type ModalSize = "sm" | "md" | "lg" | "xl" | "2xl" | "full";

const WIDTHS: Record<ModalSize, string> = {
  sm: "w-[28rem]",
  md: "w-[32rem]",
  lg: "w-[42rem]",
  xl: "w-[56rem]",
  "2xl": "w-[72rem]",
  full: "w-[calc(100vw-2rem)]",
};

export interface ModalProps {
  isOpen: boolean;
  onClose(): void;
  title: string;
  size?: ModalSize;
  className?: string;
  style?: CSSProperties;
  showCloseButton?: boolean;
  closeOnClickOutside?: boolean;
  testId?: string;
  children: ReactNode;
}

export function Modal({
  isOpen,
  onClose,
  title,
  size = "md",
  className,
  style,
  showCloseButton = true,
  closeOnClickOutside = true,
  testId,
  children,
}: ModalProps) {
  // A title of one space means the dialog draws its own heading.
  const showHeader = title !== " ";
  return (
    <Dialog.Root
      open={isOpen}
      onOpenChange={(open) => {
        if (!open && closeOnClickOutside) onClose();
      }}
    >
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-50 bg-nearly-black/70 data-[state=closed]:animate-fade-out data-[state=open]:animate-fade-in" />
        <Dialog.Content
          data-testid={testId}
          aria-describedby={undefined}
          style={style}
          className={cn(
            "fixed left-1/2 top-1/2 z-50 flex max-h-[90vh] max-w-[calc(100vw-2rem)] -translate-x-1/2 -translate-y-1/2 flex-col overflow-hidden rounded-lg border-[6px] border-nearly-black bg-night-skye text-white shadow-[8px_8px_0_0_rgb(12,22,36)] outline-none data-[state=closed]:animate-modal-out data-[state=open]:animate-modal-in",
            WIDTHS[size],
            className,
          )}
        >
          {showHeader ? (
            <div className="flex items-center justify-between gap-4 border-b-4 border-nearly-black bg-artic-skye px-5 py-3">
              <Dialog.Title className="text-xl font-bold uppercase tracking-wide">{title}</Dialog.Title>
              {showCloseButton && <CloseButton onClick={onClose} />}
            </div>
          ) : (
            <Dialog.Title className="sr-only">{title}</Dialog.Title>
          )}
          {children}
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

export function CloseButton({ onClick, testId = "modal-close" }: { onClick(): void; testId?: string }) {
  return (
    <button
      type="button"
      aria-label="Close"
      data-testid={testId}
      onClick={onClick}
      className="rounded-md p-1.5 text-white/80 transition-colors hover:bg-raspberry hover:text-white"
    >
      <CloseIcon size={22} />
    </button>
  );
}
