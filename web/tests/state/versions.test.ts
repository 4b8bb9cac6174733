import { describe, expect, it } from 'vitest';
import { createAppStore } from '../../src/state/store';
import { growthRoom, shareVersion, startsWith } from '../../src/state/versions';

const bytes = (...values: number[]) => new Uint8Array(values);
const grown = (base: Uint8Array, ...tail: number[]) => new Uint8Array([...base, ...tail]);

describe('versions that grow by appending', () => {
  it('tells a prefix in every alignment and length', () => {
    const long = new Uint8Array(37).map((_, i) => i + 1);
    for (let n = 0; n <= 37; n++) expect(startsWith(long, long.slice(0, n))).toBe(true);
    const changed = long.slice(0, 30);
    changed[29] = 0;
    expect(startsWith(long, changed)).toBe(false);
    changed[29] = 30;
    changed[2] = 0;
    expect(startsWith(long, changed)).toBe(false);
    expect(startsWith(long.subarray(1), long.slice(1, 9))).toBe(true);
    expect(startsWith(bytes(1, 2), bytes(1, 2, 3))).toBe(false);
  });

  it('later versions share one buffer and leave the bytes of earlier ones as they were', () => {
    const opened = bytes(1, 2, 3, 4, 5);
    const first = shareVersion(opened, grown(opened, 6, 7));
    expect(first).toEqual(bytes(1, 2, 3, 4, 5, 6, 7));
    expect(first.buffer.byteLength).toBe(first.length + growthRoom(first.length));
    const second = shareVersion(first, grown(first, 8));
    const third = shareVersion(second, grown(second, 9, 10));
    expect(second.buffer).toBe(first.buffer);
    expect(third.buffer).toBe(first.buffer);
    expect([opened, first, second, third].map((v) => Array.from(v))).toEqual([
      [1, 2, 3, 4, 5],
      [1, 2, 3, 4, 5, 6, 7],
      [1, 2, 3, 4, 5, 6, 7, 8],
      [1, 2, 3, 4, 5, 6, 7, 8, 9, 10],
    ]);
  });

  it('a version that branches from an older one gets a buffer of its own', () => {
    const opened = bytes(1, 2, 3);
    const first = shareVersion(opened, grown(opened, 4));
    const second = shareVersion(first, grown(first, 5));
    // Back to `first`, then another change: `second` must keep its bytes.
    const branch = shareVersion(first, grown(first, 6));
    expect(branch.buffer).not.toBe(first.buffer);
    expect(Array.from(second)).toEqual([1, 2, 3, 4, 5]);
    expect(Array.from(branch)).toEqual([1, 2, 3, 4, 6]);
  });

  it('a version that is no extension is kept as it came, and so is one too big for the room', () => {
    const opened = bytes(1, 2, 3);
    const rewritten = bytes(1, 9, 3, 4);
    expect(shareVersion(opened, rewritten)).toBe(rewritten);
    const shorter = bytes(1, 2);
    expect(shareVersion(opened, shorter)).toBe(shorter);
    const first = shareVersion(opened, grown(opened, 4));
    const huge = new Uint8Array(first.length + growthRoom(first.length) + 1).fill(7);
    huge.set(first);
    const second = shareVersion(first, huge);
    expect(second.buffer).not.toBe(first.buffer);
    expect(second.length === huge.length && startsWith(second, huge)).toBe(true);
    expect(Array.from(first)).toEqual([1, 2, 3, 4]);
  });

  it('a version already written after the previous one in its buffer is kept as it came, bytes untouched', () => {
    // As the bridge hands back an appended update: joined in the same memory.
    const buffer = new ArrayBuffer(16);
    const previous = new Uint8Array(buffer, 0, 5).fill(1);
    new Uint8Array(buffer, 5, 3).fill(2);
    const next = new Uint8Array(buffer, 0, 8);
    expect(shareVersion(previous, next)).toBe(next);
    expect(Array.from(previous)).toEqual([1, 1, 1, 1, 1]);
    // The same buffer at another offset is no extension of it.
    const elsewhere = new Uint8Array(buffer, 1, 7);
    expect(shareVersion(previous, elsewhere)).toBe(elsewhere);
  });

  it('turning a page six times, undoing and changing course keeps every version intact', () => {
    const store = createAppStore({ storage: null });
    const opened = new Uint8Array(1000).map((_, i) => i % 251);
    store.getState().openTab('/d/scan.pdf', 'scan.pdf', opened, null);
    const state = () => store.getState();
    const expected: number[][] = [Array.from(opened)];
    for (let turn = 1; turn <= 6; turn++) {
      const next = grown(state().getActiveTab()!.pdfBytes, turn, turn);
      expected.push(Array.from(next));
      state().pushWorkingPdf(next, 1);
    }
    const tab = state().getActiveTab()!;
    expect(tab.history.map((entry) => Array.from(entry.pdfBytes))).toEqual(expected);
    // One copy serves every turned version.
    expect(new Set(tab.history.slice(1).map((entry) => entry.pdfBytes.buffer)).size).toBe(1);

    state().undo();
    state().undo();
    const branch = grown(state().getActiveTab()!.pdfBytes, 99);
    state().pushWorkingPdf(branch, 1);
    expect(Array.from(state().getActiveTab()!.pdfBytes)).toEqual(Array.from(branch));
    state().undo();
    expect(Array.from(state().getActiveTab()!.pdfBytes)).toEqual(expected[4]);
    expect(state().getActiveTab()!.history.map((entry) => Array.from(entry.pdfBytes))).toEqual([
      ...expected.slice(0, 5),
      Array.from(branch),
    ]);
  });
});
