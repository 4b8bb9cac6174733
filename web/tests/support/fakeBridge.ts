import type { ShellBridge } from '../../src/backend/bridge';

export interface RecordedCall {
  cmd: string;
  args: Record<string, unknown> | undefined;
}

/**
 * Installs a stand-in for the window's bridge. `answer` decides each call's
 * outcome (a thrown value becomes the rejection); every call is recorded.
 */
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
    listen: () => () => {},
  };
  window.__ROVOZIROV__ = bridge;
  return calls;
}

export function removeFakeBridge() {
  delete window.__ROVOZIROV__;
}
