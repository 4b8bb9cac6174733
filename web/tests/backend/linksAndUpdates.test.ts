import { afterEach, describe, expect, it, vi } from 'vitest';
import { isDesktopShell } from '../../src/backend/bridge';
import { openExternalLink, USER_GUIDE_ADDRESS } from '../../src/backend/links';
import { checkForUpdate } from '../../src/backend/updates';
import { installFakeBridge, removeFakeBridge } from '../support/fakeBridge';

afterEach(() => {
  removeFakeBridge();
  vi.restoreAllMocks();
});

describe('isDesktopShell', () => {
  it('is true exactly while the window bridge is present', () => {
    expect(isDesktopShell()).toBe(false);
    installFakeBridge();
    expect(isDesktopShell()).toBe(true);
  });
});

describe('checkForUpdate', () => {
  it('answers offline at once outside the window, without any call', async () => {
    const open = vi.spyOn(window, 'open');
    expect(await checkForUpdate()).toEqual({
      online: false,
      hasUpdate: false,
      currentVersion: '0.1.4',
      latestVersion: null,
      releaseDate: null,
      notes: null,
      exeUrl: null,
      zipUrl: null,
      exeSize: null,
      zipSize: null,
    });
    expect(open).not.toHaveBeenCalled();
  });

  it('passes the back end answer on in the window', async () => {
    const answer = { online: true, hasUpdate: true, currentVersion: '0.1.4', latestVersion: '0.2.0' };
    const calls = installFakeBridge(() => answer);
    expect(await checkForUpdate()).toBe(answer);
    expect(calls).toEqual([{ cmd: 'check_app_update', args: {} }]);
  });
});

describe('openExternalLink', () => {
  it('asks the back end in the window and passes a refusal on', async () => {
    const calls = installFakeBridge((_cmd, args) => {
      if (!String(args?.url).startsWith('http')) throw 'Only http:// or https:// URLs are allowed.';
      return null;
    });
    await openExternalLink(USER_GUIDE_ADDRESS);
    await expect(openExternalLink('file:///etc/passwd')).rejects.toBe('Only http:// or https:// URLs are allowed.');
    expect(calls.map((c) => c.args)).toEqual([{ url: USER_GUIDE_ADDRESS }, { url: 'file:///etc/passwd' }]);
  });

  it('opens a new browser window outside the desktop window', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    await openExternalLink('https://example.org/guide');
    expect(open).toHaveBeenCalledWith('https://example.org/guide', '_blank', 'noopener,noreferrer');
  });
});
