// The frame a pack tile shows: cycling on hover, playing to the end when switched on, resting
// on the last frame while active.
import { useCallback, useEffect, useRef, useState } from "react";
import { FRAME_COUNT, FRAME_MS, LAST_FRAME } from "./tiles";

type Timer = ReturnType<typeof setInterval>;

export interface TileAnimation {
  frame: number;
  playing: boolean;
  onPointerEnter(): void;
  onPointerLeave(): void;
  /** Call on a click, with the tile's state before the click. */
  onToggle(wasActive: boolean): void;
}

export function useTileAnimation(active: boolean, partOfCombination: boolean): TileAnimation {
  const [frame, setFrame] = useState(0);
  const [playing, setPlaying] = useState(false);
  const hoverTimer = useRef<Timer | null>(null);
  const playTimer = useRef<Timer | null>(null);
  const frameRef = useRef(0);
  frameRef.current = frame;

  const stopHover = useCallback(() => {
    if (hoverTimer.current) clearInterval(hoverTimer.current);
    hoverTimer.current = null;
  }, []);

  const stopPlay = useCallback(() => {
    if (playTimer.current) clearInterval(playTimer.current);
    playTimer.current = null;
  }, []);

  const play = useCallback(() => {
    stopPlay();
    setPlaying(true);
    playTimer.current = setInterval(() => {
      const next = Math.min(frameRef.current + 1, LAST_FRAME);
      frameRef.current = next;
      setFrame(next);
      if (next >= LAST_FRAME) {
        stopPlay();
        setPlaying(false);
      }
    }, FRAME_MS);
  }, [stopPlay]);

  useEffect(() => () => {
    stopHover();
    stopPlay();
  }, [stopHover, stopPlay]);

  useEffect(() => {
    if (!partOfCombination && !playing) {
      setFrame(active ? LAST_FRAME : 0);
    } else if (partOfCombination && active && !playing && frameRef.current < LAST_FRAME) {
      play();
    }
    // Reacts to the tile's state only; the frame itself moves on its timers.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [active, playing, partOfCombination]);

  const onPointerEnter = () => {
    if (active || playing || hoverTimer.current) return;
    hoverTimer.current = setInterval(() => {
      setFrame((current) => (current + 1) % FRAME_COUNT);
    }, FRAME_MS);
  };

  const onPointerLeave = () => {
    if (!hoverTimer.current) return;
    stopHover();
    setFrame(0);
  };

  const onToggle = (wasActive: boolean) => {
    if (partOfCombination) return;
    stopHover();
    if (wasActive) {
      stopPlay();
      setPlaying(false);
      setFrame(0);
    } else {
      play();
    }
  };

  return { frame, playing, onPointerEnter, onPointerLeave, onToggle };
}
