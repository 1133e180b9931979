// The yellow "Did you know?" box beside a slot. It shows until the user closes it (or follows
// its "Show me"), and stays gone from then on: the tips store keeps what was seen.
import { useAppStore } from "../../store";
import { Button } from "../components/Button";
import { CloseIcon } from "../components/icons";
import { useTips } from "../layout/tips";
import { LightbulbIcon } from "./artParts";

export interface ArtTipProps {
  /** The tip's id in the tips store, such as "art.keyart". */
  id: string;
  /** Catalog key of the tip's text. */
  text: string;
  /** An extra "Show me" button that marks the tip seen and then does this. */
  onShowMe?(): void;
}

export function ArtTip({ id, text, onShowMe }: ArtTipProps) {
  const t = useAppStore((s) => s.t);
  const { showTip, markTipAsSeen } = useTips();
  if (!showTip(id)) return null;
  return (
    <aside
      data-testid={`tip-${id}`}
      className="relative flex flex-col gap-2 rounded-lg border-4 border-nearly-black bg-shape-yellow p-4 pr-10 text-nearly-black shadow-block"
    >
      <button
        type="button"
        data-testid={`tip-${id}-close`}
        aria-label="Close"
        onClick={() => markTipAsSeen(id)}
        className="absolute right-2 top-2 rounded-md p-1 transition-colors hover:bg-nearly-black/10"
      >
        <CloseIcon size={18} />
      </button>
      <h3 className="flex items-center gap-2 text-lg font-bold uppercase tracking-wide">
        <LightbulbIcon size={22} />
        {t("project.didYouKnow")}
      </h3>
      <p className="text-base font-semibold leading-snug">{t(text)}</p>
      {onShowMe && (
        <Button
          variant="night-skye"
          size="sm"
          data-testid={`tip-${id}-show-me`}
          className="self-start"
          onClick={() => {
            markTipAsSeen(id);
            onShowMe();
          }}
        >
          {t("project.showMe")}
        </Button>
      )}
    </aside>
  );
}
