import { useEffect, useRef, useState } from 'react';
import { Copy, FileOutput, GripVertical, RotateCw, Trash2 } from 'lucide-react';
import { backendApi } from '../backend';
import { errorText } from '../shared/errorText';
import { proposeFileName } from '../shared/fileNames';
import { appStore, marksByPage, remapForOrder, useAppStore } from '../state';
import { runDocumentTool } from './documentTool';
import type { HostedDialogProps } from './hostTypes';
import {
  dropTargetAt,
  duplicateSelected,
  initialArrangement,
  isDragDistance,
  moveCard,
  pagesInCardOrder,
  pagesInSelectionOrder,
  removeSelected,
  toggleSelection,
} from './organizer';
import { useCardPictures } from './organizerPictures';
import { ToolDialogFrame } from './ToolDialogFrame';
import './fileTools.css';

interface Press {
  idx: number;
  x: number;
  y: number;
  isDragging: boolean;
}

export function PageOrganizer({ openId, close, thumbnails, onOpenFilePath, onReloadActive }: HostedDialogProps) {
  const open = openId === 'pageOrganizer';
  const tab = useAppStore((s) => s.tabs.find((t) => t.id === s.activeTabId) ?? null);
  const activeTabId = tab?.id ?? null;
  const pageCount = tab?.numPages ?? 0;
  const [arrangement, setArrangement] = useState<number[]>([]);
  const [selection, setSelection] = useState<number[]>([]);
  const [dragged, setDragged] = useState<number | null>(null);
  const [dropTarget, setDropTarget] = useState<number | null>(null);
  const press = useRef<Press | null>(null);
  const cards = useRef<Array<HTMLDivElement | null>>([]);
  // The window's listeners read the latest arrangement without being installed again.
  const arrangementRef = useRef(arrangement);
  arrangementRef.current = arrangement;
  const pictures = useCardPictures(open ? tab : null, thumbnails);

  useEffect(() => {
    if (!open) return;
    setArrangement(initialArrangement(pageCount));
    setSelection([]);
  }, [open, activeTabId, pageCount]);

  useEffect(() => {
    if (!open) return undefined;
    const onDown = (event: MouseEvent) => {
      if (event.button !== 0 || !(event.target instanceof Element)) return;
      if (event.target.closest('input, textarea, select')) return;
      const card = event.target.closest<HTMLElement>('[data-organizer-index]');
      if (!card) return;
      press.current = { idx: Number(card.dataset.organizerIndex), x: event.clientX, y: event.clientY, isDragging: false };
      event.preventDefault();
    };
    const onMove = (event: MouseEvent) => {
      const current = press.current;
      if (!current) return;
      if (!current.isDragging) {
        if (!isDragDistance(current.x, current.y, event.clientX, event.clientY)) return;
        current.isDragging = true;
        setDragged(current.idx);
      }
      const boxes = arrangementRef.current.map((_, i) => cards.current[i]?.getBoundingClientRect() ?? null);
      setDropTarget(dropTargetAt(boxes, event.clientX, event.clientY));
    };
    const onUp = (event: MouseEvent) => {
      const current = press.current;
      if (!current) return;
      press.current = null;
      setDragged(null);
      setDropTarget(null);
      if (!current.isDragging) {
        setSelection((selected) => toggleSelection(selected, current.idx));
        return;
      }
      const boxes = arrangementRef.current.map((_, i) => cards.current[i]?.getBoundingClientRect() ?? null);
      const target = dropTargetAt(boxes, event.clientX, event.clientY);
      if (target === null || target === current.idx) return;
      setArrangement(moveCard(arrangementRef.current, current.idx, target));
      setSelection([]);
    };
    window.addEventListener('mousedown', onDown);
    window.addEventListener('mousemove', onMove);
    window.addEventListener('mouseup', onUp);
    return () => {
      window.removeEventListener('mousedown', onDown);
      window.removeEventListener('mousemove', onMove);
      window.removeEventListener('mouseup', onUp);
      press.current = null;
      setDragged(null);
      setDropTarget(null);
    };
  }, [open]);

  if (!open || !tab) return null;

  const host = { onOpenFilePath, onReloadActive };
  const nothingSelected = selection.length === 0;

  const duplicate = () => {
    setArrangement(duplicateSelected(arrangement, selection));
    setSelection([]);
  };

  const remove = () => {
    const next = removeSelected(arrangement, selection);
    if (next === null) {
      appStore.getState().showToast('Cannot delete all pages!', 'error');
      return;
    }
    setArrangement(next);
    setSelection([]);
  };

  const rotate = () => {
    const source = appStore.getState().getActiveTab();
    if (!source) return;
    const pages = pagesInSelectionOrder(arrangement, selection);
    void runDocumentTool(appStore, host, {
      tab: source,
      defaultName: source.fileName,
      busy: 'Rotating selected pages...',
      command: (input, output) => backendApi.rotatePages(input, output, pages, 90),
      success: () => `Rotated ${pages.length} page(s) by 90°!`,
      failure: 'Rotate failed: ',
      then: 'reload',
    });
  };

  const extract = () => {
    const source = appStore.getState().getActiveTab();
    if (!source) return;
    const pages = pagesInCardOrder(arrangement, selection);
    void runDocumentTool(appStore, host, {
      tab: source,
      defaultName: proposeFileName(source.fileName, '_extracted.pdf'),
      busy: 'Extracting selected pages...',
      command: (input, output) => backendApi.reorderOrExtractPages(input, output, pages),
      success: () => `Extracted ${pages.length} page(s)!`,
      failure: 'Extract failed: ',
      then: 'open',
    });
  };

  const apply = async () => {
    const state = appStore.getState();
    const source = state.getActiveTab();
    if (!source) return;
    const order = [...arrangement];
    state.setBusy('Applying page order (unsaved)...');
    try {
      const bytes = await backendApi.reorderPagesMem(source.pdfBytes, order);
      appStore.getState().pushWorkingPdfForTab(source.id, bytes, order.length, 1, marksByPage(remapForOrder(order)));
      appStore.getState().showToast(`Applied order for ${order.length} page(s) (press Ctrl+S to save)`, 'info');
      appStore.getState().setActiveModal(null);
    } catch (error) {
      appStore.getState().showToast(`Failed to apply page order: ${errorText(error)}`, 'error');
    } finally {
      appStore.getState().setBusy(null);
    }
  };

  const cardClass = (index: number) => {
    if (index === dragged) return ' rz-org-dragged';
    if (dragged !== null && index === dropTarget) return ' rz-org-target';
    if (selection.includes(index)) return ' rz-org-selected';
    return '';
  };

  return (
    <ToolDialogFrame title="Page Organizer Grid — Drag & Drop Reorder / Bulk Actions" wide onClose={close} testId="organizer-dialog">
      <div className="rz-org-tools">
        <div className="rz-dialog-row">
          <button type="button" className="rz-button" onClick={() => setSelection(arrangement.map((_, i) => i))} data-testid="organizer-select-all">
            Select All
          </button>
          <button type="button" className="rz-button" onClick={() => setSelection([])} data-testid="organizer-clear">
            Clear ({selection.length})
          </button>
          <button type="button" className="rz-button rz-ft-icon-label" disabled={nothingSelected} onClick={duplicate} data-testid="organizer-duplicate">
            <Copy size={13} /> Duplicate
          </button>
          <button type="button" className="rz-button rz-ft-icon-label" disabled={nothingSelected} onClick={rotate} data-testid="organizer-rotate">
            <RotateCw size={13} /> Rotate 90°
          </button>
          <button type="button" className="rz-button rz-ft-icon-label" disabled={nothingSelected} onClick={extract} data-testid="organizer-extract">
            <FileOutput size={13} /> Extract Selected
          </button>
          <button
            type="button"
            className="rz-button rz-button-danger rz-on-solid rz-ft-icon-label"
            disabled={nothingSelected}
            onClick={remove}
            data-testid="organizer-remove"
          >
            <Trash2 size={13} /> Remove
          </button>
        </div>
        <button type="button" className="rz-button rz-button-primary" onClick={apply} data-testid="organizer-apply">
          Apply Order &amp; Save ({arrangement.length} pages)
        </button>
      </div>
      <p className="rz-ft-dim rz-org-hint">Drag any page card to reorder. Click checkboxes to select multiple pages for bulk actions.</p>
      <div className="rz-org-grid" data-testid="organizer-grid">
        {arrangement.map((page, index) => {
          const picture = pictures[page];
          return (
            <div
              key={index}
              ref={(element) => {
                cards.current[index] = element;
              }}
              className={`rz-org-card${cardClass(index)}`}
              data-organizer-index={index}
              data-testid={`organizer-card-${index}`}
            >
              <div className="rz-org-card-top">
                <GripVertical size={14} />
                <input
                  type="checkbox"
                  aria-label={`Select card ${index + 1}`}
                  checked={selection.includes(index)}
                  onChange={() => setSelection((selected) => toggleSelection(selected, index))}
                  data-testid={`organizer-check-${index}`}
                />
              </div>
              <div className="rz-org-picture">
                {picture ? <img src={picture} alt="" draggable={false} /> : <span>Page {page}</span>}
              </div>
              <div className="rz-org-caption" data-testid={`organizer-caption-${index}`}>
                #{index + 1} (orig p.{page})
              </div>
            </div>
          );
        })}
      </div>
    </ToolDialogFrame>
  );
}
