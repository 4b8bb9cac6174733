import { describe, expect, it } from 'vitest';
import { mergeSort } from '../../src/text/mergeSort';

describe('mergeSort', () => {
  it('sorts like a reference sort for a total order and leaves its input alone', () => {
    let seed = 7;
    const rnd = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
    for (const n of [0, 1, 2, 3, 17, 1000]) {
      const input = Array.from({ length: n }, () => Math.floor(rnd() * 50));
      const before = input.slice();
      const expected = input.slice().sort((a, b) => a - b);
      expect(mergeSort(input, (a, b) => a - b)).toEqual(expected);
      expect(input).toEqual(before);
    }
  });

  it('keeps equal keys in their input order', () => {
    const items = [3, 1, 2, 1, 3, 2, 1].map((key, i) => ({ key, i }));
    const sorted = mergeSort(items, (a, b) => a.key - b.key);
    expect(sorted.map((e) => `${e.key}:${e.i}`)).toEqual(['1:1', '1:3', '1:6', '2:2', '2:5', '3:0', '3:4']);
  });

  it('ends and loses nothing under a comparison that contradicts itself', () => {
    // Rock, paper, scissors: every item beats one and loses to another.
    const beats: Record<string, string> = { rock: 'scissors', scissors: 'paper', paper: 'rock' };
    const cmp = (a: string, b: string) => (a === b ? 0 : beats[a] === b ? -1 : 1);
    const input = ['rock', 'paper', 'scissors', 'rock', 'paper', 'scissors', 'paper'];
    const out = mergeSort(input, cmp);
    expect(out.slice().sort()).toEqual(input.slice().sort());
    // The order this procedure gives is the one the page shows: pinned.
    expect(out).toEqual(['rock', 'scissors', 'paper', 'paper', 'rock', 'scissors', 'paper']);
  });
});
