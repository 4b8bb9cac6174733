// The active tab's pdf.js document: opened once per tab id and revision,
// shared by every page of the viewer, destroyed when another one opens or
// the viewer goes away. Each opening also runs the scanned test, reads the
// outline and makes the sidebar's thumbnails, in that order, once the frame
// showing the current page is out, so none of it delays the first picture.
// A new revision that only turns pages of the document open (a turn, or the
// undo and redo of turns) keeps the document: its pages are drawn turned.
import type { PDFDocumentProxy } from 'pdfjs-dist';
import { useCallback, useEffect, useRef, useState } from 'react';
import { looksScanned, readOutline, visibleTextLength, type OutlineEntry } from './documentFacts';
import { releaseFreedMemory } from '../backend';
import { errorText } from '../shared/errorText';
import { openPdfBytes, type PdfByteSource } from '../shared/pdfjs';
import { whileDocumentLives } from './documentLife';
import { makeThumbnails, turnedThumbnails, type ThumbnailMap } from './documentThumbnails';
import { NO_TURNS, resolveTurns, rotationsWritten, setShownTurns, shownRotation, type KnownVersion, type PageTurns } from './pageTurns';
import { renderScheduler } from './renderScheduler';

export { THUMBNAIL_PAGES, THUMBNAIL_SCALE, type ThumbnailMap } from './documentThumbnails';
/** The longest the background work waits for the first picture of an opened document. */
const FIRST_PAINT_WAIT_MS = 3000;
/** How long after a turn is shown the bytes are read to check it, leaving the drawing the worker first. */
const CHECK_DELAY_MS = 300;

export interface OpenDocumentTab {
  id: string;
  revision: number;
  pdfBytes: Uint8Array;
  filePath: string;
}

export interface OpenDocumentCallbacks {
  /** The page count of the bytes opened for the tab. */
  setNumPages(tabId: string, count: number, pdfBytes: Uint8Array): void;
  showError(message: string): void;
  /** `tabId`: the tab the thumbnails belong to, null when none is shown. */
  onThumbnailsReady?(thumbnails: ThumbnailMap, tabId: string | null): void;
  onOutlineReady?(outline: OutlineEntry[], tabId: string | null): void;
  /**
   * The tab's document is on screen (its current page drawn, or given up
   * on): what waits for the first picture may start.
   */
  onDocumentShown?(tabId: string): void;
}

export interface OpenDocument {
  doc: PDFDocumentProxy | null;
  /** The tab the open document belongs to. */
  docTabId: string | null;
  /** Raised each time a document has finished opening. */
  docReadyVersion: number;
  /** Page 1's size at scale 1, the stand-in size of pages not drawn yet. */
  firstPageSize: { width: number; height: number } | null;
  scannedShown: boolean;
  /** The tab whose scanned test has ended (the banner shown or not); null while it runs. */
  scannedCheckedFor: string | null;
  dismissScanned(): void;
  /** Called by the active page once its picture is drawn (or could not be). */
  notifyPainted(): void;
}

/** Whether work for the tab's document can be scheduled under this owner name. */
export const renderOwner = (tabId: string) => tabId;

/**
 * What one opening of a tab's bytes holds, kept over the revisions that only
 * turn its pages.
 */
interface Session {
  tabId: string;
  /** False once another opening (or none) replaced it. */
  alive: boolean;
  /** Where the document reads its bytes: moved to later versions that begin with them. */
  source: PdfByteSource;
  /** The versions met that are the opened bytes with pages turned. */
  known: WeakMap<Uint8Array, KnownVersion>;
  /** The length of the opened bytes: later versions that begin with them add their updates after it. */
  baseLength: number;
  /** The bytes shown now and their turns over the opened bytes. */
  shown: Uint8Array;
  turns: PageTurns;
  /** Every page turned since the opening. */
  touched: Set<number>;
  /** The document once opened (null before, or when it failed). */
  doc: PDFDocumentProxy | null;
  /** The thumbnails as drawn from the opened bytes, once made. */
  thumbnails: ThumbnailMap | null;
  turnedPictures: Map<string, string>;
  end(): void;
}

export function useOpenDocument(tab: OpenDocumentTab | null, callbacks: OpenDocumentCallbacks): OpenDocument {
  const [doc, setDoc] = useState<PDFDocumentProxy | null>(null);
  const [docTabId, setDocTabId] = useState<string | null>(null);
  const [docReadyVersion, setDocReadyVersion] = useState(0);
  const [firstPageSize, setFirstPageSize] = useState<{ width: number; height: number } | null>(null);
  const [scannedShown, setScannedShown] = useState(false);
  const [scannedCheckedFor, setScannedCheckedFor] = useState<string | null>(null);
  /** Raised to open the tab's bytes again when the pages kept turned are found not to be what the bytes say. */
  const [reopen, setReopen] = useState(0);
  const dismissed = useRef(new Set<string>());
  const openDoc = useRef<PDFDocumentProxy | null>(null);
  const session = useRef<Session | null>(null);
  const painted = useRef<(() => void) | null>(null);
  const latest = useRef({ tab, callbacks });
  latest.current = { tab, callbacks };

  const tabId = tab?.id ?? null;
  const revision = tab?.revision ?? 0;

  useEffect(() => {
    const { tab: opening, callbacks: report } = latest.current;

    const replaceOpenDocument = (next: PDFDocumentProxy | null) => {
      const previous = openDoc.current;
      openDoc.current = next;
      if (previous && previous !== next) void previous.destroy();
    };

    const kept = session.current;
    if (opening && kept?.alive && kept.tabId === opening.id && kept.doc) {
      const version = resolveTurns(opening.pdfBytes, kept.known, kept.doc.numPages);
      if (version) {
        showTurned(kept, opening.pdfBytes, version);
        return;
      }
    }
    kept?.end();
    session.current = null;

    if (!opening) {
      replaceOpenDocument(null);
      setDoc(null);
      setDocTabId(null);
      setScannedShown(false);
      setScannedCheckedFor(null);
      report.onThumbnailsReady?.({}, null);
      report.onOutlineReady?.([], null);
      releaseFreedMemory();
      return;
    }

    // The closures below outlive the opening (the session's `end` above all):
    // they name the tab by id and the opened bytes through a slot let go once
    // read, so the version opened is not kept alive by them after a turn.
    const { id, filePath } = opening;
    let openedBytes: Uint8Array | null = opening.pdfBytes;
    const known = new WeakMap<Uint8Array, KnownVersion>();
    known.set(opening.pdfBytes, { turns: NO_TURNS, extendsBase: true });
    let opened: PDFDocumentProxy | null = null;
    const mine: Session = {
      tabId: id,
      alive: true,
      source: { bytes: opening.pdfBytes },
      known,
      baseLength: opening.pdfBytes.length,
      shown: opening.pdfBytes,
      turns: NO_TURNS,
      touched: new Set(),
      doc: null,
      thumbnails: null,
      turnedPictures: new Map(),
      end: () => {
        mine.alive = false;
        if (painted.current === onPainted) painted.current = null;
        renderScheduler.abortTab(renderOwner(id));
        if (opened) {
          if (openDoc.current === opened) openDoc.current = null;
          void opened.destroy();
        }
      },
    };
    session.current = mine;
    const isCurrent = () => mine.alive;
    let shown = false;

    // Settled once the frame that carries the page has been shown (work
    // started from a frame callback would still hold that frame back), or
    // once the document is known not to show.
    let settlePaint!: () => void;
    const firstPaint = new Promise<void>((resolve) => {
      settlePaint = resolve;
    });
    const onPainted = () => {
      if (painted.current === onPainted) painted.current = null;
      requestAnimationFrame(() => setTimeout(settlePaint, 0));
    };
    painted.current = onPainted;
    void firstPaint.then(() => {
      if (mine.alive) latest.current.callbacks.onDocumentShown?.(id);
    });

    (async () => {
      try {
        const loaded = await openPdfBytes(mine.source).promise;
        if (!mine.alive) {
          void loaded.destroy();
          return;
        }
        opened = loaded;
        const firstPage = await whileDocumentLives(loaded, () => loaded.getPage(1));
        if (!mine.alive) return;
        const size = firstPage.getViewport({ scale: 1 });
        replaceOpenDocument(loaded);
        mine.doc = loaded;
        shown = true;
        setDoc(loaded);
        setDocTabId(id);
        setFirstPageSize({ width: size.width, height: size.height });
        if (openedBytes) report.setNumPages(id, loaded.numPages, openedBytes);
        setScannedShown(false);
        setScannedCheckedFor(null);
        setDocReadyVersion((v) => v + 1);
        // The current page may not be drawn at all (outside the drawn range of
        // a long layout). Counted from here, as a slow opening is no reason to
        // start the background work before the page is up.
        setTimeout(settlePaint, FIRST_PAINT_WAIT_MS);

        await firstPaint;
        if (!mine.alive) return;
        // The document shown before, and the versions the tab no longer
        // keeps, are garbage now.
        releaseFreedMemory();

        const remembered = dismissed.current.has(id) || (!!filePath && dismissed.current.has(filePath));
        if (!remembered) {
          try {
            const length = await whileDocumentLives(loaded, () => visibleTextLength(loaded, isCurrent));
            if (mine.alive && looksScanned(length)) setScannedShown(true);
          } catch {
            // A document whose text cannot be read is simply not called scanned.
          }
        }
        if (!mine.alive) return;
        setScannedCheckedFor(id);

        const outline = await whileDocumentLives(loaded, () => readOutline(loaded));
        if (!mine.alive) return;
        report.onOutlineReady?.(outline, id);

        // Thumbnails are made only for someone who shows them.
        if (report.onThumbnailsReady && openedBytes) {
          const thumbnails = await makeThumbnails(openedBytes, renderOwner(id), isCurrent);
          if (thumbnails && mine.alive) {
            mine.thumbnails = thumbnails;
            await reportThumbnails(mine);
          }
        }
      } catch (error) {
        settlePaint();
        if (!mine.alive) return;
        if (!shown) {
          // The tab's bytes do not open: what is shown of the document before
          // (its pages, thumbnails and outline) is not this tab's content.
          replaceOpenDocument(null);
          setDoc(null);
          setDocTabId(null);
          setFirstPageSize(null);
          report.onThumbnailsReady?.({}, id);
          report.onOutlineReady?.([], id);
        }
        report.showError(`Failed to render PDF: ${errorText(error)}`);
      } finally {
        openedBytes = null;
      }
    })();
  }, [tabId, revision, reopen]);

  /** The thumbnails with the session's turns, once both are known and still shown. */
  async function reportThumbnails(of: Session): Promise<void> {
    const report = latest.current.callbacks.onThumbnailsReady;
    if (!of.thumbnails || !report) return;
    const turns = of.turns;
    let thumbnails: ThumbnailMap;
    try {
      thumbnails = await turnedThumbnails(of.thumbnails, turns, of.turnedPictures);
    } catch {
      // A turned page shows no thumbnail rather than its unturned one.
      thumbnails = { ...of.thumbnails };
      for (const page of turns.keys()) delete thumbnails[page];
    }
    if (of.alive && of.turns === turns) report(thumbnails, of.tabId);
  }

  /** Shows `bytes`, the opened bytes with pages turned, from the document kept open. */
  function showTurned(of: Session, bytes: Uint8Array, version: KnownVersion): void {
    const loaded = of.doc;
    if (!loaded) return;
    const before = of.turns;
    of.shown = bytes;
    of.turns = version.turns;
    // The opened bytes are read from the version shown when it begins with
    // them, so they need not stay in memory once no version holds them.
    if (version.extendsBase) of.source.bytes = bytes;
    setShownTurns(loaded, version.turns);
    latest.current.callbacks.setNumPages(of.tabId, loaded.numPages, bytes);
    if ((before.get(1) ?? 0) !== (version.turns.get(1) ?? 0)) {
      const turn = version.turns.get(1) ?? 0;
      whileDocumentLives(loaded, () => loaded.getPage(1)).then(
        (page) => {
          if (!of.alive || of.turns !== version.turns) return;
          const size = page.getViewport({ scale: 1, rotation: shownRotation(page, turn) });
          setFirstPageSize({ width: size.width, height: size.height });
        },
        () => {},
      );
    }
    void reportThumbnails(of);
    void checkTurns(of, bytes, version);
    // A save that ends the undo history, or versions undone past and
    // replaced, leave whole documents behind.
    releaseFreedMemory();
  }

  /**
   * Whether the pages shown turned have the rotation the bytes give them: read
   * from the updates written after the opened bytes when the version begins
   * with them, else (or when those do not tell) from the bytes opened anew
   * once the pages are drawn. Should a turn not give the rotation the bytes
   * hold (a page whose own rotation is out of the ordinary), the bytes are
   * opened again and shown as they are.
   */
  async function checkTurns(of: Session, bytes: Uint8Array, version: KnownVersion): Promise<void> {
    const loaded = of.doc;
    if (!loaded) return;
    const turns = version.turns;
    for (const page of turns.keys()) of.touched.add(page);
    if (of.touched.size === 0) return;
    const stillShown = () => of.alive && of.shown === bytes;
    let agrees: boolean | null = null;
    try {
      if (version.extendsBase) agrees = await agreesWithUpdates(of, loaded, bytes, turns);
      if (agrees === null) {
        await new Promise((resolve) => setTimeout(resolve, CHECK_DELAY_MS));
        if (!stillShown()) return;
        agrees = await agreesWhenOpened(of, loaded, bytes, turns, stillShown);
      }
    } catch {
      // The bytes that do not read are shown as an opening reports them.
      agrees = false;
    }
    if (!agrees && stillShown()) {
      of.end();
      setReopen((n) => n + 1);
    }
  }

  /** Null when the updates do not tell. */
  async function agreesWithUpdates(of: Session, loaded: PDFDocumentProxy, bytes: Uint8Array, turns: PageTurns): Promise<boolean | null> {
    const numbers = [...of.touched];
    const pages = await Promise.all(numbers.map((number) => whileDocumentLives(loaded, () => loaded.getPage(number))));
    const refs = pages.map((page) => page.ref);
    if (refs.some((ref) => !ref)) return null;
    const written = rotationsWritten(bytes.subarray(of.baseLength), refs as { num: number; gen: number }[]);
    for (let i = 0; i < pages.length; i++) {
      const turn = turns.get(numbers[i]) ?? 0;
      const rotation = written[i];
      if (rotation === null || (rotation === undefined && turn !== 0)) return null;
      if (rotation !== undefined && rotation !== shownRotation(pages[i], turn)) return false;
    }
    return true;
  }

  async function agreesWhenOpened(
    of: Session,
    loaded: PDFDocumentProxy,
    bytes: Uint8Array,
    turns: PageTurns,
    stillShown: () => boolean,
  ): Promise<boolean> {
    const task = openPdfBytes(bytes);
    try {
      const read = await task.promise;
      if (read.numPages !== loaded.numPages) return false;
      for (const number of of.touched) {
        if (!stillShown()) return true;
        const [mine, theirs] = await Promise.all([loaded.getPage(number), read.getPage(number)]);
        if (shownRotation(mine, turns.get(number) ?? 0) !== theirs.rotate) return false;
      }
      return true;
    } finally {
      void task.destroy();
    }
  }

  // The viewer going away takes its document with it.
  useEffect(
    () => () => {
      session.current?.end();
      session.current = null;
      void openDoc.current?.destroy();
      openDoc.current = null;
    },
    [],
  );

  const dismissScanned = useCallback(() => {
    const { tab: shown } = latest.current;
    if (shown) {
      dismissed.current.add(shown.id);
      if (shown.filePath) dismissed.current.add(shown.filePath);
    }
    setScannedShown(false);
  }, []);

  const notifyPainted = useCallback(() => painted.current?.(), []);

  return { doc, docTabId, docReadyVersion, firstPageSize, scannedShown, scannedCheckedFor, dismissScanned, notifyPainted };
}
