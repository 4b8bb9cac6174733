// The active document one page at a time over the whole screen, its marks
// drawn in. Shown while the store says full screen; page turns go through
// the store, so the viewer shows the last page presented afterwards. Mounted
// once: zoom, laser and HUD carry over from one presentation to the next.
import {
  ChevronLeft,
  ChevronRight,
  ChevronsLeft,
  ChevronsRight,
  Crosshair,
  RotateCcw,
  ZoomIn,
  ZoomOut,
} from 'lucide-react';
import type { PDFDocumentProxy } from 'pdfjs-dist';
import { useEffect, useRef, useState, type MouseEvent as ReactMouseEvent } from 'react';
import { backendApi, setWindowFullScreen } from '../backend';
import { selectActiveTab } from '../state/selectors';
import { appStore, useAppStore } from '../state/store';
import { whileDocumentLives } from './documentLife';
import { devicePixelRatioOf, drawPage, releaseCanvas } from './pageRendering';
import { openPdfBytes } from '../shared/pdfjs';
import {
  clickTurn,
  HUD_HIDE_DELAY_MS,
  presentationKey,
  presentationScale,
  stepPresentationZoom,
  turnedPage,
  wheelTurn,
} from './presentationLayout';

const store = () => appStore.getState();

function goTo(to: 'next' | 'previous' | 'first' | 'last') {
  const tab = selectActiveTab(store());
  if (tab) store().setCurrentPage(turnedPage(tab.currentPage, tab.numPages, to));
}

export function PresentationMode() {
  const isFullScreen = useAppStore((s) => s.isFullScreen);
  const tab = useAppStore(selectActiveTab);
  const shown = isFullScreen && tab !== null;
  const [zoom, setZoom] = useState(1);
  const [windowSize, setWindowSize] = useState(() => ({ width: window.innerWidth, height: window.innerHeight }));
  const [hudShown, setHudShown] = useState(true);
  const [laser, setLaser] = useState(false);
  const [laserAt, setLaserAt] = useState<{ x: number; y: number } | null>(null);
  const [doc, setDoc] = useState<PDFDocumentProxy | null>(null);
  const hudTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const lastWheel = useRef(0);
  const holderRef = useRef<HTMLDivElement>(null);
  const [pageSize, setPageSize] = useState<{ width: number; height: number } | null>(null);

  // Entering and leaving full screen, once each way.
  useEffect(() => {
    if (!isFullScreen) return;
    setWindowFullScreen(true).catch(() => {});
    const onResize = () => setWindowSize({ width: window.innerWidth, height: window.innerHeight });
    onResize();
    window.addEventListener('resize', onResize);
    return () => {
      window.removeEventListener('resize', onResize);
      setWindowFullScreen(false).catch(() => {});
    };
  }, [isFullScreen]);

  useEffect(() => () => {
    if (hudTimer.current) clearTimeout(hudTimer.current);
  }, []);

  // The presented document: the tab's bytes with its marks drawn in once per
  // load, so a page turn only draws.
  const tabId = tab?.id;
  const revision = tab?.revision;
  const annotations = tab?.annotations;
  useEffect(() => {
    if (!shown || !tab) {
      setDoc(null);
      return;
    }
    let current = true;
    let loaded: PDFDocumentProxy | null = null;
    (async () => {
      let bytes = tab.pdfBytes;
      if (tab.annotations.length > 0) {
        try {
          bytes = await backendApi.applyAnnotationsMem(tab.pdfBytes, tab.annotations);
        } catch {
          // Presented without its marks.
        }
      }
      if (!current) return;
      try {
        const next = await openPdfBytes(bytes).promise;
        if (!current) {
          void next.destroy();
          return;
        }
        loaded = next;
        setDoc(next);
      } catch {
        // The screen stays as it was.
      }
    })();
    return () => {
      current = false;
      if (loaded) void loaded.destroy();
    };
    // The tab object changes with every page turn; the document only with these.
  }, [shown, tabId, revision, annotations]);

  const page = doc ? Math.min(Math.max(1, tab?.currentPage ?? 1), doc.numPages) : 1;
  useEffect(() => {
    const holder = holderRef.current;
    if (!doc || !holder) return;
    const controller = new AbortController();
    (async () => {
      try {
        const pdfPage = await whileDocumentLives(doc, () => doc.getPage(page), controller.signal);
        const base = pdfPage.getViewport({ scale: 1 });
        const scale = presentationScale(base.width, base.height, windowSize.width, windowSize.height, zoom);
        const drawn = await drawPage(doc, page, scale, controller.signal, devicePixelRatioOf());
        if (controller.signal.aborted) return releaseCanvas(drawn.canvas);
        for (const old of Array.from(holder.querySelectorAll('canvas'))) releaseCanvas(old);
        holder.replaceChildren(drawn.canvas);
        setPageSize({ width: drawn.viewport.width, height: drawn.viewport.height });
      } catch {
        // A page that cannot be drawn leaves the screen as it was.
      }
    })();
    return () => controller.abort();
  }, [doc, page, windowSize, zoom]);

  // Keys, before anything else of the page sees them.
  useEffect(() => {
    if (!shown) return;
    const onKey = (event: KeyboardEvent) => {
      const action = presentationKey(event.key);
      if (!action) return;
      event.preventDefault();
      // The root's own full-screen toggle would enter again.
      event.stopImmediatePropagation();
      if (action.type === 'exit') store().setFullScreen(false);
      else if (action.type === 'page') goTo(action.to);
      else setZoom((z) => (action.to === 'fit' ? 1 : stepPresentationZoom(z, action.to === 'in' ? 1 : -1)));
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [shown]);

  // The browser's wheel scrolling is not passive here only for the Ctrl zoom.
  const layerRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const layer = layerRef.current;
    if (!shown || !layer) return;
    const onWheel = (event: WheelEvent) => {
      if (event.ctrlKey || event.metaKey) {
        event.preventDefault();
        setZoom((z) => stepPresentationZoom(z, event.deltaY < 0 ? 1 : -1));
        return;
      }
      const now = Date.now();
      const result = wheelTurn(event.deltaY, now, lastWheel.current);
      if (!result.accepted) return;
      lastWheel.current = now;
      if (result.turn !== 0) goTo(result.turn > 0 ? 'next' : 'previous');
    };
    layer.addEventListener('wheel', onWheel, { passive: false });
    return () => layer.removeEventListener('wheel', onWheel);
  }, [shown]);

  if (!shown || !tab) return null;

  const onMove = (event: ReactMouseEvent) => {
    setHudShown(true);
    if (laser) setLaserAt({ x: event.clientX, y: event.clientY });
    if (hudTimer.current) clearTimeout(hudTimer.current);
    hudTimer.current = setTimeout(() => setHudShown(false), HUD_HIDE_DELAY_MS);
  };
  const onClick = (event: ReactMouseEvent) => {
    if ((event.target as HTMLElement).closest('[data-hud="true"]')) return;
    goTo(clickTurn(event.clientX, window.innerWidth) < 0 ? 'previous' : 'next');
  };
  const count = tab.numPages;
  const current = tab.currentPage;

  return (
    <div
      ref={layerRef}
      className={`rz-presentation${laser ? ' rz-presentation-laser' : ''}`}
      data-presentation="true"
      data-testid="presentation"
      onMouseMove={onMove}
      onClick={onClick}
      onContextMenu={(event) => {
        event.preventDefault();
        goTo('previous');
      }}
    >
      <div className="rz-presentation-stage">
        <div
          ref={holderRef}
          className="rz-presentation-page"
          data-testid="presentation-page"
          style={pageSize ? { width: pageSize.width, height: pageSize.height } : undefined}
        />
      </div>
      {laser && laserAt && <div className="rz-laser" style={{ left: laserAt.x, top: laserAt.y }} />}
      <div className={`rz-hud rz-hud-top${hudShown ? '' : ' rz-hud-hidden'}`} data-hud="true">
        <b>{tab.fileName}</b>
        <span>Presentation Mode</span>
      </div>
      <div
        className={`rz-hud rz-hud-bottom${hudShown ? '' : ' rz-hud-hidden'}`}
        data-hud="true"
        onClick={(event) => event.stopPropagation()}
      >
        <button type="button" title="First Page (Home)" disabled={current <= 1} onClick={() => goTo('first')}>
          <ChevronsLeft size={16} />
        </button>
        <button type="button" title="Previous (←)" disabled={current <= 1} onClick={() => goTo('previous')}>
          <ChevronLeft size={16} />
        </button>
        <span className="rz-hud-pages" data-testid="presentation-pages">
          {current} / {count}
        </span>
        <button type="button" title="Next (→ / Space)" disabled={current >= count} onClick={() => goTo('next')}>
          <ChevronRight size={16} />
        </button>
        <button type="button" title="Last Page (End)" disabled={current >= count} onClick={() => goTo('last')}>
          <ChevronsRight size={16} />
        </button>
        <span className="rz-hud-divider" />
        <button type="button" title="Zoom Out (-)" onClick={() => setZoom((z) => stepPresentationZoom(z, -1))}>
          <ZoomOut size={16} />
        </button>
        <button type="button" title="Fit to Screen (0)" className="rz-hud-zoom" onClick={() => setZoom(1)}>
          {Math.round(zoom * 100)}%
        </button>
        <button type="button" title="Zoom In (+)" onClick={() => setZoom((z) => stepPresentationZoom(z, 1))}>
          <ZoomIn size={16} />
        </button>
        {zoom !== 1 && (
          <button type="button" title="Reset Fit to Screen" onClick={() => setZoom(1)}>
            <RotateCcw size={16} />
          </button>
        )}
        <span className="rz-hud-divider" />
        <button
          type="button"
          title="Presentation Laser Pointer"
          className={laser ? 'rz-hud-laser-on' : ''}
          onClick={() => setLaser((on) => !on)}
        >
          <Crosshair size={16} /> Laser
        </button>
        <button type="button" title="Exit Full Screen (Esc / F11)" className="rz-hud-exit rz-on-solid" onClick={() => store().setFullScreen(false)}>
          Exit (Esc)
        </button>
      </div>
    </div>
  );
}
