// Versions reached from the opened bytes through turns alone are shown from
// the document kept open; anything else breaks the chain and is opened anew.
import { describe, expect, it } from 'vitest';
import { turnedThumbnails } from '../../src/viewer/documentThumbnails';
import { NO_TURNS, noteTurn, resolveTurns, rotationsWritten, turnedBetween, type KnownVersion } from '../../src/viewer/pageTurns';

const version = (label: number) => Uint8Array.of(label);
const opened = (base: Uint8Array) => {
  const known = new WeakMap<Uint8Array, KnownVersion>();
  known.set(base, { turns: NO_TURNS, extendsBase: true });
  return known;
};
const turnsOf = (v: KnownVersion | null) => (v ? Object.fromEntries(v.turns) : null);

describe('resolveTurns', () => {
  it('follows turns, undo and redo back to the opened bytes, adding the turns up', () => {
    const base = version(0);
    const right = version(1);
    const twice = version(2);
    const left = version(3);
    noteTurn(right, base, [2], 90, true);
    noteTurn(twice, right, [2], 90, true);
    // Turned back to where it stood, and another page turned left (-90).
    noteTurn(left, twice, [2, 3], -180, false);
    const known = opened(base);
    expect(turnsOf(resolveTurns(twice, known, 5))).toEqual({ 2: 180 });
    expect(resolveTurns(twice, known, 5)?.extendsBase).toBe(true);
    const after = resolveTurns(left, known, 5);
    expect(turnsOf(after)).toEqual({ 3: 180 });
    expect(after?.extendsBase).toBe(false);
    // Undo to an earlier version, and back to the opened bytes.
    expect(turnsOf(resolveTurns(right, known, 5))).toEqual({ 2: 90 });
    expect(resolveTurns(base, known, 5)?.turns.size).toBe(0);
  });

  it('is null for bytes no turn led to, for a turn of a version not known, and for a page the document lacks', () => {
    const base = version(0);
    const elsewhere = version(9);
    const turnedElsewhere = version(10);
    noteTurn(turnedElsewhere, elsewhere, [1], 90, true);
    const farPage = version(11);
    noteTurn(farPage, base, [7], 90, true);
    const known = opened(base);
    expect(resolveTurns(version(12), known, 5)).toBeNull();
    expect(resolveTurns(turnedElsewhere, known, 5)).toBeNull();
    expect(resolveTurns(farPage, known, 5)).toBeNull();
  });

  it('records no turn by a angle that is no quarter, and none of bytes by themselves', () => {
    const base = version(0);
    const odd = version(1);
    noteTurn(odd, base, [1], 45, true);
    noteTurn(base, base, [1], 90, true);
    const known = opened(base);
    expect(resolveTurns(odd, known, 5)).toBeNull();
    expect(resolveTurns(base, known, 5)?.turns.size).toBe(0);
  });
});

describe('turnedBetween', () => {
  it('names the pages whose turn differs', () => {
    expect(turnedBetween(new Map([[1, 90], [3, 180]]), new Map([[1, 90], [2, 270]]))).toEqual([2, 3]);
  });
});

describe('turnedThumbnails', () => {
  it('turns only the turned pages, each picture once', async () => {
    const made: string[] = [];
    const turn = async (url: string, degrees: number) => {
      made.push(`${url}@${degrees}`);
      return `${url}@${degrees}`;
    };
    const cache = new Map<string, string>();
    const drawn = { 1: 'a', 2: 'b', 3: 'c' };
    expect(await turnedThumbnails(drawn, new Map([[2, 90]]), cache, turn)).toEqual({ 1: 'a', 2: 'b@90', 3: 'c' });
    expect(await turnedThumbnails(drawn, NO_TURNS, cache, turn)).toEqual(drawn);
    expect(await turnedThumbnails(drawn, new Map([[2, 90], [7, 90]]), cache, turn)).toEqual({ 1: 'a', 2: 'b@90', 3: 'c' });
    expect(made).toEqual(['b@90']);
  });
});

describe('rotationsWritten', () => {
  const updates = new TextEncoder().encode(
    [
      '\n2 0 obj\n<< /Type /Page /Parent 1 0 R /Rotate 90 >>\nendobj',
      '\n5 0 obj << /Type /Page /Rotate 135 >> endobj',
      '\n6 0 obj << /Type /Page /Rotate -90 >> endobj',
      '\n7 0 obj << /Type /Page >> endobj',
      'xref\n0 1\ntrailer << /Size 13 >>\n%%EOF',
      '\n2 0 obj\n<< /Type /Page /Parent 1 0 R /Rotate 270 >>\nendobj',
      '\n12 0 obj\n<< /Type /Page /Rotate 180 >>\nendobj',
      'xref\n0 1\ntrailer << /Size 13 /Prev 9 >>\n%%EOF',
    ].join('\n'),
  );
  it.each([
    ['the last writing of an object counts, not a later object whose number ends alike', { num: 2, gen: 0 }, 270],
    ['an object of another generation is not it', { num: 2, gen: 1 }, undefined],
    ['a rotation that is no quarter turn reads upright', { num: 5, gen: 0 }, 0],
    ['a turn back reads as its quarter', { num: 6, gen: 0 }, 270],
    ['an object written without /Rotate does not tell', { num: 7, gen: 0 }, null],
    ['an object not written is not known', { num: 3, gen: 0 }, undefined],
  ])('%s', (_, ref, expected) => {
    expect(rotationsWritten(updates, [ref])).toEqual([expected]);
  });
});
