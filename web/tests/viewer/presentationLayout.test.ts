import { describe, expect, it } from 'vitest';
import { clickTurn, presentationKey, presentationScale, stepPresentationZoom, turnedPage, wheelTurn } from '../../src/viewer/presentationLayout';

describe('the presented page size', () => {
  it('fits a portrait A4 page into 1920 x 1080 by its height', () => {
    const s = presentationScale(595, 842, 1920, 1080, 1);
    expect(842 * s).toBeCloseTo(1032);
  });

  it('fits into at least 320 x 240 in a tiny window', () => {
    expect(presentationScale(320, 240, 100, 100, 1)).toBeCloseTo(1);
    expect(presentationScale(595, 842, 1920, 1080, 1.3)).toBeCloseTo((1032 / 842) * 1.3);
  });
});

describe('zoom steps', () => {
  const walk = (direction: 1 | -1, steps: number) => {
    const seen: number[] = [];
    let zoom = 1;
    for (let i = 0; i < steps; i++) seen.push((zoom = stepPresentationZoom(zoom, direction)));
    return seen;
  };
  it('goes in by 0.15 up to 2.5 and out to 0.5, on two decimals', () => {
    expect(walk(1, 11)).toEqual([1.15, 1.3, 1.45, 1.6, 1.75, 1.9, 2.05, 2.2, 2.35, 2.5, 2.5]);
    expect(walk(-1, 5)).toEqual([0.85, 0.7, 0.55, 0.5, 0.5]);
  });
});

describe('page turns by pointer', () => {
  it.each([
    [0.24, -1],
    [0.26, 1],
    [0.9, 1],
  ])('a click at %f of the width turns %i', (fraction, turn) => {
    expect(clickTurn(fraction * 1000, 1000)).toBe(turn);
  });

  it('turns one page for four notches within 200 ms, two for notches 250 ms apart', () => {
    const turns = (times: number[]) => {
      let last = 0;
      let count = 0;
      for (const t of times) {
        const r = wheelTurn(100, t, last);
        if (r.accepted) last = t;
        count += Math.abs(r.turn);
      }
      return count;
    };
    expect(turns([1000, 1050, 1100, 1200])).toBe(1);
    expect(turns([1000, 1250])).toBe(2);
    expect(wheelTurn(0, 1000, 0)).toEqual({ turn: 0, accepted: true });
    expect(wheelTurn(-3, 1000, 0).turn).toBe(-1);
  });
});

describe('keys', () => {
  it.each([
    ['Escape', 'exit'], ['F11', 'exit'],
    ['ArrowRight', 'next'], ['ArrowDown', 'next'], [' ', 'next'], ['PageDown', 'next'],
    ['ArrowLeft', 'previous'], ['ArrowUp', 'previous'], ['PageUp', 'previous'], ['Backspace', 'previous'],
    ['Home', 'first'], ['End', 'last'], ['+', 'in'], ['=', 'in'], ['-', 'out'], ['0', 'fit'], ['a', null],
  ])('%j', (key, meaning) => {
    const action = presentationKey(key);
    expect(action === null ? null : action.type === 'exit' ? 'exit' : action.to).toBe(meaning);
  });

  it('stops at either end', () => {
    expect(turnedPage(5, 5, 'next')).toBe(5);
    expect(turnedPage(1, 5, 'previous')).toBe(1);
    expect(turnedPage(3, 5, 'last')).toBe(5);
  });
});
