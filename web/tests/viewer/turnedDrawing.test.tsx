// Pages of the document kept open are shown with the turns given to it: a
// turned page's picture is turned at once, or, when it cannot be, the page is
// drawn again turned (keeping its old picture until then); the other pages
// keep theirs, and a picture handed over unturned in the commit that turned
// its page is not shown.
import { act, useRef } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { DrawnPage } from '../../src/viewer/pageRendering';
import { afterFrame, mount } from '../support/mount';
import { setShownTurns } from '../../src/viewer/pageTurns';
import { PRIORITY_NEAR, PRIORITY_VISIBLE } from '../../src/viewer/renderScheduler';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const drawing = vi.hoisted(() => ({
  calls: [] as { page: number; turn: number; finish: () => void }[],
  turned: [] as { page: number; from: number; to: number }[],
  canTurn: true,
}));
vi.mock('../../src/viewer/pageRendering', async (original) => ({
  ...(await original<typeof import('../../src/viewer/pageRendering')>()),
  drawPage: (doc: DrawnPage['doc'], pageNumber: number, scale: number, _signal: AbortSignal, _ratio: number, turn = 0) =>
    new Promise<DrawnPage>((resolve) => {
      const canvas = document.createElement('canvas');
      canvas.dataset.turn = String(turn);
      // Every page of this document has /Rotate 90 of its own.
      const page = { pageNumber, rotate: 90, cleanup: () => {} } as unknown as DrawnPage['page'];
      const rotation = (90 + turn) % 360;
      const across = rotation % 180 !== 0;
      const viewport = { width: (across ? 140 : 100) * scale, height: (across ? 100 : 140) * scale, rotation } as DrawnPage['viewport'];
      drawing.calls.push({ page: pageNumber, turn, finish: () => resolve({ canvas, viewport, page, doc, turn }) });
    }),
  turnDrawnPage: (drawn: DrawnPage, turn: number) => {
    if (!drawing.canTurn) return null;
    drawing.turned.push({ page: drawn.page.pageNumber, from: drawn.turn ?? 0, to: turn });
    const canvas = document.createElement('canvas');
    canvas.dataset.turn = String(turn);
    return { ...drawn, canvas, turn };
  },
}));

const { usePageDrawing } = await import('../../src/viewer/usePageDrawing');
const doc = { numPages: 10, loadingTask: { destroyed: false, destroy: async () => {} } } as unknown as DrawnPage['doc'];

function Holder({ page, kind }: { page: number; kind: 'plain' | 'current' }) {
  const holderRef = useRef<HTMLDivElement>(null);
  usePageDrawing({
    doc, tabId: 't', pageNumber: page, zoom: 1, docReadyVersion: 0, drawn: true,
    priority: kind === 'plain' ? PRIORITY_NEAR : PRIORITY_VISIBLE,
    canvasKey: `t:page:${page}`,
    holderRef,
  });
  return <div ref={holderRef} className={`${kind} p${page}`} />;
}
const Plain = (props: { page: number }) => <Holder page={props.page} kind="plain" />;
const Current = (props: { page: number }) => <Holder page={props.page} kind="current" />;

// A frame is painted between the steps, as on screen: pages drawn ahead start after it.
const flush = afterFrame;
const finishAll = async () => {
  for (const call of drawing.calls) call.finish();
  await flush();
};

const shownTurn = (container: HTMLElement, selector: string) => container.querySelector<HTMLCanvasElement>(`${selector} canvas`)?.dataset.turn;

afterEach(async () => {
  await finishAll();
  drawing.calls.length = 0;
  drawing.turned.length = 0;
  drawing.canTurn = true;
  act(() => setShownTurns(doc, new Map()));
});

describe('pages of a document with turns', () => {
  it('turns the picture of the page turned only, at once, and back on undo', async () => {
    const view = mount(
      <>
        <Current page={1} />
        <Plain page={2} />
      </>,
    );
    await flush();
    await finishAll();
    expect(drawing.calls.map((c) => [c.page, c.turn])).toEqual([[1, 0], [2, 0]]);

    act(() => setShownTurns(doc, new Map([[1, 90]])));
    expect(shownTurn(view.container, '.p1')).toBe('90');
    expect(view.container.querySelectorAll('.p1 canvas')).toHaveLength(1);
    act(() => setShownTurns(doc, new Map()));
    expect(shownTurn(view.container, '.p1')).toBe('0');
    await flush();
    expect(drawing.turned).toEqual([{ page: 1, from: 0, to: 90 }, { page: 1, from: 90, to: 0 }]);
    expect(drawing.calls).toHaveLength(2);
    await finishAll();
    expect(shownTurn(view.container, '.p2')).toBe('0');
    view.unmount();
  });

  it('draws the page again turned when its picture cannot be turned, showing the old one until then', async () => {
    drawing.canTurn = false;
    const view = mount(<Current page={1} />);
    await flush();
    await finishAll();
    act(() => setShownTurns(doc, new Map([[1, 270]])));
    await flush();
    expect(drawing.calls.map((c) => [c.page, c.turn])).toEqual([[1, 0], [1, 270]]);
    expect(shownTurn(view.container, '.p1')).toBe('0');
    await finishAll();
    await flush();
    expect(shownTurn(view.container, '.p1')).toBe('270');
    view.unmount();
  });

  it('turns a picture handed over unturned in the commit that turned its page, or draws the page again', async () => {
    const view = mount(<Plain page={3} />);
    await flush();
    await finishAll();
    act(() => {
      setShownTurns(doc, new Map([[3, 180]]));
      view.show(<Current page={3} />);
    });
    expect(shownTurn(view.container, '.current')).toBe('180');
    expect(drawing.turned).toEqual([{ page: 3, from: 0, to: 180 }]);

    drawing.canTurn = false;
    act(() => {
      setShownTurns(doc, new Map([[3, 90]]));
      view.show(<Plain page={3} />);
    });
    await flush();
    await finishAll();
    await finishAll();
    expect(drawing.calls.map((c) => [c.page, c.turn])).toEqual([[3, 0], [3, 90]]);
    expect(shownTurn(view.container, '.plain')).toBe('90');
    view.unmount();
  });
});
