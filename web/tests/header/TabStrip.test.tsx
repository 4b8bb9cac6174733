import { afterEach, describe, expect, it, vi } from 'vitest';
import { revealChip, TabStrip } from '../../src/header/TabStrip';
import { appStore } from '../../src/state/store';
import { click, mount, resetAppStore, run } from '../support/mount';

const state = () => appStore.getState();

function strip() {
  const onOpenPdf = vi.fn();
  const onRequestCloseTab = vi.fn();
  const view = mount(<TabStrip onOpenPdf={onOpenPdf} onRequestCloseTab={onRequestCloseTab} />);
  const chips = () => [...view.container.querySelectorAll<HTMLElement>('[data-tab-id]')];
  const chip = (name: string) => chips().find((c) => c.dataset.tabName === name)!;
  const split = () => view.query('[data-testid="tab-split"]');
  return { ...view, onOpenPdf, onRequestCloseTab, chips, chip, split };
}

function open(...names: string[]) {
  for (const name of names) run(() => state().openTab(`/d/${name}`, name, new Uint8Array([1]), null));
}

afterEach(() => {
  resetAppStore();
  document.body.innerHTML = '';
});

describe('TabStrip', () => {
  it('shows the open button alone, then chips; the split button from two tabs on', () => {
    const s = strip();
    expect(s.chips()).toHaveLength(0);
    click(s.query('[data-testid="tab-open"]'));
    expect(s.onOpenPdf).toHaveBeenCalledOnce();
    open('a.pdf');
    expect(s.split()).toBeNull();
    open('b.pdf');
    expect(s.split()!.textContent).toBe('Side by Side');
    expect(s.split()!.title).toBe('Show 2 tabs Side-by-Side');
  });

  it.each([
    ['c.pdf', 'a.pdf'],
    ['a.pdf', 'b.pdf'],
  ])('with %s active, Side by Side shows %s on the right', (activeName, right) => {
    const s = strip();
    open('a.pdf', 'b.pdf', 'c.pdf');
    click(s.chip(activeName));
    click(s.split());
    expect(s.chip(right).textContent).toContain('Right');
    expect(s.split()!.textContent).toBe('Exit Split');
    click(s.split());
    expect(state().splitTabId).toBeNull();
  });

  it('clicking the right-hand chip swaps the two documents', () => {
    const s = strip();
    open('a.pdf', 'b.pdf');
    click(s.split());
    click(s.chip('a.pdf'));
    expect(s.chip('a.pdf').dataset.look).toBe('active');
    expect(s.chip('a.pdf').textContent).not.toContain('Right');
    expect(s.chip('b.pdf').textContent).toContain('Right');
  });

  it('closing asks the root and does not activate the chip', () => {
    const s = strip();
    open('a.pdf', 'b.pdf');
    click(s.chip('a.pdf').querySelector('[data-testid="tab-close"]'));
    expect(s.onRequestCloseTab).toHaveBeenCalledWith(s.chip('a.pdf').dataset.tabId);
    expect(state().getActiveTab()!.fileName).toBe('b.pdf');
  });

  it('marks unsaved documents and drop targets; the drop look wins over Right but never on the active chip', () => {
    const s = strip();
    open('a.pdf', 'b.pdf');
    run(() => state().addAnnotation({ id: 'm', page: 1, kind: 'rect', x: 0, y: 0, width: 1, height: 1, color: '#000000' }));
    expect(s.chip('b.pdf').querySelector('[title="Unsaved annotations"]')).not.toBeNull();
    expect(s.chip('a.pdf').querySelector('[title="Unsaved annotations"]')).toBeNull();
    click(s.split());
    run(() => state().setHoveredDropTabId(s.chip('a.pdf').dataset.tabId!));
    expect(s.chip('a.pdf').dataset.look).toBe('drop');
    expect(s.chip('a.pdf').textContent).toContain('Drop');
    expect(s.chip('a.pdf').textContent).not.toContain('Right');
    run(() => state().setHoveredDropTabId(s.chip('b.pdf').dataset.tabId!));
    expect(s.chip('b.pdf').dataset.look).toBe('active');
  });

  it('tells two documents of the same name apart by id', () => {
    const s = strip();
    run(() => state().openTab('/x/r.pdf', 'r.pdf', new Uint8Array([1]), null));
    run(() => state().openTab('/y/r.pdf', 'r.pdf', new Uint8Array([1]), null));
    const ids = s.chips().map((c) => c.dataset.tabId);
    expect(s.chips().map((c) => c.dataset.tabName)).toEqual(['r.pdf', 'r.pdf']);
    expect(new Set(ids).size).toBe(2);
  });
});

describe('revealChip', () => {
  const boxed = (left: number, width: number) =>
    ({ getBoundingClientRect: () => ({ left, right: left + width }) }) as unknown as HTMLElement;

  it.each([
    ['inside the view: stays', 150, 100, 500],
    ['cut at the left: shows its left edge', 60, 100, 460],
    ['past the right: shows its right edge', 550, 100, 550],
    ['wider than the view: shows its left edge', 520, 600, 920],
  ])('%s', (_label, chipLeft, chipWidth, scrollLeft) => {
    // The view spans 100..600 on screen and is scrolled by 500.
    const scroller = { ...boxed(100, 500), scrollLeft: 500 } as unknown as HTMLElement;
    revealChip(scroller, boxed(chipLeft, chipWidth));
    expect(scroller.scrollLeft).toBe(scrollLeft);
  });
});
