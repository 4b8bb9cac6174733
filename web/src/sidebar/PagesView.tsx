// The sidebar's Pages view: a thumbnail per page, page drag, and the page menu.
import {
  ChevronRight,
  ClipboardPaste,
  Copy,
  CopyPlus,
  Crop,
  FilePlus2,
  FileUp,
  GripVertical,
  Printer,
  RotateCw,
  ScanText,
  ShieldAlert,
  Trash2,
} from 'lucide-react';
import { memo, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { MouseEvent as ReactMouseEvent, ReactNode } from 'react';
import { appStore, useAppStore } from '../state/store';
import type { CopiedPage, DropOption } from './pageDrag';
import { orderWithCopyAfter, pasteAction, sidebarDragLabel } from './pageDrag';
import type { SidebarPageHandlers } from './sidebarTypes';
import { usePageDrag } from './usePageDrag';

type ThumbSize = 'sm' | 'md' | 'lg';
const THUMB_SIZES: { id: ThumbSize; label: string }[] = [
  { id: 'sm', label: 'Small' },
  { id: 'md', label: 'Medium' },
  { id: 'lg', label: 'Large' },
];
const PAGE_SIZES = ['A4 (210 × 297 mm)', 'Letter (8.5 × 11 in)', 'Legal (8.5 × 14 in)'];
/** The menu's top stays this far above the window's bottom edge. */
const MENU_ROOM = 380;
/** Room kept between a menu taller than that and the window's bottom edge. */
const MENU_MARGIN = 8;

/** Entries added to a long list per frame once the document is on screen. */
export const PAGES_LISTED_PER_FRAME = 100;

type EntryLook = 'replace' | 'dragged' | 'target' | 'current' | 'plain';

interface EntryActions {
  press(page: number, e: ReactMouseEvent): void;
  menu(page: number, x: number, y: number): void;
}

interface PageEntryProps {
  tabId: string;
  fileName: string;
  page: number;
  look: EntryLook;
  thumbnail: string | undefined;
  hint: 'before' | 'after' | 'replace' | null;
  many: boolean;
  actions: EntryActions;
}

// An entry renders again only when what it shows changes, so a drag, a page
// change or a new thumbnail in a long document touches a few entries, not all.
const PageEntry = memo(function PageEntry({ tabId, fileName, page, look, thumbnail, hint, many, actions }: PageEntryProps) {
  return (
    <div className="rz-page-entry" data-testid={`page-entry-${page}`}>
      {hint === 'before' && <div className="rz-drop-bar" />}
      <div
        className={`rz-page-box rz-look-${look}${many ? ' rz-grab' : ''}`}
        data-thumb-tab-id={tabId}
        data-thumb-tab-name={fileName}
        data-thumb-page={page}
        onMouseDown={(e) => actions.press(page, e)}
        onContextMenu={(e) => {
          e.preventDefault();
          actions.menu(page, e.clientX, e.clientY);
        }}
      >
        {thumbnail ? <img src={thumbnail} alt="" draggable={false} /> : <span className="rz-page-placeholder">Page {page}</span>}
        {hint === 'replace' && <span className="rz-replace-badge">Replace Page {page}</span>}
      </div>
      {hint === 'after' && <div className="rz-drop-bar" />}
      <div className="rz-page-number">
        {many && <GripVertical size={11} />}
        {page}
      </div>
    </div>
  );
});

/** Entries rendered by one `EntryRun`: a page change re-renders the runs of the two pages, not every entry. */
const ENTRIES_PER_RUN = 32;

/** The pages with a look of their own, each given to a run only when it holds it (0: none). */
interface RunMarks {
  current: number;
  dragged: number;
  target: number;
  hint: { page: number; position: 'before' | 'after' | 'replace' } | null;
}

interface EntryRunProps extends RunMarks {
  first: number;
  last: number;
  tabId: string;
  fileName: string;
  many: boolean;
  actions: EntryActions;
  thumbnails: Readonly<Record<number, string>>;
}

function lookOf(page: number, marks: RunMarks): EntryLook {
  if (marks.hint?.page === page && marks.hint.position === 'replace') return 'replace';
  if (marks.dragged === page) return 'dragged';
  if (marks.target === page) return 'target';
  return page === marks.current ? 'current' : 'plain';
}

// A new set of thumbnails renders again only the runs whose pictures changed.
function sameRun(a: EntryRunProps, b: EntryRunProps): boolean {
  for (const key of Object.keys(a) as (keyof EntryRunProps)[]) {
    if (key !== 'thumbnails' && a[key] !== b[key]) return false;
  }
  if (a.thumbnails === b.thumbnails) return true;
  for (let page = a.first; page <= a.last; page++) if (a.thumbnails[page] !== b.thumbnails[page]) return false;
  return true;
}

const EntryRun = memo(function EntryRun(props: EntryRunProps) {
  const { first, last, tabId, fileName, many, actions, thumbnails, hint } = props;
  const entries = [];
  for (let page = first; page <= last; page++) {
    entries.push(
      <PageEntry
        key={page}
        tabId={tabId}
        fileName={fileName}
        page={page}
        look={lookOf(page, props)}
        thumbnail={thumbnails[page]}
        hint={hint?.page === page ? hint.position : null}
        many={many}
        actions={actions}
      />,
    );
  }
  return entries;
}, sameRun);

interface MenuState {
  page: number;
  x: number;
  y: number;
}

export interface PagesViewProps extends SidebarPageHandlers {
  tabId: string;
  fileName: string;
  numPages: number;
  currentPage: number;
  thumbnails: Readonly<Record<number, string>>;
  /** How many pages to list from the first; all when absent. */
  listed?: number;
}

export function PagesView(props: PagesViewProps) {
  const { tabId, fileName, numPages, currentPage, thumbnails, listed } = props;
  const handlersRef = useRef(props);
  handlersRef.current = props;
  const [size, setSize] = useState<ThumbSize>('md');
  const [copied, setCopied] = useState<CopiedPage | null>(null);
  const [menu, setMenu] = useState<MenuState | null>(null);
  const [submenu, setSubmenu] = useState<'pageSize' | 'thumbSize' | null>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  const hint = useAppStore((s) => (s.hoveredDropInsert?.tabId === tabId ? s.hoveredDropInsert : null));
  const copiedOpen = useAppStore((s) => copied !== null && s.tabs.some((t) => t.id === copied.tabId));
  const store = () => appStore.getState();

  const { rootRef, drag, onPress } = usePageDrag({
    tabId,
    pageCount: numPages,
    ownPadX: 40,
    onClick: (page) => store().setCurrentPage(page),
    onDropOwn: (order, target) => handlersRef.current.onReorderPages(order, target),
    onDropOther: (page, target, option: DropOption | null) => handlersRef.current.onTransferPage(tabId, page, target, option),
  });

  useEffect(() => {
    if (!menu) return undefined;
    const onPressAnywhere = (e: MouseEvent) => {
      if (!menuRef.current?.contains(e.target as Node)) setMenu(null);
    };
    const onScroll = () => setMenu(null);
    window.addEventListener('mousedown', onPressAnywhere, true);
    window.addEventListener('scroll', onScroll, true);
    window.addEventListener('wheel', onScroll, true);
    return () => {
      window.removeEventListener('mousedown', onPressAnywhere, true);
      window.removeEventListener('scroll', onScroll, true);
      window.removeEventListener('wheel', onScroll, true);
    };
  }, [menu]);

  // The menu's own height decides at last (fonts differ from the room the
  // rule above assumes), so its bottom never reaches the window's edge.
  useLayoutEffect(() => {
    const height = menuRef.current?.offsetHeight ?? 0;
    if (!menu || menu.y + height <= window.innerHeight - MENU_MARGIN) return;
    const y = Math.max(0, window.innerHeight - MENU_MARGIN - height);
    if (y !== menu.y) setMenu({ ...menu, y });
  }, [menu]);

  const openMenu = (page: number, x: number, y: number) => {
    store().setCurrentPage(page);
    setSubmenu(null);
    setMenu({ page, x, y: Math.min(y, Math.max(12, window.innerHeight - MENU_ROOM)) });
  };

  const command = (act: (page: number) => void) => () => {
    const page = menu?.page;
    setMenu(null);
    if (page !== undefined) act(page);
  };

  const paste = (page: number) => {
    const state = store();
    const action = pasteAction(copied, { id: tabId, numPages }, state.tabs, page);
    if (!action) return;
    if (action.kind === 'reorder') handlersRef.current.onReorderPages(action.order, action.focus);
    else handlersRef.current.onTransferPage(action.sourceTabId, action.page, tabId, action.option);
  };

  const latestActions = useRef<EntryActions>({ press: onPress, menu: openMenu });
  latestActions.current = { press: onPress, menu: openMenu };
  const actions = useMemo<EntryActions>(
    () => ({
      press: (page, e) => latestActions.current.press(page, e),
      menu: (page, x, y) => latestActions.current.menu(page, x, y),
    }),
    [],
  );

  // A long list fills in over a few frames, so the page the viewer has just
  // shown stays responsive while the entries below it are made.
  const [growth, setGrowth] = useState({ tabId, count: PAGES_LISTED_PER_FRAME });
  const grown = growth.tabId === tabId ? growth.count : PAGES_LISTED_PER_FRAME;
  const limit = listed ?? numPages;
  const shownCount = listed ?? Math.min(numPages, grown);
  useEffect(() => {
    if (shownCount >= limit) return undefined;
    const frame = requestAnimationFrame(() => setGrowth({ tabId, count: shownCount + PAGES_LISTED_PER_FRAME }));
    return () => cancelAnimationFrame(frame);
  }, [tabId, shownCount, limit]);

  const label = drag ? sidebarDragLabel(drag) : null;
  const many = numPages > 1;

  return (
    <div ref={rootRef} className={`rz-thumbs rz-thumbs-${size}`} data-testid="pages-view">
      {many && <div className="rz-thumbs-hint">Drag &amp; drop pages to reorder</div>}
      {runStarts(Math.min(numPages, shownCount)).map(([first, last]) => {
        const holds = (page: number | null | undefined) => (page != null && page >= first && page <= last ? page : 0);
        const dragged = holds(drag?.dragged);
        const target = drag && drag.ownTarget !== drag.dragged ? holds(drag.ownTarget) : 0;
        return (
          <EntryRun
            key={first}
            first={first}
            last={last}
            tabId={tabId}
            fileName={fileName}
            many={many}
            actions={actions}
            thumbnails={thumbnails}
            current={holds(currentPage)}
            dragged={dragged}
            target={target}
            hint={hint && holds(hint.page) ? hint : null}
          />
        );
      })}
      {drag && label && (
        <div
          className={`rz-drag-label rz-tone-${label.tone}`}
          style={{ left: drag.pointer.x + 14, top: drag.pointer.y + 14 }}
          data-testid="drag-label"
        >
          {label.text}
        </div>
      )}
      {menu && (
        <div ref={menuRef} className="rz-page-menu" style={{ left: menu.x, top: menu.y }} data-testid="page-menu" role="menu">
          <MenuItem icon={<Copy size={13} />} label="Copy" onClick={command((page) => {
            setCopied({ tabId, page });
            store().showToast(`Page ${page} copied.`, 'info');
          })} />
          <MenuItem icon={<ClipboardPaste size={13} />} label="Paste" disabled={!copiedOpen} onClick={command(paste)} />
          <hr />
          <MenuItem icon={<FilePlus2 size={13} />} label="Insert Blank Page" onClick={command((page) => handlersRef.current.onInsertBlankAt(page))} />
          <MenuItem
            icon={<CopyPlus size={13} />}
            label="Duplicate"
            onClick={command((page) => handlersRef.current.onReorderPages(orderWithCopyAfter(numPages, page, page), page + 1))}
          />
          <MenuItem
            icon={null}
            label="Set Page Size"
            more
            onHover={() => setSubmenu('pageSize')}
            onClick={() => setSubmenu((s) => (s === 'pageSize' ? null : 'pageSize'))}
          >
            {submenu === 'pageSize' && (
              <div className="rz-page-submenu">
                {PAGE_SIZES.map((text) => (
                  <MenuItem key={text} icon={null} label={text} onClick={command(() => {
                    store().setActiveModal('crop');
                    store().showToast(`Use Crop/Margins to adjust page size to ${text}.`, 'info');
                  })} />
                ))}
              </div>
            )}
          </MenuItem>
          <hr />
          <MenuItem icon={<Printer size={13} />} label="Print Pages..." onClick={command(() => handlersRef.current.onPrintDocument())} />
          <hr />
          <MenuItem icon={<Crop size={13} />} label="Crop Pages..." onClick={command(() => store().setActiveModal('crop'))} />
          <MenuItem
            icon={<Trash2 size={13} />}
            label="Delete Pages..."
            danger
            disabled={numPages <= 1}
            onClick={command((page) => handlersRef.current.onDeletePageAt(page))}
          />
          <MenuItem icon={<FileUp size={13} />} label="Extract Pages..." onClick={command(() => store().setActiveModal('split'))} />
          <MenuItem icon={<ScanText size={13} />} label="OCR Pages..." onClick={command(() => store().setActiveModal('ocr'))} />
          <MenuItem icon={<RotateCw size={13} />} label="Rotate Pages..." onClick={command((page) => handlersRef.current.onRotatePageAt(page, 90))} />
          <hr />
          <MenuItem
            icon={<ShieldAlert size={13} color="#ef4444" />}
            label="Redact Page(s)"
            onClick={command((page) => {
              store().setActiveTool('redact');
              store().setRibbonTab('protect');
              store().showToast(`Redact mode active on page ${page} — drag over the area to redact.`, 'info');
            })}
          />
          <MenuItem icon={null} label="Redact Page Range..." onClick={command(() => store().setActiveModal('redactPages'))} />
          <hr />
          <MenuItem
            icon={null}
            label="Thumbnails"
            more
            onHover={() => setSubmenu('thumbSize')}
            onClick={() => setSubmenu((s) => (s === 'thumbSize' ? null : 'thumbSize'))}
          >
            {submenu === 'thumbSize' && (
              <div className="rz-page-submenu rz-submenu-bottom">
                {THUMB_SIZES.map(({ id, label: text }) => (
                  <MenuItem key={id} icon={null} label={text} accent={size === id} onClick={command(() => setSize(id))} />
                ))}
              </div>
            )}
          </MenuItem>
        </div>
      )}
    </div>
  );
}

/** The first and last page of each run of entries for `count` pages. */
function runStarts(count: number): [number, number][] {
  const runs: [number, number][] = [];
  for (let first = 1; first <= count; first += ENTRIES_PER_RUN) runs.push([first, Math.min(count, first + ENTRIES_PER_RUN - 1)]);
  return runs;
}

interface MenuItemProps {
  icon: ReactNode;
  label: string;
  onClick: () => void;
  onHover?: () => void;
  disabled?: boolean;
  danger?: boolean;
  accent?: boolean;
  more?: boolean;
  children?: ReactNode;
}

function MenuItem({ icon, label, onClick, onHover, disabled, danger, accent, more, children }: MenuItemProps) {
  return (
    <div className="rz-menu-slot" onMouseEnter={onHover}>
      <button
        type="button"
        role="menuitem"
        className={`rz-page-menu-item${danger ? ' rz-danger' : ''}${accent ? ' rz-accent' : ''}`}
        disabled={disabled}
        onClick={(e) => {
          e.stopPropagation();
          onClick();
        }}
      >
        <span className="rz-menu-icon">{icon}</span>
        <span className="rz-menu-text">{label}</span>
        {more && <ChevronRight size={12} />}
      </button>
      {children}
    </div>
  );
}
