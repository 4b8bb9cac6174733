import {
  BookOpen,
  ChevronLeft,
  ChevronRight,
  CircleArrowLeft,
  CircleArrowRight,
  Columns2,
  File,
  Maximize2,
  Minus,
  Monitor,
  MoveHorizontal,
  Plus,
  Rows2,
  SkipBack,
  SkipForward,
} from 'lucide-react';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { formatFileSize } from '../shared/format';
import { selectActiveTab } from '../state/selectors';
import { useAppStore } from '../state/store';
import { clampPage, ZOOM_STEP } from '../state/tabs';
import type { ViewMode } from '../state/types';
import {
  canStepBack,
  canStepForward,
  FRESH_VIEW_HISTORY,
  parsePageBox,
  recordShownPage,
  stepViewHistory,
  type ViewHistory,
} from './viewHistory';

const VIEW_MODES: Array<{ mode: ViewMode; title: string; icon: ReactNode }> = [
  { mode: 'single', title: 'Single Page', icon: <File size={14} /> },
  { mode: 'continuous', title: 'Continuous', icon: <Rows2 size={14} /> },
  { mode: 'facing', title: 'Facing Pages', icon: <BookOpen size={14} /> },
  { mode: 'facingContinuous', title: 'Continuous Facing', icon: <Columns2 size={14} /> },
];

interface BarButtonProps {
  title: string;
  disabled?: boolean;
  pressed?: boolean;
  onClick: () => void;
  children: ReactNode;
}

function BarButton({ title, disabled, pressed, onClick, children }: BarButtonProps) {
  return (
    <button
      type="button"
      className={`rz-status-button${pressed ? ' rz-status-button-on' : ''}`}
      title={title}
      aria-label={title}
      aria-pressed={pressed}
      disabled={disabled}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

/** The bar along the bottom: size and unsaved state, page navigation, view and zoom. */
export function StatusBar() {
  const tabId = useAppStore((s) => selectActiveTab(s)?.id ?? null);
  const currentPage = useAppStore((s) => selectActiveTab(s)?.currentPage ?? 1);
  const numPages = useAppStore((s) => selectActiveTab(s)?.numPages ?? 0);
  const zoom = useAppStore((s) => selectActiveTab(s)?.zoom ?? 1);
  const isDirty = useAppStore((s) => selectActiveTab(s)?.isDirty ?? false);
  const fileSize = useAppStore((s) => selectActiveTab(s)?.metadata?.fileSize ?? null);
  const viewMode = useAppStore((s) => s.viewMode);
  const setCurrentPage = useAppStore((s) => s.setCurrentPage);
  const setZoom = useAppStore((s) => s.setZoom);
  const setViewMode = useAppStore((s) => s.setViewMode);
  const setFullScreen = useAppStore((s) => s.setFullScreen);

  const [pageText, setPageText] = useState('1');
  const [history, setHistory] = useState<ViewHistory>(FRESH_VIEW_HISTORY);
  const shownTab = useRef<string | null>(null);

  useEffect(() => {
    if (tabId === null) return;
    setPageText(String(currentPage));
    if (shownTab.current !== tabId) {
      shownTab.current = tabId;
      setHistory(FRESH_VIEW_HISTORY);
    } else {
      setHistory((h) => recordShownPage(h, currentPage));
    }
  }, [tabId, currentPage]);

  const hasTab = tabId !== null;
  const step = (delta: -1 | 1) => {
    const result = stepViewHistory(history, delta, currentPage, (page) => clampPage(page, numPages));
    setHistory(result.history);
    if (result.goTo !== null) setCurrentPage(result.goTo);
  };
  const commitPageBox = () => {
    const page = parsePageBox(pageText, numPages);
    if (page !== null) setCurrentPage(page);
    setPageText(String(page ?? currentPage));
  };

  return (
    <footer className="rz-statusbar" data-testid="status-bar">
      <div className="rz-status-doc">
        {hasTab && fileSize !== null && (
          <span className="rz-mono" data-testid="status-file-size">
            {formatFileSize(fileSize)}
          </span>
        )}
        {hasTab && isDirty && (
          <span className="rz-status-unsaved" data-testid="status-unsaved">
            • Unsaved
          </span>
        )}
      </div>

      <div className="rz-status-nav">
        {!hasTab ? (
          <span className="rz-status-empty">No document open</span>
        ) : (
          <>
            <BarButton title="First Page" disabled={currentPage <= 1} onClick={() => setCurrentPage(1)}>
              <SkipBack size={14} />
            </BarButton>
            <BarButton title="Previous Page" disabled={currentPage <= 1} onClick={() => setCurrentPage(currentPage - 1)}>
              <ChevronLeft size={14} />
            </BarButton>
            <input
              className="rz-status-page-box rz-mono"
              data-testid="status-page-box"
              aria-label="Page"
              value={pageText}
              onChange={(event) => setPageText(event.target.value)}
              onBlur={commitPageBox}
              onKeyDown={(event) => {
                if (event.key === 'Enter') event.currentTarget.blur();
              }}
            />
            <span className="rz-status-page-count rz-mono" data-testid="status-page-count">
              OF {numPages}
            </span>
            <BarButton
              title="Next Page"
              disabled={currentPage >= numPages}
              onClick={() => setCurrentPage(currentPage + 1)}
            >
              <ChevronRight size={14} />
            </BarButton>
            <BarButton title="Last Page" disabled={currentPage >= numPages} onClick={() => setCurrentPage(numPages)}>
              <SkipForward size={14} />
            </BarButton>
            <span className="rz-status-sep" />
            <BarButton title="Previous View" disabled={!canStepBack(history)} onClick={() => step(-1)}>
              <CircleArrowLeft size={14} />
            </BarButton>
            <BarButton title="Next View" disabled={!canStepForward(history)} onClick={() => step(1)}>
              <CircleArrowRight size={14} />
            </BarButton>
          </>
        )}
      </div>

      <div className="rz-status-view">
        {VIEW_MODES.map(({ mode, title, icon }) => (
          <BarButton key={mode} title={title} disabled={!hasTab} pressed={hasTab && viewMode === mode} onClick={() => setViewMode(mode)}>
            {icon}
          </BarButton>
        ))}
        <span className="rz-status-sep" />
        <BarButton title="Fit Page (85%)" disabled={!hasTab} onClick={() => setZoom(0.85)}>
          <Monitor size={14} />
        </BarButton>
        <BarButton title="Fit Width (135%)" disabled={!hasTab} onClick={() => setZoom(1.35)}>
          <MoveHorizontal size={14} />
        </BarButton>
        <BarButton title="Full Screen / Presentation Mode (F11 / Ctrl+L)" disabled={!hasTab} onClick={() => setFullScreen(true)}>
          <Maximize2 size={14} />
        </BarButton>
        <span className="rz-status-sep" />
        <BarButton title="Zoom Out" disabled={!hasTab} onClick={() => setZoom(zoom - ZOOM_STEP)}>
          <Minus size={14} />
        </BarButton>
        <input
          type="range"
          className="rz-status-zoom-slider"
          aria-label="Zoom"
          min={35}
          max={300}
          step={1}
          disabled={!hasTab}
          value={hasTab ? Math.round(zoom * 100) : 100}
          onChange={(event) => setZoom(Number(event.target.value) / 100)}
        />
        <BarButton title="Zoom In" disabled={!hasTab} onClick={() => setZoom(zoom + ZOOM_STEP)}>
          <Plus size={14} />
        </BarButton>
        <button
          type="button"
          className="rz-status-zoom-reset rz-mono"
          title="Reset Zoom to 100%"
          data-testid="status-zoom"
          disabled={!hasTab}
          onClick={() => setZoom(1)}
        >
          {hasTab ? Math.round(zoom * 100) : 100}%
        </button>
      </div>
    </footer>
  );
}
