import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { LeftSidebar, PAGES_LISTED_BEFORE_SHOWN } from '../../src/sidebar/LeftSidebar';
import { PAGES_LISTED_PER_FRAME } from '../../src/sidebar/PagesView';
import { appStore } from '../../src/state/store';
import { pdfInfo } from '../support/records';
import { click, mount, resetAppStore, run } from '../support/mount';

// Each document's text: its one byte is its name's first letter.
vi.mock('../../src/text/pageText', () => ({
  readPageTexts: async (bytes: Uint8Array) => [{ pageNumber: 2, text: `Budget of ${String.fromCharCode(bytes[0])}` }],
}));

afterEach(() => {
  resetAppStore();
  document.body.innerHTML = '';
});

function handlers() {
  return {
    onReorderPages: vi.fn(),
    onTransferPage: vi.fn(),
    onInsertBlankAt: vi.fn(),
    onDeletePageAt: vi.fn(),
    onRotatePageAt: vi.fn(),
    onPrintDocument: vi.fn(),
  };
}

function open(name: string, pages: number, withInfo = true) {
  run(() => {
    appStore.getState().openTab(`/docs/${name}`, name, new Uint8Array([name.charCodeAt(0)]), withInfo ? pdfInfo(`/docs/${name}`, pages) : null);
    appStore.getState().setNumPages(appStore.getState().activeTabId!, pages);
  });
  return appStore.getState().activeTabId!;
}

function contextMenu(target: Element | null) {
  act(() => {
    target!.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: 50, clientY: 60 }));
  });
}

const menuItem = (label: string) =>
  [...document.querySelectorAll('[role="menuitem"]')].find((b) => b.textContent === label) as HTMLButtonElement;

describe('left sidebar', () => {
  it('toggles the panel with the rail button of the mode shown, and counts the marks on its badge', () => {
    const view = mount(<LeftSidebar thumbnails={{}} outline={[]} {...handlers()} />);
    expect(view.query('[data-testid="sidebar-panel-thumbnails"]')?.textContent).toContain('Open a PDF document to view thumbnails.');
    click(view.query('[title="Pages"]'));
    expect(appStore.getState().sidebarMode).toBe('none');
    click(view.query('[title="Pages"]'));
    expect(appStore.getState().sidebarMode).toBe('thumbnails');
    open('a.pdf', 2);
    run(() => appStore.getState().addAnnotation({ id: 'n1', page: 1, kind: 'note', x: 0, y: 0, width: 0.1, height: 0.1, color: '#ff0' }));
    expect(view.query('[title="Tags & Annotations"]')?.textContent).toBe('1');
    view.unmount();
  });

  it('reads the security state, with version 1.5 when the document has no information', () => {
    open('a.pdf', 3, false);
    run(() => appStore.getState().setSidebarMode('security'));
    const view = mount(<LeftSidebar thumbnails={{}} outline={[]} {...handlers()} />);
    expect(view.query('[data-testid="security-status"]')?.textContent).toBe('Unprotected PDFVersion: PDF 1.5 • 3 page(s)');
    view.unmount();
  });

  it('goes to a bookmark\'s page, and leaves one without a page inert and unlabelled', () => {
    open('a.pdf', 3);
    run(() => appStore.getState().setSidebarMode('bookmarks'));
    const outline = [
      { title: 'Chapter One', pageNumber: 1 },
      { title: 'Lost', pageNumber: null },
      { title: 'Chapter Three', pageNumber: 3 },
    ];
    const view = mount(<LeftSidebar thumbnails={{}} outline={outline} {...handlers()} />);
    const rows = [...view.container.querySelectorAll('[data-testid="bookmark-row"]')];
    expect(rows.map((r) => r.textContent)).toEqual(['Chapter Onep.1', 'Lost', 'Chapter Threep.3']);
    click(rows[2]);
    expect(appStore.getState().getActiveTab()!.currentPage).toBe(3);
    click(rows[1]);
    expect(appStore.getState().getActiveTab()!.currentPage).toBe(3);
    view.unmount();
  });

  it('deletes a mark from the list as an undoable change', () => {
    open('a.pdf', 2);
    run(() => appStore.getState().addAnnotation({ id: 'n1', page: 2, kind: 'highlight', x: 0, y: 0, width: 0.1, height: 0.1, color: '#ff0', text: 'hello' }));
    run(() => appStore.getState().setSidebarMode('annotations'));
    const view = mount(<LeftSidebar thumbnails={{}} outline={[]} {...handlers()} />);
    expect(view.query('[data-testid="mark-row"]')?.textContent).toBe('Highlight p.2hello');
    click(view.query('[data-testid="mark-delete"]'));
    expect(appStore.getState().getActiveTab()!.annotations).toEqual([]);
    expect(appStore.getState().getActiveTab()!.isDirty).toBe(true);
    run(() => appStore.getState().undo());
    expect(view.query('[data-testid="mark-row"]')).not.toBeNull();
    view.unmount();
  });

  it('shows pictures for the pages that have one and the page number for the rest', () => {
    open('a.pdf', 3);
    const view = mount(<LeftSidebar thumbnails={{ 1: 'data:image/jpeg;base64,AA==' }} outline={[]} {...handlers()} />);
    expect(view.query('[data-thumb-page="1"] img')?.getAttribute('src')).toBe('data:image/jpeg;base64,AA==');
    expect(view.query('[data-thumb-page="3"]')?.textContent).toBe('Page 3');
    view.unmount();
  });

  it('moves the current look and shows new pictures in a long document, wherever the pages are in the list', async () => {
    const tab = open('long.pdf', 100);
    const picture = 'data:image/jpeg;base64,AA==';
    const view = mount(<LeftSidebar thumbnails={{ 1: picture }} outline={[]} shownTabId={tab} {...handlers()} />);
    const current = () => [...view.container.querySelectorAll('.rz-look-current')].map((box) => Number((box as HTMLElement).dataset.thumbPage));
    const pictured = () => [...view.container.querySelectorAll('[data-thumb-page] img')].map((img) => Number((img.parentElement as HTMLElement).dataset.thumbPage));
    expect(current()).toEqual([1]);
    for (const page of [70, 5, 100, 99]) {
      run(() => appStore.getState().setCurrentPage(page));
      expect(current()).toEqual([page]);
    }
    // A newer set of pictures replaces the old one, in the runs it changes only.
    view.show(<LeftSidebar thumbnails={{ 1: picture, 40: picture, 100: picture }} outline={[]} shownTabId={tab} {...handlers()} />);
    expect(pictured()).toEqual([1, 40, 100]);
    view.show(<LeftSidebar thumbnails={{ 40: picture }} outline={[]} shownTabId={tab} {...handlers()} />);
    expect(pictured()).toEqual([40]);
    expect(current()).toEqual([99]);
    view.unmount();
  });

  it('lists a long document\'s first pages only until the viewer has it on screen, then fills the list over a few frames', async () => {
    const first = open('long.pdf', 300);
    const second = open('other.pdf', 300);
    const entries = async (shownTabId?: string | null) => {
      const view = mount(<LeftSidebar thumbnails={{}} outline={[]} shownTabId={shownTabId} {...handlers()} />);
      const count = () => view.container.querySelectorAll('[data-thumb-page]').length;
      const atOnce = count();
      for (let frame = 0; frame < 10; frame++) {
        await act(() => new Promise<void>((resolve) => requestAnimationFrame(() => resolve())));
      }
      const settled = count();
      view.unmount();
      return [atOnce, settled];
    };
    expect([await entries(null), await entries(first), await entries(second), await entries(undefined)]).toEqual([
      [PAGES_LISTED_BEFORE_SHOWN, PAGES_LISTED_BEFORE_SHOWN],
      [PAGES_LISTED_BEFORE_SHOWN, PAGES_LISTED_BEFORE_SHOWN],
      [PAGES_LISTED_PER_FRAME, 300],
      [PAGES_LISTED_PER_FRAME, 300],
    ]);
  });
});

describe('another document\'s panels', () => {
  it('shows no thumbnail, bookmark or search hit of another tab, and each again when its tab is back', async () => {
    const first = open('a.pdf', 3);
    const second = open('b.pdf', 3);
    const outline = [{ title: 'Chapter of a', pageNumber: 2 }];
    const view = mount(
      <LeftSidebar thumbnails={{ 1: 'data:image/jpeg;base64,AA==' }} thumbnailsOf={first} outline={outline} outlineOf={first} {...handlers()} />,
    );
    const rowsIn = (mode: 'thumbnails' | 'bookmarks' | 'search', selector: string) => {
      run(() => appStore.getState().setSidebarMode(mode));
      return [...view.container.querySelectorAll(selector)].map((row) => row.textContent);
    };
    const seen = () => ({
      pictures: rowsIn('thumbnails', '[data-thumb-page] img').length,
      bookmarks: rowsIn('bookmarks', '[data-testid="bookmark-row"]').length,
      hits: rowsIn('search', '[data-testid="search-hit"]'),
    });
    expect(seen()).toEqual({ pictures: 0, bookmarks: 0, hits: [] });

    // A search in the second document lists its own hit.
    run(() => appStore.getState().setSidebarMode('search'));
    const input = view.query('[data-testid="sidebar-search-input"]') as HTMLInputElement;
    act(() => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, 'budget');
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await act(async () => {
      view.query('form')!.dispatchEvent(new Event('submit', { bubbles: true, cancelable: true }));
    });
    expect(view.query('[data-testid="search-hit"]')?.textContent).toBe('Page 2Budget of b');

    run(() => appStore.getState().setActiveTab(first));
    expect(seen()).toEqual({ pictures: 1, bookmarks: 1, hits: [] });
    run(() => appStore.getState().setActiveTab(second));
    expect(seen()).toEqual({ pictures: 0, bookmarks: 0, hits: ['Page 2Budget of b'] });
    view.unmount();
  });
});

describe('page drag', () => {
  const mouse = (target: EventTarget, type: string, x: number, y: number, ctrlKey = false) =>
    act(() => {
      target.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, button: 0, clientX: x, clientY: y, ctrlKey }));
    });
  const key = (type: 'keydown' | 'keyup', ctrlKey: boolean) =>
    act(() => {
      window.dispatchEvent(new KeyboardEvent(type, { key: 'Control', ctrlKey, bubbles: true }));
    });

  // jsdom has no CSS namespace; the tab ids here need no escaping.
  if (typeof CSS === 'undefined') vi.stubGlobal('CSS', { escape: (text: string) => text });

  // Every entry's box is empty here: the pointer at (0, 6) is over page 1's widened box.
  it.each([
    ['Ctrl held at the drop copies', false, [2, 1, 2, 3]],
    ['Ctrl let go before the drop moves, though its keyup still says Ctrl', true, [2, 1, 3]],
  ])('%s', (_, letGo, order) => {
    const h = handlers();
    open('a.pdf', 3);
    const view = mount(<LeftSidebar thumbnails={{}} outline={[]} {...h} />);
    mouse(view.query('[data-thumb-page="2"]')!, 'mousedown', 0, 0);
    mouse(window, 'mousemove', 0, 6);
    key('keydown', true);
    expect(view.query('[data-testid="drag-label"]')?.textContent).toBe('+ Duplicate Page 2 → Position 1');
    if (letGo) {
      key('keyup', true);
      expect(view.query('[data-testid="drag-label"]')?.textContent).toBe('Moving Page 2 → Position 1');
    }
    mouse(window, 'mouseup', 0, 6, !letGo);
    expect(h.onReorderPages).toHaveBeenCalledWith(order, 1);
    view.unmount();
  });
});

describe('page menu', () => {
  it('disables "Delete Pages..." in a one-page document and duplicates a page after itself', () => {
    const h = handlers();
    open('one.pdf', 1);
    const view = mount(<LeftSidebar thumbnails={{}} outline={[]} {...h} />);
    contextMenu(view.query('[data-thumb-page="1"]'));
    expect(menuItem('Delete Pages...').disabled).toBe(true);
    click(menuItem('Duplicate'));
    expect(h.onReorderPages).toHaveBeenCalledWith([1, 1], 2);
    expect(view.query('[data-testid="page-menu"]')).toBeNull();
    view.unmount();
  });

  it('pastes within the document as a duplicate, into another from the copied page\'s own document, and not once that is closed', () => {
    const h = handlers();
    const a = open('a.pdf', 3);
    const view = mount(<LeftSidebar thumbnails={{}} outline={[]} {...h} />);
    contextMenu(view.query('[data-thumb-page="2"]'));
    click(menuItem('Copy'));
    expect(appStore.getState().toast?.message).toBe('Page 2 copied.');
    contextMenu(view.query('[data-thumb-page="3"]'));
    click(menuItem('Paste'));
    expect(h.onReorderPages).toHaveBeenCalledWith([1, 2, 3, 2], 4);

    const b = open('b.pdf', 2);
    contextMenu(view.query('[data-thumb-page="1"]'));
    click(menuItem('Paste'));
    expect(h.onTransferPage).toHaveBeenCalledWith(a, 2, b, { mode: 'insert', page: 2, copyOnly: true });

    run(() => appStore.getState().closeTab(a));
    contextMenu(view.query('[data-thumb-page="1"]'));
    expect(menuItem('Paste').disabled).toBe(true);
    view.unmount();
  });

  it('closes on a press outside it and keeps the menu top 380 px above the bottom', () => {
    open('a.pdf', 2);
    const view = mount(<LeftSidebar thumbnails={{}} outline={[]} {...handlers()} />);
    act(() => {
      view.query('[data-thumb-page="2"]')!.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, clientX: 10, clientY: window.innerHeight - 20 }));
    });
    expect(view.query('[data-testid="page-menu"]')!.style.top).toBe(`${Math.max(12, window.innerHeight - 380)}px`);
    expect(appStore.getState().getActiveTab()!.currentPage).toBe(2);
    act(() => {
      document.body.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    });
    expect(view.query('[data-testid="page-menu"]')).toBeNull();
    view.unmount();
  });
});
