import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import noDocument from '../../../tests/e2e/support/ribbon-no-document.json';
import { RibbonHeader } from '../../src/header/RibbonHeader';
import type { RibbonHandlers } from '../../src/header/ribbonTabs';
import { appStore } from '../../src/state/store';
import type { RibbonTabId } from '../../src/state/types';
import { click, mount, resetAppStore, run } from '../support/mount';
import { pdfInfo } from '../support/records';

const state = () => appStore.getState();

function handlers(): RibbonHandlers & Record<string, ReturnType<typeof vi.fn>> {
  const names = [
    'onOpenPdf',
    'onNewBlankPdf',
    'onSaveDocument',
    'onSaveAsDocument',
    'onQuickRotate',
    'onQuickDeletePage',
    'onQuickInsertBlank',
    'onInsertFromFile',
    'onCompress',
    'onExportDocx',
    'onExportCsv',
    'onExportPptOutline',
    'onCheckUpdate',
  ];
  return Object.fromEntries(names.map((name) => [name, vi.fn()])) as never;
}

function header() {
  const props = handlers();
  const view = mount(<RibbonHeader {...props} />);
  const byId = (id: string) => view.query(`[data-testid="${id}"]`);
  const enabledIds = (root: ParentNode = view.container) =>
    [...root.querySelectorAll<HTMLButtonElement | HTMLInputElement | HTMLSelectElement>('button, input, select')]
      .filter((control) => !control.disabled && control.dataset.testid)
      .filter((control) => !control.closest('[role="menu"]') || root !== view.container)
      .map((control) => control.dataset.testid!);
  const openTab = (id: RibbonTabId) => click(byId(`ribbon-tab-${id}`));
  return { ...view, props, byId, enabledIds, openTab };
}

function openDocument(pages = 3, name = 'a.pdf') {
  run(() => state().openTab(`/docs/${name}`, name, new Uint8Array([1]), pdfInfo(`/docs/${name}`, pages)));
}

function pressOutside() {
  act(() => {
    document.body.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
  });
}

afterEach(async () => {
  resetAppStore();
  document.body.innerHTML = '';
  // These tests run without a pause of the event loop; one here lets the
  // test runner's own messages through on a slow machine.
  await new Promise((resolve) => setTimeout(resolve, 0));
});

describe('with no document open', () => {
  it('enables exactly the controls of the table on every tab, pinned tools included', () => {
    run(() => {
      for (const id of ['ocr', 'compress', 'encrypt']) state().toggleFavoriteTool(id);
    });
    const h = header();
    for (const [tab, ids] of Object.entries(noDocument.tabs)) {
      h.openTab(tab as RibbonTabId);
      expect(h.enabledIds().sort(), tab).toEqual([...noDocument.everyTab, ...ids].sort());
    }
    for (const [menuId, menu] of Object.entries(noDocument.menus)) {
      h.openTab(menu.tab as RibbonTabId);
      click(h.byId(menu.opener));
      expect(h.enabledIds(h.byId(`menu-${menuId}`)!), menuId).toEqual(menu.enabled);
      pressOutside();
    }
  });

  it('keeps the format tab and its controls that need no selection', () => {
    const h = header();
    run(() => state().setActiveTool('image'));
    expect(h.byId('ribbon-tab-format')!.textContent).toBe('Image Format');
    expect(h.enabledIds().filter((id) => id.startsWith('format-'))).toEqual(['format-add-image', 'format-done']);
    run(() => state().setActiveTool('text'));
    expect(h.byId('ribbon-tab-format')!.textContent).toBe('Text Format');
    expect(h.byId('format-new-text')!.getAttribute('disabled')).toBeNull();
  });
});

describe('buttons that depend on the document', () => {
  it('Delete needs a second page and asks the root for the current page', () => {
    const h = header();
    openDocument(1);
    h.openTab('page');
    expect((h.byId('page-delete') as HTMLButtonElement).disabled).toBe(true);
    run(() => state().closeTab(state().activeTabId!));
    openDocument(2, 'b.pdf');
    click(h.byId('page-delete'));
    expect(h.props.onQuickDeletePage).toHaveBeenCalledOnce();
  });

  it('Apply Redactions is on only while there are unsaved changes, however many marks were saved before', () => {
    const h = header();
    openDocument();
    h.openTab('erase');
    const apply = () => h.byId('erase-apply') as HTMLButtonElement;
    expect(apply().disabled).toBe(true);
    run(() => state().addAnnotation({ id: 'r', page: 1, kind: 'redact', x: 0, y: 0, width: 0.1, height: 0.1, color: '#000000' }));
    expect(apply().disabled).toBe(false);
    expect(apply().className).toContain('rz-rb-accent');
    click(apply());
    expect(h.props.onSaveDocument).toHaveBeenCalledOnce();
  });

  it('Type Text, Text Box, Text Field, Combo Box, List Box, Link and Edit switch to the format tab at once', () => {
    const h = header();
    openDocument();
    for (const [tab, id] of [
      ['home', 'home-type-text'],
      ['review', 'review-text-box'],
      ['forms', 'forms-text-field'],
      ['forms', 'forms-combo'],
      ['forms', 'forms-list'],
      ['page', 'page-link'],
      ['home', 'view-edit'],
    ] as const) {
      run(() => {
        state().setActiveTool('select');
        state().setRibbonTab(tab);
      });
      click(h.byId(id));
      expect(state().activeRibbonTab, id).toBe('format');
      expect(h.byId('format-text'), id).not.toBeNull();
    }
  });

  it('"Place Active Signature" switches to the image form of the format tab', () => {
    const h = header();
    openDocument();
    click(h.byId('home-sign'));
    click(h.byId('menu-sign-place'));
    expect(state().activeTool).toBe('signature');
    expect(h.byId('ribbon-tab-format')!.textContent).toBe('Image Format');
  });

  it('a Shapes swatch before Rectangle is lost, one after it stays; a Drawing swatch colours the pencil', () => {
    const h = header();
    openDocument();
    h.openTab('review');
    click(h.byId('review-shapes'));
    click(h.byId('menu-reviewShapes-swatches-2563EB'));
    expect(h.byId('menu-reviewShapes')).not.toBeNull();
    click(h.byId('menu-reviewShapes-rect'));
    expect(state().toolColor).toBe('#FF6B1A');
    click(h.byId('review-shapes'));
    click(h.byId('menu-reviewShapes-swatches-2563EB'));
    expect(state()).toMatchObject({ activeTool: 'rect', toolColor: '#2563EB' });
    click(h.byId('review-drawing'));
    click(h.byId('menu-reviewDraw-swatches-22C55E'));
    expect(state()).toMatchObject({ activeTool: 'ink', toolColor: '#22C55E' });
  });

  it('Zoom In at 2.9 gives 3, Zoom Out at 0.4 gives 0.35, a preset sets its value', () => {
    const h = header();
    openDocument();
    for (const [item, from, to] of [
      ['in', 2.9, 3],
      ['out', 0.4, 0.35],
      ['125', 1, 1.25],
    ] as const) {
      run(() => state().setZoom(from));
      click(h.byId('view-zoom'));
      click(h.byId(`menu-zoom-${item}`));
      expect(state().getActiveTab()!.zoom, item).toBe(to);
      expect(h.byId('menu-zoom')).toBeNull();
    }
  });

  it('rotation and insertion items call the root with their arguments', () => {
    const h = header();
    openDocument();
    click(h.byId('home-rotate'));
    click(h.byId('menu-rotate-left'));
    h.openTab('page');
    click(h.byId('page-rotate'));
    click(h.byId('menu-pageRotate-180'));
    click(h.byId('page-insert'));
    click(h.byId('menu-pageInsert-file'));
    expect((h.props.onQuickRotate as ReturnType<typeof vi.fn>).mock.calls).toEqual([[-90], [180]]);
    expect(h.props.onInsertFromFile).toHaveBeenCalledOnce();
  });

  it('buttons of commands not wired yet are there and do nothing', () => {
    const h = header();
    openDocument();
    h.openTab('convert');
    for (const id of ['convert-to-rich-text', 'convert-to-plain-text', 'convert-extract-images', 'convert-images-to-pdf']) {
      expect(() => click(h.byId(id))).not.toThrow();
    }
    expect(() => click(h.byId('title-print'))).not.toThrow();
  });
});

describe('drop-downs', () => {
  it('close on a press outside the header, on a tab change and on a tool; a plain button leaves them open', () => {
    const h = header();
    openDocument();
    h.openTab('review');
    click(h.byId('review-stamp'));
    click(h.byId('review-compare'));
    expect(h.byId('menu-reviewStamp')).not.toBeNull();
    expect(state().activeModal).toBe('compare');
    pressOutside();
    expect(h.byId('menu-reviewStamp')).toBeNull();

    click(h.byId('review-stamp'));
    click(h.byId('review-highlight'));
    expect(h.byId('menu-reviewStamp')).toBeNull();
    click(h.byId('review-stamp'));
    h.openTab('home');
    expect(h.byId('menu-reviewStamp')).toBeNull();
    click(h.byId('ribbon-tab-file'));
    click(h.byId('ribbon-tab-file'));
    expect(h.byId('menu-fileMenu')).toBeNull();
  });

  it('the stamp in use is drawn in the accent colour; choosing one sets it and the stamp tool', () => {
    const h = header();
    openDocument();
    h.openTab('review');
    click(h.byId('review-stamp'));
    expect(h.byId('menu-reviewStamp-approved')!.className).toContain('rz-menu-item-accent');
    click(h.byId('menu-reviewStamp-draft'));
    expect(state()).toMatchObject({ activeStamp: 'DRAFT', activeTool: 'stamp' });
  });
});

describe('favourite tools', () => {
  it('show in the table order in both groups and the pin menu stays open while ticking', () => {
    const h = header();
    openDocument();
    click(h.byId('home-add-tools'));
    expect(h.byId('menu-favorites')!.textContent).toContain('Pin to Home Ribbon');
    click(h.byId('menu-favorites-ocr'));
    click(h.byId('menu-favorites-compress'));
    expect(h.byId('menu-favorites')).not.toBeNull();
    const pinned = () =>
      [...h.container.querySelectorAll('[data-testid$="-favorites"] [data-testid*="-fav-"]')].map((b) => b.textContent);
    expect(pinned()).toEqual(['Compress', 'OCR Scan']);
    click(h.byId('home-fav-compress'));
    expect(h.props.onCompress).toHaveBeenCalledOnce();
    h.openTab('customize');
    expect(pinned()).toEqual(['Compress', 'OCR Scan']);
    click(h.byId('customize-fav-ocr'));
    expect(state().activeModal).toBe('ocr');
  });
});

describe('tooltips', () => {
  it('the Help tab says where the guide opens and where updates come from', () => {
    const h = header();
    h.openTab('help');
    for (const [id, tooltip] of [
      ['help-user-guide', 'Buka User Guide di browser (https://rovozirov.app/user-guide)'],
      ['help-updates', 'Periksa pembaruan versi terbaru dari server VPS'],
      ['help-tour', 'Product Tour'],
    ]) {
      expect(h.byId(id)!.getAttribute('title'), id).toBe(tooltip);
    }
  });
});
