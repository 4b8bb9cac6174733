// In a long layout, a page the view has left gives its picture back by the
// time the next picture is shown, even before the visibility watchers have
// reported the scroll that left it behind.
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { DrawnPage } from '../../src/viewer/pageRendering';
import { DrawnPages } from '../../src/viewer/lazyPages';
import { afterFrame, mount, run } from '../support/mount';

const drawing = vi.hoisted(() => ({ calls: [] as { page: number; finish: () => void }[] }));
vi.mock('../../src/viewer/pageRendering', async (original) => ({
  ...(await original<typeof import('../../src/viewer/pageRendering')>()),
  drawPage: (doc: DrawnPage['doc'], pageNumber: number, scale: number) =>
    new Promise<DrawnPage>((resolve) => {
      const canvas = document.createElement('canvas');
      const page = { pageNumber, cleanup: () => {} } as unknown as DrawnPage['page'];
      const viewport = { width: 700 * scale, height: 911 * scale } as DrawnPage['viewport'];
      drawing.calls.push({ page: pageNumber, finish: () => resolve({ canvas, viewport, page, doc }) });
    }),
}));

const { PageCanvas } = await import('../../src/viewer/PageCanvas');
const doc = { numPages: 10, loadingTask: { destroyed: false, destroy: async () => {} }, getPage: async () => ({ cleanup: () => {} }) } as unknown as DrawnPage['doc'];

// Pages 911 px tall, 10 px apart, in a view 641 px high.
const PAGE = 911;
const GAP = 10;
const VIEW = 641;
const boxOf = (page: number, scrollTop: number) => {
  const top = (page - 1) * (PAGE + GAP) - scrollTop;
  return { top, bottom: top + PAGE, left: 0, right: 700 };
};

/** Ends the drawing of `page` once the queue has started it (pages ahead wait their turn). */
const finish = async (page: number) => {
  for (let frames = 0; frames < 10 && !drawing.calls.some((c) => c.page === page); frames++) await afterFrame();
  drawing.calls.find((c) => c.page === page)!.finish();
  await afterFrame();
};

afterEach(async () => {
  for (const call of drawing.calls) call.finish();
  await afterFrame();
  drawing.calls.length = 0;
});

describe('a long layout paging down', () => {
  it('lets the page left behind go when the next picture shows, before the watchers report', async () => {
    let scrollTop = 0;
    const lazy = new DrawnPages();
    lazy.measureWith(() => ({ view: { top: 0, bottom: VIEW, left: 0, right: 700 }, boxOf: (page) => boxOf(page, scrollTop) }));
    const view = mount(
      <div>
        {[1, 2, 3, 4, 5].map((page) => (
          <PageCanvas key={page} doc={doc} tabId="t" pageNumber={page} zoom={1} docReadyVersion={0} onActivate={() => {}} lazy={lazy} standInSize={null} />
        ))}
      </div>,
    );
    const rendered = () =>
      Array.from(view.container.querySelectorAll('.rz-page'))
        .filter((page) => page.querySelector('[data-rendered]'))
        .map((page) => Number((page as HTMLElement).dataset.pageNumber));

    // Half-way down page 2: pages 2 and 3 on screen, 1 within a screen above, 4 drawn ahead.
    scrollTop = 1290;
    run(() => lazy.update({ visible: new Map([[2, true], [3, true]]), near: new Map([[1, true], [2, true], [3, true]]) }));
    await afterFrame();
    for (const page of [2, 3, 1]) await finish(page);
    expect(rendered()).toEqual([1, 2, 3]);

    // A screen further, page 1 is more than a screen above; the watchers have not said so yet.
    scrollTop = 1931;
    await finish(4);
    expect(rendered()).toEqual([2, 3, 4]);
    view.unmount();
  });
});
