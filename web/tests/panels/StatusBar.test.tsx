import { act } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import type { PdfInfoResult } from '../../src/backend/records';
import { StatusBar } from '../../src/panels/StatusBar';
import { appStore } from '../../src/state/store';
import { click, mount, resetAppStore, run } from '../support/mount';

const state = () => appStore.getState();
const info = (pageCount: number, fileSize: number) => ({ pageCount, fileSize, fileName: 'a.pdf' }) as PdfInfoResult;

function bar() {
  const view = mount(<StatusBar />);
  const button = (title: string) => view.query(`button[title="${title}"]`) as HTMLButtonElement;
  const pageBox = () => view.query('[data-testid="status-page-box"]') as HTMLInputElement;
  const type = (text: string) =>
    act(() => {
      const box = pageBox();
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(box, text);
      box.dispatchEvent(new Event('input', { bubbles: true }));
      box.focus();
      box.blur();
    });
  return { ...view, button, pageBox, type };
}

afterEach(() => {
  resetAppStore();
  document.body.innerHTML = '';
});

describe('StatusBar', () => {
  it('without a document shows "No document open", disabled view controls and 100%', () => {
    const b = bar();
    expect(b.container.textContent).toContain('No document open');
    expect(b.button('Zoom In').disabled).toBe(true);
    expect(b.button('Single Page').disabled).toBe(true);
    expect(b.query('[data-testid="status-zoom"]')!.textContent).toBe('100%');
  });

  it('shows the saved size, the unsaved mark and the page count', () => {
    const b = bar();
    run(() => state().openTab('/d/a.pdf', 'a.pdf', new Uint8Array([1]), info(3, 1536)));
    expect(b.query('[data-testid="status-file-size"]')!.textContent).toBe('1.5 KB');
    expect(b.query('[data-testid="status-unsaved"]')).toBeNull();
    expect(b.query('[data-testid="status-page-count"]')!.textContent).toBe('OF 3');
    run(() => state().addAnnotation({ id: 'm', page: 1, kind: 'rect', x: 0, y: 0, width: 1, height: 1, color: '#000000' }));
    expect(b.query('[data-testid="status-unsaved"]')!.textContent).toBe('• Unsaved');
  });

  it('reads the page box on leaving it', () => {
    const b = bar();
    run(() => state().openTab('/d/a.pdf', 'a.pdf', new Uint8Array([1]), info(3, 10)));
    b.type('3x');
    expect(state().getActiveTab()!.currentPage).toBe(3);
    expect(b.pageBox().value).toBe('3');
    b.type('9');
    expect(state().getActiveTab()!.currentPage).toBe(3);
    expect(b.pageBox().value).toBe('3');
  });

  it('walks the visited pages, and starts again for another document', () => {
    const b = bar();
    run(() => state().openTab('/d/a.pdf', 'a.pdf', new Uint8Array([1]), info(10, 10)));
    for (const page of [4, 9]) run(() => state().setCurrentPage(page));
    click(b.button('Previous View'));
    click(b.button('Previous View'));
    expect(state().getActiveTab()!.currentPage).toBe(1);
    click(b.button('Next View'));
    expect(state().getActiveTab()!.currentPage).toBe(4);
    run(() => state().setCurrentPage(6));
    expect(b.button('Next View').disabled).toBe(true);

    run(() => state().openTab('/d/b.pdf', 'b.pdf', new Uint8Array([1]), info(10, 10)));
    run(() => state().setCurrentPage(5));
    run(() => state().setActiveTab(state().tabs[0].id));
    expect([b.button('Previous View').disabled, b.button('Next View').disabled]).toEqual([true, true]);
    run(() => state().setCurrentPage(7));
    click(b.button('Previous View'));
    expect(state().getActiveTab()!.currentPage).toBe(1);
  });

  it('zooms in steps and stops at 300%', () => {
    const b = bar();
    run(() => state().openTab('/d/a.pdf', 'a.pdf', new Uint8Array([1]), info(1, 10)));
    run(() => state().setZoom(2.9));
    click(b.button('Zoom In'));
    expect(b.query('[data-testid="status-zoom"]')!.textContent).toBe('300%');
    click(b.button('Zoom In'));
    expect(state().getActiveTab()!.zoom).toBe(3);
    run(() => state().setZoom(0.4));
    click(b.button('Zoom Out'));
    expect(state().getActiveTab()!.zoom).toBe(0.35);
    click(b.button('Fit Width (135%)'));
    expect(state().getActiveTab()!.zoom).toBe(1.35);
  });
});
