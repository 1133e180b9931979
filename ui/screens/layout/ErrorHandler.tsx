// Catches render errors of a page: logged, shown as a toast, and the app restarts shortly after.
import { Component, useEffect, type ErrorInfo, type ReactNode } from "react";
import { onBoundaryCaught, onRenderFallback } from "../../services/errorHandling";

function ErrorFallback({ error }: { error: unknown }) {
  useEffect(() => {
    onRenderFallback(error);
  }, [error]);
  return null;
}

interface State {
  error: unknown;
  failed: boolean;
}

export class ErrorHandler extends Component<{ children: ReactNode }, State> {
  override state: State = { error: null, failed: false };

  static getDerivedStateFromError(error: unknown): State {
    return { error, failed: true };
  }

  override componentDidCatch(error: unknown, _info: ErrorInfo): void {
    onBoundaryCaught(error);
  }

  override render() {
    return this.state.failed ? <ErrorFallback error={this.state.error} /> : this.props.children;
  }
}
