import type { ShellBridge } from '../../src/backend/bridge';

export interface RecordedCall {
  cmd: string;
  args: Record<string, unknown> | undefined;
}

/**
 * Installs a stand-in for the window's bridge. `answer` decides each call's
 * outcome (a thrown value becomes the rejection); every call is recorded.
 */
const listeners = new Map<string, Set<(payload: unknown) => void>>();

/** Delivers a window event to the page's handlers, as the window would. */
export function emitShellEvent(event: string, payload: unknown = null) {
  listeners.get(event)?.forEach((handler) => handler(payload));
}

export function shellListenerCount(event: string): number {
  return listeners.get(event)?.size ?? 0;
}

export function installFakeBridge(answer: (cmd: string, args: Record<string, unknown> | undefined) => unknown = () => null) {
  const calls: RecordedCall[] = [];
  const bridge: ShellBridge = {
    invoke(cmd, args) {
      calls.push({ cmd, args });
      try {
        return Promise.resolve(answer(cmd, args));
      } catch (error) {
        return Promise.reject(error);
      }
    },
    listen(event, handler) {
      if (!listeners.has(event)) listeners.set(event, new Set());
      listeners.get(event)!.add(handler);
      return () => listeners.get(event)!.delete(handler);
    },
  };
  window.__ROVOZIROV__ = bridge;
  return calls;
}

export function removeFakeBridge() {
  listeners.clear();
  delete window.__ROVOZIROV__;
}
