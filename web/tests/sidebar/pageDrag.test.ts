import { describe, expect, it } from 'vitest';
import type { AreaTarget, Box, DropTarget, ThumbTarget } from '../../src/sidebar/pageDrag';
import {
  copyKeyHeld,
  dragHasStarted,
  dropOptionFor,
  findDropTarget,
  orderAfterDrop,
  ownTargetPage,
  pasteAction,
  sidebarDragLabel,
  splitDragLabel,
} from '../../src/sidebar/pageDrag';

const box = (left: number, top: number, width = 100, height = 100): Box => ({ left, top, width, height });
const thumb = (tabId: string, page: number | null, b: Box, name: string | null = 'other.pdf'): ThumbTarget => ({ tabId, page, box: b, name });

describe('page drag threshold', () => {
  it.each([
    [{ x: 3, y: 4 }, false],
    [{ x: 0, y: 5 }, false],
    [{ x: 4, y: 4 }, true],
    [{ x: -6, y: 0 }, true],
  ])('a move to %j starts a drag: %s', (pointer, started) => {
    expect(dragHasStarted({ x: 0, y: 0 }, pointer)).toBe(started);
  });
});

describe('copy modifier after a key event', () => {
  // WebKitGTK sends the keyup of Control with ctrlKey still set: the key itself decides.
  it.each([
    ['Control pressed', 'keydown', 'Control', true, false, true],
    ['Control let go, flag still set', 'keyup', 'Control', true, false, false],
    ['Control let go while Meta is held', 'keyup', 'Control', true, true, true],
    ['Meta pressed', 'keydown', 'Meta', false, false, true],
    ['Meta let go, flag still set', 'keyup', 'Meta', false, true, false],
    ['another key with Control held', 'keydown', 'a', true, false, true],
    ['another key let go, nothing held', 'keyup', 'Shift', false, false, false],
  ])('%s', (_, type, key, ctrlKey, metaKey, held) => {
    expect(copyKeyHeld({ type, key, ctrlKey, metaKey })).toBe(held);
  });
});

describe('drop targets in other documents', () => {
  const thumbs = [thumb('own', 1, box(0, 0)), thumb('b', 3, box(200, 0)), thumb('b', 4, box(200, 120))];
  const areas: AreaTarget[] = [{ tabId: 'b', name: 'other.pdf', box: box(190, -20, 400, 400) }];

  it.each([
    ['6 px above the thumbnail', 250, -6, { mode: 'insert', page: 3 }, 'before'],
    ['top 22 %', 250, 21, { mode: 'insert', page: 3 }, 'before'],
    ['middle', 250, 22, { mode: 'replace', page: 3 }, 'replace'],
    ['middle, lower end', 250, 78, { mode: 'replace', page: 3 }, 'replace'],
    ['bottom 22 %', 250, 79, { mode: 'insert', page: 4 }, 'after'],
    ['8 px left of the box', 192, 50, { mode: 'replace', page: 3 }, 'replace'],
  ])('%s', (_, x, y, option, position) => {
    expect(findDropTarget({ x, y }, thumbs, areas, 'own')).toEqual({
      target: { tabId: 'b', name: 'other.pdf', option },
      hint: { tabId: 'b', page: 3, position },
    });
  });

  it('lets the later of two overlapping thumbnails win, and reads a missing page as 1', () => {
    const overlapping = [thumb('b', 3, box(0, 0)), thumb('c', null, box(0, 0), null)];
    expect(findDropTarget({ x: 50, y: 50 }, overlapping, [], 'own')).toEqual({
      target: { tabId: 'c', name: 'Other tab', option: { mode: 'replace', page: 1 } },
      hint: { tabId: 'c', page: 1, position: 'replace' },
    });
  });

  it('falls back to a chip or pane (append, no marker), and ignores the own document', () => {
    expect(findDropTarget({ x: 500, y: 300 }, thumbs, areas, 'own')).toEqual({
      target: { tabId: 'b', name: 'other.pdf', option: null },
      hint: null,
    });
    expect(findDropTarget({ x: 50, y: 50 }, thumbs, [{ tabId: 'own', name: 'me', box: box(0, 0) }], 'own')).toBeNull();
  });
});

describe('own target page', () => {
  const entries = [1, 2, 3].map((page) => ({ page, box: box(0, (page - 1) * 150, 100, 140) }));
  it.each([
    [{ x: 50, y: 10 }, 40, 1],
    [{ x: 135, y: 150 }, 40, 2],
    [{ x: 135, y: 150 }, 12, null],
    [{ x: 50, y: 144 }, 40, 1],
    [{ x: 50, y: 500 }, 40, null],
  ])('pointer %j with %i px margin', (pointer, pad, page) => {
    expect(ownTargetPage(pointer, entries, pad)).toBe(page);
  });
});

describe('page orders of a drop within the document', () => {
  it.each([
    [6, 2, 5, false, [1, 3, 4, 5, 2, 6]],
    [6, 5, 2, false, [1, 5, 2, 3, 4, 6]],
    [6, 2, 5, true, [1, 2, 3, 4, 2, 5, 6]],
    [3, 2, 2, true, [1, 2, 2, 3]],
    [3, 2, 2, false, null],
    [3, 1, 3, false, [2, 3, 1]],
  ])('%i pages, page %i onto %i, copy %s', (count, dragged, target, copy, order) => {
    expect(orderAfterDrop(count, dragged, target, copy)).toEqual(order);
  });
});

describe('drop options on another document', () => {
  const onThumb: DropTarget = { tabId: 'b', name: 'b.pdf', option: { mode: 'insert', page: 2 } };
  const onChip: DropTarget = { tabId: 'b', name: 'b.pdf', option: null };
  it.each([
    [onThumb, false, { mode: 'insert', page: 2, copyOnly: false }],
    [onThumb, true, { mode: 'insert', page: 2, copyOnly: true }],
    [onChip, false, null],
    [onChip, true, { mode: 'insert', page: 999999, copyOnly: true }],
  ])('%j copy %s', (target, copy, option) => {
    expect(dropOptionFor(target, copy)).toEqual(option);
  });
});

describe('paste', () => {
  const a = { id: 'a', numPages: 3 };
  const b = { id: 'b', numPages: 2 };
  it('duplicates in the copied page\'s own document', () => {
    expect(pasteAction({ tabId: 'a', page: 3 }, a, [a, b], 1)).toEqual({ kind: 'reorder', order: [1, 3, 2, 3], focus: 2 });
  });
  it('takes the page from its own document when pasted into another', () => {
    expect(pasteAction({ tabId: 'a', page: 3 }, b, [a, b], 1)).toEqual({
      kind: 'transfer',
      sourceTabId: 'a',
      page: 3,
      option: { mode: 'insert', page: 2, copyOnly: true },
    });
  });
  it('has nothing to paste once the document is closed or the page is gone', () => {
    expect(pasteAction(null, a, [a, b], 1)).toBeNull();
    expect(pasteAction({ tabId: 'a', page: 3 }, b, [b], 1)).toBeNull();
    expect(pasteAction({ tabId: 'b', page: 3 }, b, [a, b], 1)).toBeNull();
  });
});

describe('drag labels', () => {
  const replace: DropTarget = { tabId: 'b', name: 'b.pdf', option: { mode: 'replace', page: 4 } };
  const insert: DropTarget = { tabId: 'b', name: 'b.pdf', option: { mode: 'insert', page: 5 } };
  const chip: DropTarget = { tabId: 'b', name: 'b.pdf', option: null };
  it.each([
    [2, null, replace, false, 'Replace Page 4 in b.pdf', '@'],
    [2, null, replace, true, '+ Duplicate & Replace Page 4 in b.pdf', '@'],
    [2, null, insert, false, 'Insert Page 2 → b.pdf (Position 5)', '@'],
    [2, null, chip, true, '+ Duplicate Page 2 → b.pdf (End)', '@'],
    [2, 5, null, false, 'Moving Page 2 → Position 5', 'Page 2 → Position 5'],
    [2, 2, null, false, 'Moving Page 2', 'Drag Page 2 to left pane / another tab'],
    [2, 2, null, true, '+ Duplicate Page 2 → Position 2', '+ Duplicate Page 2 → Position 2'],
    [2, null, null, true, '+ Duplicate Page 2', '+ Duplicate Page 2 (hold Ctrl)'],
  ])('page %i, own target %s, %j, copy %s', (dragged, ownTarget, target, copy, sidebar, split) => {
    const drag = { dragged, ownTarget, target, copy };
    expect(sidebarDragLabel(drag).text).toBe(sidebar);
    expect(splitDragLabel(drag).text).toBe(split === '@' ? sidebar : split);
  });
  it('tints a replace amber, other documents green and the own document in the accent', () => {
    expect(sidebarDragLabel({ dragged: 1, ownTarget: null, target: replace, copy: false }).tone).toBe('replace');
    expect(sidebarDragLabel({ dragged: 1, ownTarget: null, target: chip, copy: false }).tone).toBe('insert');
    expect(sidebarDragLabel({ dragged: 1, ownTarget: 2, target: null, copy: false }).tone).toBe('own');
  });
});
