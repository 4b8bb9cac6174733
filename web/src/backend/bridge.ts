// The desktop window injects `window.__ROVOZIROV__` before any page script
// runs. Everything the page asks of the back end or of the window itself goes
// through its `invoke`; window events arrive through `listen`.

export interface ShellBridge {
  /**
   * Resolves with the command's JSON result; rejects with its error text.
   * Every Uint8Array in `args` travels as bytes beside the JSON, and byte
   * results arrive as Uint8Array.
   */
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Subscribes to a window event; the answer unsubscribes. */
  listen(event: string, handler: (payload: unknown) => void): () => void;
}

declare global {
  interface Window {
    __ROVOZIROV__?: ShellBridge;
  }
}

/** Rejection text of every command when the page runs in a plain browser. */
export const NO_SHELL_MESSAGE = 'RovoziRov desktop app is not available: this page runs outside its window';

function shellBridge(): ShellBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__ROVOZIROV__;
}

/** True inside the desktop window, false in a plain browser. */
export function isDesktopShell(): boolean {
  return typeof shellBridge() !== 'undefined';
}

/**
 * Calls a command by name with one object of camelCase arguments. The answer
 * is passed on untouched: a rejection keeps the exact text the command gave,
 * so callers can show it after a prefix of their own.
 */
export async function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const bridge = shellBridge();
  if (!bridge) throw NO_SHELL_MESSAGE;
  return (await bridge.invoke(cmd, args)) as T;
}

/**
 * Subscribes to a window event. Outside the window there are none, and the
 * answer is a no-op unsubscribe.
 */
export function listenShellEvent(event: string, handler: (payload: unknown) => void): () => void {
  const bridge = shellBridge();
  if (!bridge) return () => {};
  return bridge.listen(event, handler);
}
