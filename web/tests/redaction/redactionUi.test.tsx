import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { RedactMatch } from '../../src/redaction/findText';
import { RedactionPanel } from '../../src/redaction/RedactionPanel';
import { RedactPagesDialog, SearchRedactDialog } from '../../src/redaction/RedactionDialogs';
import { appStore } from '../../src/state/store';
import { pdfInfo } from '../support/records';
import { click, mount, resetAppStore, run } from '../support/mount';

const finder = vi.hoisted(() => ({ found: [] as RedactMatch[] }));
vi.mock('../../src/redaction/findText', () => ({
  findRedactMatches: vi.fn(async () => finder.found.map((m) => ({ ...m }))),
}));

const match = (page: number): RedactMatch => ({ id: `m${page}`, page, snippet: `line ${page}`, x: 0.1, y: 0.2, width: 0.3, height: 0.04, selected: true });

function type(input: Element | null, value: string) {
  run(() => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, value);
    input!.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

/** Submits the search form and lets the mocked search finish. */
async function submit(form: Element | null) {
  await act(async () => {
    form!.dispatchEvent(new Event('submit', { bubbles: true, cancelable: true }));
  });
}

const tab = () => appStore.getState().getActiveTab()!;
const handlers = { onReloadActive: vi.fn(async () => {}), onOpenFilePath: vi.fn(async () => {}), close: () => appStore.getState().setActiveModal(null) };

beforeEach(() => {
  run(() => {
    appStore.getState().openTab('/docs/a.pdf', 'a.pdf', new Uint8Array([1]), pdfInfo('/docs/a.pdf', 5));
    appStore.getState().setNumPages(tab().id, 5);
  });
});

afterEach(() => {
  resetAppStore();
  document.body.innerHTML = '';
});

describe('redaction panel', () => {
  it('marks found text with the fill and label, one undo step each, and asks before applying', async () => {
    finder.found = [match(1), match(2), match(3)];
    const onApply = vi.fn();
    const view = mount(<RedactionPanel onApplyRedactions={onApply} />);
    expect(view.container.innerHTML).toBe('');
    run(() => appStore.getState().setActiveTool('redact'));
    click(view.query('[data-testid="redact-mode-search"]'));
    click(view.query('[title="Red"]'));
    type(view.query('[data-testid="redact-label"]'), ' SSN ');
    type(view.query('[data-testid="redact-query"]'), 'secret');
    await submit(view.query('form'));
    expect(view.query('[data-testid="redact-matches"]')?.textContent).toContain('3 found');
    click(view.query('[data-testid="redact-mark-selected"]'));

    const marks = tab().annotations;
    expect(marks.map((m) => [m.kind, m.page, m.color, m.text])).toEqual([
      ['redact', 1, '#DC2626', 'SSN'],
      ['redact', 2, '#DC2626', 'SSN'],
      ['redact', 3, '#DC2626', 'SSN'],
    ]);
    expect(tab().historyIndex).toBe(3);
    expect(view.query('[data-testid="redact-matches"]')).toBeNull();
    expect(view.query('[data-testid="redact-marks"]')?.textContent).toContain('#2 • Page 2 (SSN)');

    click(view.query('[data-testid="redact-apply"]'));
    const question = appStore.getState().dialog!;
    expect(question.confirmLabel).toBe('Apply & Save Permanently');
    expect(question.message).toContain('burn 3 redaction block(s) into "a.pdf"');
    expect(onApply).not.toHaveBeenCalled();
    await question.onConfirm!();
    expect(onApply).toHaveBeenCalledTimes(1);
    view.unmount();
  });

  it('drops its matches when another document becomes active', async () => {
    finder.found = [match(1)];
    const view = mount(<RedactionPanel onApplyRedactions={() => {}} />);
    run(() => appStore.getState().setActiveTool('redact'));
    click(view.query('[data-testid="redact-mode-search"]'));
    type(view.query('[data-testid="redact-query"]'), 'secret');
    await submit(view.query('form'));
    expect(view.query('[data-testid="redact-matches"]')).not.toBeNull();
    run(() => appStore.getState().openTab('/docs/b.pdf', 'b.pdf', new Uint8Array([2]), pdfInfo('/docs/b.pdf', 2)));
    expect(view.query('[data-testid="redact-matches"]')).toBeNull();
    view.unmount();
  });
});

describe('redaction dialogs', () => {
  it('Search & Redact marks the selected matches black, one undo step each', async () => {
    finder.found = [match(1), match(4), match(5)];
    run(() => appStore.getState().setActiveModal('searchRedact'));
    const view = mount(<SearchRedactDialog openId="searchRedact" {...handlers} />);
    type(view.query('[data-testid="search-redact-query"]'), 'code');
    await submit(view.query('form'));
    expect(view.query('[data-testid="search-redact-count"]')?.textContent).toBe('Selected: 3 of 3 match(es)');
    click(view.query('[data-testid="search-redact-mark"]'));
    expect(tab().annotations.map((m) => [m.page, m.color, m.text])).toEqual([
      [1, '#000000', undefined],
      [4, '#000000', undefined],
      [5, '#000000', undefined],
    ]);
    expect(tab().historyIndex).toBe(3);
    expect(appStore.getState().activeModal).toBeNull();
    view.unmount();
  });

  it('Redact Page(s) starts at the current page, covers each page named and refuses a range of none', () => {
    run(() => appStore.getState().setCurrentPage(4));
    const view = mount(<RedactPagesDialog openId="redactPages" {...handlers} />);
    expect((view.query('[data-testid="redact-pages-range"]') as HTMLInputElement).value).toBe('4');
    type(view.query('[data-testid="redact-pages-range"]'), '9');
    click(view.query('[data-testid="redact-pages-mark"]'));
    expect(appStore.getState().toast).toEqual({ message: 'Enter a valid page range (1..5).', type: 'error' });
    expect(tab().annotations).toEqual([]);
    type(view.query('[data-testid="redact-pages-range"]'), '2, 4-9');
    click(view.query('[data-testid="redact-pages-mark"]'));
    expect(tab().annotations.map(({ page, x, y, width, height }) => [page, x, y, width, height])).toEqual([
      [2, 0.02, 0.02, 0.96, 0.96],
      [4, 0.02, 0.02, 0.96, 0.96],
      [5, 0.02, 0.02, 0.96, 0.96],
    ]);
    view.unmount();
  });
});
