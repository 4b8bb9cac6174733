// A page still being drawn when scrolling makes it the current page (its
// plain holder replaced by the current page's in the same commit) goes on
// being drawn once, into the new holder.
import { useRef } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { DrawnPage } from '../../src/viewer/pageRendering';
import { afterFrame, mount } from '../support/mount';
import { PRIORITY_NEAR, PRIORITY_VISIBLE } from '../../src/viewer/renderScheduler';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const drawing = vi.hoisted(() => ({ calls: [] as { page: number; finish: () => void; signal: AbortSignal }[] }));
vi.mock('../../src/viewer/pageRendering', async (original) => ({
  ...(await original<typeof import('../../src/viewer/pageRendering')>()),
  drawPage: (doc: DrawnPage['doc'], pageNumber: number, scale: number, signal: AbortSignal) =>
    new Promise<DrawnPage>((resolve) => {
      const canvas = document.createElement('canvas');
      const page = { pageNumber, cleanup: () => {} } as unknown as DrawnPage['page'];
      const viewport = { width: 100 * scale, height: 140 * scale } as DrawnPage['viewport'];
      drawing.calls.push({ page: pageNumber, signal, finish: () => resolve({ canvas, viewport, page, doc }) });
    }),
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
  return <div ref={holderRef} className={kind} />;
}
// Different components in one slot: React replaces the holder, as the viewer does.
const Plain = (props: { page: number }) => <Holder page={props.page} kind="plain" />;
const Current = (props: { page: number }) => <Holder page={props.page} kind="current" />;

// A frame is painted between the steps, as on screen: pages drawn ahead start after it.
const flush = afterFrame;


afterEach(async () => {
  for (const call of drawing.calls) call.finish();
  await flush();
  drawing.calls.length = 0;
});

describe('a page picture being drawn when its holder changes', () => {
  it('is drawn once and shown by the holder that took it', async () => {
    const view = mount(<Plain page={4} />);
    await flush();
    expect(drawing.calls.map((c) => c.page)).toEqual([4]);
    view.show(<Current page={4} />);
    await flush();
    expect(drawing.calls.map((c) => c.page)).toEqual([4]);
    expect(drawing.calls[0].signal.aborted).toBe(false);
    drawing.calls[0].finish();
    await flush();
    expect(view.container.querySelector('.current')?.getAttribute('data-rendered')).toBe('true');
    expect(view.container.querySelector('.current canvas')).not.toBeNull();

    // Handed back while drawing again, the same way.
    view.show(<Current page={5} />);
    await flush();
    expect(drawing.calls.map((c) => c.page)).toEqual([4, 5]);
    view.show(<Plain page={5} />);
    await flush();
    expect(drawing.calls.map((c) => c.page)).toEqual([4, 5]);
    drawing.calls[1].finish();
    await flush();
    expect(view.container.querySelector('.plain canvas')).not.toBeNull();
    view.unmount();
  });

  it('is cancelled when no holder of the page takes it', async () => {
    const view = mount(<Plain page={7} />);
    await flush();
    view.show(<Current page={8} />);
    await flush();
    expect(drawing.calls.map((c) => c.page)).toEqual([7, 8]);
    expect(drawing.calls[0].signal.aborted).toBe(true);
    expect(drawing.calls[1].signal.aborted).toBe(false);
    drawing.calls[1].finish();
    await flush();
    view.unmount();
  });
});
