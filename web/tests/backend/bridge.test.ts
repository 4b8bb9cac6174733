import { afterEach, describe, expect, it, vi } from 'vitest';
import { invoke, listenShellEvent, NO_SHELL_MESSAGE } from '../../src/backend/bridge';
import { installFakeBridge, removeFakeBridge } from '../support/fakeBridge';

afterEach(removeFakeBridge);

describe('bridge', () => {
  it('sends an empty argument object when a command takes none', async () => {
    const calls = installFakeBridge(() => 42);
    expect(await invoke('check_app_update')).toBe(42);
    expect(calls).toEqual([{ cmd: 'check_app_update', args: {} }]);
  });

  it('turns a bridge that throws at once into a rejection with the same value', async () => {
    window.__ROVOZIROV__ = {
      invoke: () => {
        throw 'Command `x` not found';
      },
      listen: () => () => {},
    };
    const pending = invoke('x');
    expect(pending).toBeInstanceOf(Promise);
    await expect(pending).rejects.toBe('Command `x` not found');
  });

  it('rejects with a plain text outside the window', async () => {
    await expect(invoke('read_pdf_bytes', { path: '/a.pdf' })).rejects.toBe(NO_SHELL_MESSAGE);
  });

  it('subscribes to window events through the bridge, and to nothing outside it', () => {
    expect(() => listenShellEvent('close-requested', () => {})()).not.toThrow();
    const unsubscribe = vi.fn();
    const listen = vi.fn(() => unsubscribe);
    window.__ROVOZIROV__ = { invoke: async () => null, listen };
    const handler = () => {};
    const stop = listenShellEvent('close-requested', handler);
    expect(listen).toHaveBeenCalledWith('close-requested', handler);
    stop();
    expect(unsubscribe).toHaveBeenCalledOnce();
  });
});
