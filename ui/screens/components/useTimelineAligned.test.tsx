// @vitest-environment jsdom
import { render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { ProgressTrack } from "./ProgressTrack";
import { Spinner } from "./Spinner";

describe("stepped busy marks", () => {
  const original = Object.getOwnPropertyDescriptor(Element.prototype, "getAnimations");
  afterEach(() => {
    if (original) Object.defineProperty(Element.prototype, "getAnimations", original);
    else delete (Element.prototype as Partial<Element>).getAnimations;
  });

  it("start on the timeline's origin, so marks shown at different moments step together", () => {
    // jsdom runs no animations: each element reports one, started when it appeared.
    const started = new Map<Element, { startTime: number | null }>();
    Object.defineProperty(Element.prototype, "getAnimations", {
      configurable: true,
      value(this: Element) {
        if (!started.has(this)) started.set(this, { startTime: 1234.5 });
        return [started.get(this)];
      },
    });
    const { container } = render(
      <>
        <Spinner />
        <ProgressTrack label="Preparing" fraction={null} />
      </>,
    );
    const spinner = container.querySelector("svg.animate-spin")!;
    const sweep = container.querySelector(".animate-progress-sweep")!;
    expect(started.get(spinner)?.startTime).toBe(0);
    expect(started.get(sweep)?.startTime).toBe(0);
  });

  it("render where no animations can be asked for", () => {
    delete (Element.prototype as Partial<Element>).getAnimations;
    const { container } = render(<Spinner />);
    expect(container.querySelector("svg.animate-spin")).not.toBeNull();
  });
});
