import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { AnnotationItem } from '../../src/backend/records';
import { FormatTab } from '../../src/header/FormatTab';
import { appStore } from '../../src/state/store';
import { click, mount, resetAppStore, run } from '../support/mount';
import { pdfInfo } from '../support/records';

const state = () => appStore.getState();
const marks = () => state().getActiveTab()!.annotations;

function tab(selectedMark?: Partial<AnnotationItem>) {
  run(() => state().openTab('/d/a.pdf', 'a.pdf', new Uint8Array([1]), pdfInfo('/d/a.pdf', 2)));
  if (selectedMark) {
    const item: AnnotationItem = { id: 'sel', page: 1, kind: 'image', x: 0.1, y: 0.1, width: 0.3, height: 0.22, color: '#000000', ...selectedMark };
    run(() => {
      state().addAnnotation(item);
      state().setSelectedAnnotationId('sel');
    });
  }
  const chooseTool = vi.fn((tool) => state().setActiveTool(tool));
  const onInsertImageToPage = vi.fn();
  const view = mount(<FormatTab chooseTool={chooseTool} onInsertImageToPage={onInsertImageToPage} menus={{ openMenu: null, closeMenu: () => {} }} />);
  const byId = <T extends HTMLElement = HTMLElement>(id: string) => view.query(`[data-testid="format-${id}"]`) as T | null;
  return { ...view, byId, chooseTool, onInsertImageToPage };
}

/** Moves a slider the way a drag does: input events while moving, one change at the release. */
function drag(slider: HTMLInputElement, values: number[]) {
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  act(() => {
    for (const value of values) {
      setValue.call(slider, String(value));
      slider.dispatchEvent(new Event('input', { bubbles: true }));
    }
    slider.dispatchEvent(new Event('change', { bubbles: true }));
  });
}

function choose(select: HTMLSelectElement, value: string) {
  act(() => {
    select.value = value;
    select.dispatchEvent(new Event('change', { bubbles: true }));
  });
}

afterEach(async () => {
  resetAppStore();
  document.body.innerHTML = '';
  // Let the test runner's messages through between these synchronous tests.
  await new Promise((resolve) => setTimeout(resolve, 0));
});

describe('image format', () => {
  it('with the image tool and nothing selected shows 30, 22 and 100 %, all disabled, and no Delete', () => {
    run(() => state().setActiveTool('image'));
    const f = tab();
    const sliders = ['width', 'height', 'opacity'].map((id) => f.byId<HTMLInputElement>(id)!);
    expect(sliders.map((s) => s.value)).toEqual(['30', '22', '100']);
    expect(sliders.every((s) => s.disabled)).toBe(true);
    expect(f.byId<HTMLButtonElement>('rotate')!.disabled).toBe(true);
    expect(f.byId('delete')).toBeNull();
    click(f.byId('add-image'));
    expect(f.onInsertImageToPage).toHaveBeenCalledOnce();
  });

  it('a slider drag is one undo step; the mark follows the drag live', () => {
    const f = tab({ width: 0.3 });
    const steps = state().getActiveTab()!.historyIndex;
    drag(f.byId<HTMLInputElement>('width')!, Array.from({ length: 30 }, (_, i) => 31 + i * 2));
    expect(marks()[0].width).toBeCloseTo(0.89);
    expect(state().getActiveTab()!.historyIndex).toBe(steps + 1);
    run(() => state().undo());
    expect(marks()[0].width).toBe(0.3);
  });

  it('each keyboard change is its own step', () => {
    const f = tab({ opacity: 0.5 });
    const steps = state().getActiveTab()!.historyIndex;
    drag(f.byId<HTMLInputElement>('opacity')!, [51]);
    drag(f.byId<HTMLInputElement>('opacity')!, [52]);
    expect(state().getActiveTab()!.historyIndex).toBe(steps + 2);
    expect(f.byId<HTMLInputElement>('opacity')!.min).toBe('20');
  });

  it('Rotate 90° turns through 90, 180, 270 and back to 0', () => {
    const f = tab({ kind: 'signature' });
    const seen = [];
    for (let i = 0; i < 4; i++) {
      click(f.byId('rotate'));
      seen.push(marks()[0].rotation);
    }
    expect(seen).toEqual([90, 180, 270, 0]);
  });

  it('Done leaves nothing selected and returns Home; Delete removes the mark and keeps the tab', () => {
    const f = tab({});
    click(f.byId('delete'));
    expect(marks()).toEqual([]);
    expect(state()).toMatchObject({ selectedAnnotationId: null, activeRibbonTab: 'format' });
    expect(f.container.querySelector('[data-testid="format-text"]')).not.toBeNull();
    click(f.byId('done'));
    expect(f.chooseTool).toHaveBeenCalledWith('select');
    expect(state().activeRibbonTab).toBe('home');
  });
});

describe('text format', () => {
  it.each([
    ['Times', 'Times New Roman'],
    ['Wingdings', 'Arial'],
    [null, 'Arial'],
  ])('a mark whose family is %s shows %s', (family, shown) => {
    const f = tab({ kind: 'text', fontFamily: family });
    expect(f.byId<HTMLSelectElement>('font-family')!.value).toBe(shown);
  });

  it('Bold with a selection changes only that mark; without one it flips the default', () => {
    const f = tab({ kind: 'text' });
    click(f.byId('bold'));
    expect(marks()[0].bold).toBe(true);
    expect(state().fontBold).toBe(false);
    expect(f.byId('bold')!.getAttribute('aria-pressed')).toBe('true');
    run(() => state().setSelectedAnnotationId(null));
    click(f.byId('bold'));
    expect(state().fontBold).toBe(true);
    expect(marks()[0].bold).toBe(true);
  });

  it('a family, size, colour or alignment chosen with a selection also becomes the default', () => {
    const f = tab({ kind: 'rect', color: '#FF6B1A' });
    expect(f.container.querySelector('[data-testid="format-text"]')).not.toBeNull();
    click(f.byId('swatch-2563EB'));
    choose(f.byId<HTMLSelectElement>('font-family')!, 'Georgia');
    choose(f.byId<HTMLSelectElement>('font-size')!, '24');
    click(f.byId('align-center'));
    expect(marks()[0]).toMatchObject({ color: '#2563EB', fontFamily: 'Georgia', fontSize: 24, textAlign: 'center' });
    expect(state()).toMatchObject({ toolColor: '#2563EB', fontFamily: 'Georgia', fontSize: 24, textAlign: 'center' });
  });

  it('shows a size the list does not offer without offering it', () => {
    const f = tab({ kind: 'text', fontSize: 13.4 });
    const select = f.byId<HTMLSelectElement>('font-size')!;
    expect(select.value).toBe('13');
    expect(select.selectedOptions[0].disabled).toBe(true);
  });
});
