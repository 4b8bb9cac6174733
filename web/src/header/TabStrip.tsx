import { Columns2, FileText, Plus, X } from 'lucide-react';
import { useLayoutEffect, useRef } from 'react';
import { useAppStoreRecords } from '../state/hooks';
import { useAppStore } from '../state/store';

export interface TabStripProps {
  onOpenPdf: () => void;
  onRequestCloseTab: (tabId: string) => void;
}

interface Chip {
  id: string;
  fileName: string;
  isDirty: boolean;
}

const chipsOf = (state: { tabs: Chip[] }): Chip[] =>
  state.tabs.map((tab) => ({ id: tab.id, fileName: tab.fileName, isDirty: tab.isDirty }));

/** The strip's scroll position that shows the whole chip, moving as little as possible. */
export function revealChip(scroller: HTMLElement, chip: HTMLElement): void {
  const view = scroller.getBoundingClientRect();
  const box = chip.getBoundingClientRect();
  // Whole pixels, rounded outwards: the scroll position is a whole number.
  if (box.left < view.left) scroller.scrollLeft -= Math.ceil(view.left - box.left);
  else if (box.right > view.right) scroller.scrollLeft += Math.ceil(Math.min(box.right - view.right, box.left - view.left));
}

/** One chip per open document, the open button, and the side-by-side switch. */
export function TabStrip({ onOpenPdf, onRequestCloseTab }: TabStripProps) {
  const chips = useAppStoreRecords(chipsOf);
  const activeTabId = useAppStore((s) => s.activeTabId);
  const splitTabId = useAppStore((s) => s.splitTabId);
  const hoveredDropTabId = useAppStore((s) => s.hoveredDropTabId);
  const setActiveTab = useAppStore((s) => s.setActiveTab);
  const setSplitTabId = useAppStore((s) => s.setSplitTabId);
  const scrollerRef = useRef<HTMLDivElement>(null);

  // The active document's chip is always in view, also when it was opened or
  // chosen elsewhere while the strip was scrolled away from it.
  useLayoutEffect(() => {
    const scroller = scrollerRef.current;
    const chip = [...(scroller?.querySelectorAll<HTMLElement>('[data-tab-id]') ?? [])].find((c) => c.dataset.tabId === activeTabId);
    if (scroller && chip) revealChip(scroller, chip);
  }, [activeTabId, chips.length]);

  const toggleSplit = () => {
    if (splitTabId !== null) setSplitTabId(null);
    else setSplitTabId(chips.find((chip) => chip.id !== activeTabId)?.id ?? null);
  };

  return (
    <div className="rz-tabstrip" data-testid="tab-strip">
      <div className="rz-tabstrip-scroll" ref={scrollerRef}>
        {chips.map((chip) => {
          const isDrop = hoveredDropTabId === chip.id && chip.id !== activeTabId;
          const look = isDrop ? 'drop' : chip.id === activeTabId ? 'active' : chip.id === splitTabId ? 'split' : 'plain';
          return (
            <div
              key={chip.id}
              className={`rz-tab-chip rz-tab-chip-${look} rz-keep-dark`}
              data-tab-id={chip.id}
              data-tab-name={chip.fileName}
              data-look={look}
              role="tab"
              aria-selected={chip.id === activeTabId}
              title={chip.fileName}
              onClick={() => setActiveTab(chip.id)}
            >
              <FileText size={14} className="rz-accent-text rz-tab-chip-icon" />
              <span className="rz-tab-chip-name">{chip.fileName}</span>
              {isDrop ? (
                <span className="rz-tab-badge rz-tab-badge-drop">Drop</span>
              ) : (
                chip.id === splitTabId && <span className="rz-tab-badge rz-tab-badge-split">Right</span>
              )}
              {chip.isDirty && <span className="rz-tab-dirty" title="Unsaved annotations" data-testid="tab-dirty" />}
              <button
                type="button"
                className="rz-tab-close"
                title="Close"
                data-testid="tab-close"
                onClick={(event) => {
                  event.stopPropagation();
                  onRequestCloseTab(chip.id);
                }}
              >
                <X size={12} />
              </button>
            </div>
          );
        })}
        <button type="button" className="rz-tab-open" title="Open PDF in new tab" data-testid="tab-open" onClick={onOpenPdf}>
          <Plus size={14} />
        </button>
      </div>
      {chips.length >= 2 && (
        <button
          type="button"
          className={`rz-tab-split${splitTabId !== null ? ' rz-tab-split-on' : ''}`}
          title={splitTabId !== null ? 'Close Side-by-Side view' : 'Show 2 tabs Side-by-Side'}
          data-testid="tab-split"
          onClick={toggleSplit}
        >
          <Columns2 size={14} />
          {splitTabId !== null ? 'Exit Split' : 'Side by Side'}
        </button>
      )}
    </div>
  );
}
