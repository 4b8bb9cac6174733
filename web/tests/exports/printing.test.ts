import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  PRINT_FALLBACK_REMOVAL_MS,
  PRINT_SHEETS_ID,
  mountPrintSheets,
  printPictures,
  type PrintPicturesDeps,
} from '../../src/exports/printing';

const URLS = ['blob:1', 'blob:2', 'blob:3'];
const sheets = () => document.getElementById(PRINT_SHEETS_ID);

let decode: ReturnType<typeof vi.fn>;
beforeEach(() => {
  decode = vi.fn(async () => {});
  // jsdom decodes no images.
  Object.defineProperty(HTMLImageElement.prototype, 'decode', { value: decode, configurable: true });
});
afterEach(() => {
  document.body.innerHTML = '';
  vi.restoreAllMocks();
});

function deps(overrides: Partial<PrintPicturesDeps> = {}) {
  const revoked: string[] = [];
  const timers: Array<{ run: () => void; ms: number; cleared: boolean }> = [];
  const value: PrintPicturesDeps = {
    document,
    revokeUrl: (url) => void revoked.push(url),
    setTimer: (run, ms) => {
      const timer = { run, ms, cleared: false };
      timers.push(timer);
      return timer;
    },
    clearTimer: (timer) => void ((timer as { cleared: boolean }).cleared = true),
    ...overrides,
  };
  return { value, revoked, timers };
}

describe('the print-only element', () => {
  it('holds its style sheet and one box per picture in page order, after the application', () => {
    const app = document.createElement('div');
    app.id = 'root';
    document.body.appendChild(app);
    const root = mountPrintSheets(document, URLS);
    expect(document.body.lastElementChild).toBe(root);
    const boxes = [...root.querySelectorAll('.rz-print-sheet')];
    expect(boxes.map((box) => box.querySelector('img')!.getAttribute('src'))).toEqual(URLS);
    // Its print style sheet goes with it (the printed layout is checked in the window).
    expect(root.querySelector('style')!.textContent).toContain('@media print');
  });
});

describe('printing in the window', () => {
  it('keeps the pictures until the window answers, then removes them and their URLs', async () => {
    let finish!: (printed: boolean) => void;
    const printPage = vi.fn(() => new Promise<boolean>((resolve) => (finish = resolve)));
    const { value, revoked, timers } = deps({ printPage });
    const printing = printPictures(URLS, value);
    await vi.waitFor(() => expect(printPage).toHaveBeenCalledOnce());
    expect(decode).toHaveBeenCalledTimes(3);
    expect(sheets()).not.toBeNull();
    finish(false);
    await expect(printing).resolves.toBe(false);
    expect(sheets()).toBeNull();
    expect(revoked).toEqual(URLS);
    // No fallback timer: the window always answers, and the user may keep its dialog open.
    expect(timers).toEqual([]);
  });

  it('removes the pictures when printing fails or a picture cannot be decoded', async () => {
    const failing = deps({ printPage: () => Promise.reject('Printing failed: no printer') });
    await expect(printPictures(URLS, failing.value)).rejects.toBe('Printing failed: no printer');
    expect(sheets()).toBeNull();
    expect(failing.revoked).toEqual(URLS);

    decode.mockRejectedValueOnce(new Error('The source image cannot be decoded.'));
    const printPage = vi.fn(async () => true);
    const broken = deps({ printPage });
    await expect(printPictures(URLS, broken.value)).rejects.toThrow('cannot be decoded');
    expect(printPage).not.toHaveBeenCalled();
    expect(sheets()).toBeNull();
  });
});

describe('printing in a browser', () => {
  it('prints once the pictures are decoded, and removes them once: at afterprint or after 60 s', async () => {
    const print = vi.spyOn(window, 'print').mockImplementation(() => {
      expect(sheets()).not.toBeNull();
    });
    const first = deps();
    await expect(printPictures(URLS, first.value)).resolves.toBe(true);
    expect(print).toHaveBeenCalledOnce();
    expect(first.timers.map((t) => t.ms)).toEqual([PRINT_FALLBACK_REMOVAL_MS]);
    window.dispatchEvent(new Event('afterprint'));
    expect(sheets()).toBeNull();
    expect(first.timers[0].cleared).toBe(true);
    first.timers[0].run();
    expect(first.revoked).toEqual(URLS);

    const second = deps();
    await printPictures(URLS, second.value);
    second.timers[0].run();
    expect(sheets()).toBeNull();
    window.dispatchEvent(new Event('afterprint'));
    expect(second.revoked).toEqual(URLS);
  });
});
