// Benchmarks of the viewer in the real window, on a generated 1000-page PDF.
// Prints figures; not a test (run: node bench/ui/viewer.bench.mjs with
// ROVOZIROV_BIN naming the built program, as for the end-to-end tests).
//
//  1. Time to page 1: from the open dialog's answer to page 1 painted, against
//     pdf.js's own PDFViewer (pdfjs-dist 4.10.38) showing the same bytes in
//     the same window, plus the time those bytes take through the bridge.
//  2. Scrolling from page 1 to page 1000 in the continuous view: the most
//     pages holding a drawn canvas beyond those on screen, at any moment.
//  3. The web process's resident memory after that scroll, against its value
//     with page 1 shown.
//  4. The time a scroll step by a screen takes to show (two frames), against
//     two frames with nothing happening, in the continuous view.
//  5. The time a scroll step by a screen takes until every page in view is
//     drawn, ours against pdf.js's PDFViewer in a scrolling area of the same
//     size at the same scale (pages of the same size on screen: PDFViewer's
//     scale counts 96/72 CSS pixels per point, ours one), both vertical
//     scrolling over all 1000 pages, each from its first page.
//
// Like for like, the peer's pdf.js worker is started beforehand, as ours is
// with the window, and each scroll is announced by a wheel event, as a user's
// is: ours then follows it with its current page, as PDFViewer does with its
// own (a scroll nobody asked for is one the viewer made itself, not followed). Options (environment): ROVOZIROV_BENCH_RUNS, the openings
// timed on each side (default 7); ROVOZIROV_BENCH_FIRST_PAINT_ONLY=1 stops
// after the first figure; ROVOZIROV_BENCH_PEER_WORKER=new lets pdf.js start a
// worker per document instead, which its viewer's time then includes;
// ROVOZIROV_BENCH_STEPS, the scroll steps timed on each side (default 60);
// ROVOZIROV_BENCH_STEPS_ONLY=1 stops after the scroll steps until drawn.

import { readdirSync, readFileSync, writeFileSync, mkdtempSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { removeDir, startApp } from '../../tests/e2e/support/app.mjs';
import { webProcessOf } from './webProcess.mjs';
import { longPdf } from '../../tests/e2e/support/viewerPdfs.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const repo = join(here, '..', '..');
const pdfjsDir = join(repo, 'web', 'node_modules', 'pdfjs-dist');
const PAGES = 1000;
const RUNS = Math.max(1, Number(process.env.ROVOZIROV_BENCH_RUNS ?? 7));
const FIRST_PAINT_ONLY = process.env.ROVOZIROV_BENCH_FIRST_PAINT_ONLY === '1';
const PEER_WORKER_STARTED = process.env.ROVOZIROV_BENCH_PEER_WORKER !== 'new';
const STEPS = Math.max(5, Number(process.env.ROVOZIROV_BENCH_STEPS ?? 60));
const STEPS_ONLY = process.env.ROVOZIROV_BENCH_STEPS_ONLY === '1';

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(0)} ms`;
const spread = (values) => `${ms(Math.min(...values))}..${ms(Math.max(...values))}`;
const mib = (kib) => `${(kib / 1024).toFixed(0)} MiB`;

// pdf.js and its viewer are ES modules; the window runs no foreign module
// files, so their code is handed over as a script that leaves its exports on
// the window (pdf_viewer.mjs reads the library from globalThis.pdfjsLib).
function moduleAsScript(path, globalName) {
  let code = readFileSync(path, 'utf8').replace(/\/\/# sourceMappingURL=.*$/m, '');
  code = code.replaceAll('import.meta.url', 'location.href');
  const exportList = [...code.matchAll(/(^|[;\s])export\s*\{/g)].at(-1);
  const at = exportList.index + exportList[1].length;
  const list = code.slice(code.indexOf('{', at) + 1, code.lastIndexOf('}'));
  const entries = list.split(',').map((pair) => {
    const [local, exported] = pair.trim().split(/\s+as\s+/);
    return `${exported ?? local}: ${local}`;
  });
  return `${code.slice(0, at)}\nglobalThis.${globalName} = { ${entries.join(', ')} };`;
}

function residentKiB(pid) {
  const line = readFileSync(`/proc/${pid}/status`, 'utf8').split('\n').find((l) => l.startsWith('VmRSS:'));
  return Number(line.split(/\s+/)[1]);
}

const work = mkdtempSync(join(tmpdir(), 'rovozirov-bench-viewer-'));
const pdfPath = join(work, 'long.pdf');
writeFileSync(pdfPath, longPdf(PAGES));
const workerName = readdirSync(join(repo, 'web', 'dist', 'assets')).find((name) => name.startsWith('pdf.worker'));

const app = await startApp();
const browser = app.browser;
await browser.setTimeout({ script: 600000 });
const frames = () => browser.executeAsync((done) => requestAnimationFrame(() => requestAnimationFrame(done)));

try {
  await (await browser.$('[data-testid="start-screen"]')).waitForDisplayed({ timeout: 30000 });
  const pdfjsScript = moduleAsScript(join(pdfjsDir, 'build', 'pdf.min.mjs'), 'pdfjsLib');
  const viewerScript = moduleAsScript(join(pdfjsDir, 'web', 'pdf_viewer.mjs'), 'pdfjsViewer');
  await browser.execute(pdfjsScript);
  await browser.execute(viewerScript);
  await browser.execute((worker, started) => {
    window.__benchRead = window.rovozirovBackend.readPdfBytes;
    window.__benchInfo = window.rovozirovBackend.getPdfInfo;
    window.pdfjsLib.GlobalWorkerOptions.workerSrc = new URL(`assets/${worker}`, document.baseURI).href;
    window.__benchPeerWorker = started ? new window.pdfjsLib.PDFWorker() : undefined;
  }, workerName, PEER_WORKER_STARTED);

  // Ours: the dialog answers, the root reads the file, the viewer paints.
  async function oursOnce() {
    await browser.execute(() => {
      const api = window.rovozirovBackend;
      const original = window.__benchRead;
      window.__bench = {};
      api.readPdfBytes = (path) => {
        window.__bench.answered ??= performance.now();
        return original(path).then((bytes) => {
          window.__bench.bytes = performance.now();
          return bytes;
        });
      };
      const originalInfo = window.__benchInfo;
      api.getPdfInfo = (path) =>
        originalInfo(path).finally(() => {
          window.__bench.info = performance.now();
        });
      const unsubscribe = window.rovozirovStore.subscribe((state) => {
        if (state.activeTabId) {
          window.__bench.tab = performance.now();
          unsubscribe();
        }
      });
      const observer = new MutationObserver(() => {
        if (document.querySelector('[data-testid="page-canvas"][data-rendered]')) {
          observer.disconnect();
          requestAnimationFrame(() => (window.__bench.painted = performance.now()));
        }
      });
      observer.observe(document.body, { subtree: true, attributes: true, attributeFilter: ['data-rendered'] });
    });
    app.dialogScript({ open: [pdfPath] });
    await browser.keys(['Control', 'o']);
    await browser.waitUntil(() => browser.execute(() => window.__bench.painted !== undefined), { timeout: 120000 });
    return browser.execute(() => {
      const b = window.__bench;
      return { total: b.painted - b.answered, bytes: b.bytes - b.answered, info: b.info - b.answered, tab: b.tab - b.answered };
    });
  }

  // The peer: the bytes through the bridge, then PDFViewer to its first page.
  async function peerOnce() {
    return browser.executeAsync(async (path, done) => {
      const started = performance.now();
      const bytes = await window.__benchRead(path);
      const bridged = performance.now() - started;
      const host = document.createElement('div');
      host.style.cssText = 'position:fixed;inset:0;overflow:auto;z-index:1000;background:#444';
      const inner = document.createElement('div');
      inner.className = 'pdfViewer';
      host.appendChild(inner);
      document.body.appendChild(host);
      const { EventBus, PDFViewer } = window.pdfjsViewer;
      const eventBus = new EventBus();
      const viewer = new PDFViewer({ container: host, viewer: inner, eventBus });
      const shown = performance.now();
      // A copy, as the viewer hands over: the bridge's buffer cannot be moved to a worker.
      const doc = await window.pdfjsLib.getDocument({
        data: bytes.slice(),
        cMapUrl: new URL('pdfjs/cmaps/', document.baseURI).href,
        cMapPacked: true,
        standardFontDataUrl: new URL('pdfjs/standard_fonts/', document.baseURI).href,
        isEvalSupported: false,
        worker: window.__benchPeerWorker,
      }).promise;
      eventBus.on('pagerendered', (event) => {
        if (event.pageNumber !== 1) return;
        requestAnimationFrame(async () => {
          const viewerTime = performance.now() - shown;
          viewer.cleanup();
          host.remove();
          await doc.destroy();
          done({ bridged, viewerTime });
        });
      });
      viewer.setDocument(doc);
    }, pdfPath);
  }

  const ours = [];
  const peers = [];
  // Each opening starts from a quiet window: the previous one's background
  // work ended or dropped, and a moment for the collector. The two sides take
  // turns at going first, so neither always inherits the other's leftovers.
  const settle = async () => {
    await frames();
    await browser.pause(700);
    await frames();
  };
  const closeOurs = async () => {
    await browser.execute(() => {
      const s = window.rovozirovStore.getState();
      s.closeTab(s.activeTabId);
    });
    await (await browser.$('[data-testid="start-screen"]')).waitForDisplayed({ timeout: 30000 });
  };
  for (let run = 0; run < RUNS; run++) {
    const oursFirst = run % 2 === 1;
    if (oursFirst) {
      await settle();
      ours.push(await oursOnce());
      await closeOurs();
    }
    await settle();
    peers.push(await peerOnce());
    if (!oursFirst) {
      await settle();
      ours.push(await oursOnce());
      if (run < RUNS - 1) await closeOurs();
    }
  }
  const oursTotals = ours.map((o) => o.total);
  const peerTotals = peers.map((p) => p.bridged + p.viewerTime);
  const oursMs = median(oursTotals);
  const peerTotal = median(peerTotals);
  console.log(`Time to page 1 of ${PAGES} pages (median of ${RUNS}, load ${execFileSync('uptime').toString().trim().replace(/.*load average: /, '')}):`);
  console.log(`  RovoziRov viewer, dialog answer to page painted: ${ms(oursMs)} (spread ${spread(oursTotals)})`);
  for (const o of ours) console.log(`    run: bytes ${ms(o.bytes)}, information ${ms(o.info)}, tab ${ms(o.tab)}, painted ${ms(o.total)}`);
  console.log(`  pdf.js PDFViewer${PEER_WORKER_STARTED ? ' (worker started beforehand)' : ''} ${median(peers.map((p) => p.viewerTime)).toFixed(0)} ms + bytes through the bridge ${median(peers.map((p) => p.bridged)).toFixed(0)} ms = ${ms(peerTotal)} (spread ${spread(peerTotals)})`);
  for (const p of peers) console.log(`    run: bytes ${ms(p.bridged)}, viewer ${ms(p.viewerTime)}, total ${ms(p.bridged + p.viewerTime)}`);
  console.log(`  ratio ${(oursMs / peerTotal).toFixed(2)} (goal: at most 1.25; per-run spread ${(Math.min(...oursTotals) / Math.max(...peerTotals)).toFixed(2)}..${(Math.max(...oursTotals) / Math.min(...peerTotals)).toFixed(2)})`);
  if (!FIRST_PAINT_ONLY) {
    // The last run went ours first and closed its tab; the figures below want it open.
    if (RUNS % 2 === 0) await oursOnce();

    // Scrolling in the continuous view.
    await (await browser.$('[title="Continuous"]')).click();
    await browser.waitUntil(
      () => browser.execute((n) => document.querySelectorAll('.rz-page-slot').length === n && document.querySelector('.rz-page-slot[data-page-number="1"] [data-rendered]') !== null, PAGES),
      { timeout: 60000 },
    );
    // Let the opening's background work (thumbnails) finish before the first reading.
    await browser.pause(4000);
    await frames();
    const webProcess = webProcessOf(app.dataHome);
    const baseline = residentKiB(webProcess);

    // Two frames per step: the one the scroll lands in and the next, which
    // carries the pages drawn for it. Run before the long scroll below, whose
    // counting of every slot on each scroll event would weigh on the frames.
    const twoFrames = (steps, scroll) =>
      browser.executeAsync((count, scrolling, done) => {
        const area = document.querySelector('[data-testid="viewer-scroll"]');
        const times = [];
        const step = () => {
          const started = performance.now();
          if (scrolling) {
            area.dispatchEvent(new WheelEvent('wheel', { bubbles: true }));
            area.scrollTop += area.clientHeight;
          }
          requestAnimationFrame(() =>
            requestAnimationFrame(() => {
              times.push(performance.now() - started);
              if (times.length < count) step();
              else done(times.sort((a, b) => a - b));
            }),
          );
        };
        step();
      }, steps, scroll);
    const idleFrames = await twoFrames(30, false);
    const stepFrames = await twoFrames(80, true);
    const p90 = (sorted) => sorted[Math.floor(sorted.length * 0.9)];

    // Scroll steps until drawn, ours then the peer's, both from the first page.
    // `drawnInView` is the page's check that every page in the view shows its picture.
    const stepsUntilDrawn = (kind) =>
      browser.executeAsync((kind, count, done) => {
        const area = kind === 'ours' ? document.querySelector('[data-testid="viewer-scroll"]') : window.__peer.host;
        const inView = (element) => {
          const view = area.getBoundingClientRect();
          const r = element.getBoundingClientRect();
          return r.bottom > view.top && r.top < view.bottom && r.height > 0;
        };
        const drawnInView =
          kind === 'ours'
            ? () => [...area.querySelectorAll('.rz-page-slot')].filter(inView).every((slot) => slot.querySelector('[data-rendered]'))
            : () => {
                const { viewer } = window.__peer;
                for (let i = 0; i < viewer.pagesCount; i++) {
                  const view = viewer.getPageView(i);
                  if (inView(view.div) && view.renderingState !== 3) return false;
                }
                return true;
              };
        const times = [];
        // Where a step's time goes: the first frame after the scroll, the
        // start of the first page picture drawn for it, and frames slower
        // than 25 ms (the page's own work holding the frame).
        const detail = { frame: [], start: [], started: [], slowFrames: 0 };
        const started0 = { at: 0, frameSeen: false, lastFrame: 0 };
        const pictures = window.__benchPictures ?? (window.__benchPictures = []);
        const waitDrawn = (started) => {
          const now = performance.now();
          if (!started0.frameSeen) {
            started0.frameSeen = true;
            detail.frame.push(now - started);
          } else if (now - started0.lastFrame > 25) {
            detail.slowFrames++;
          }
          started0.lastFrame = now;
          if (drawnInView()) {
            const first = pictures.find((t) => t >= started);
            if (first !== undefined) detail.start.push(first - started);
            detail.started.push(pictures.length);
            pictures.length = 0;
            window.__benchDetail = detail;
            times.push(performance.now() - started);
            if (times.length < count) requestAnimationFrame(() => requestAnimationFrame(step));
            else done(times.sort((a, b) => a - b));
          } else {
            requestAnimationFrame(() => waitDrawn(started));
          }
        };
        const step = () => {
          const started = performance.now();
          started0.frameSeen = false;
          area.dispatchEvent(new WheelEvent('wheel', { bubbles: true }));
          area.scrollTop += area.clientHeight;
          requestAnimationFrame(() => waitDrawn(started));
        };
        const settleFirst = () => (drawnInView() ? step() : requestAnimationFrame(settleFirst));
        area.scrollTop = 0;
        requestAnimationFrame(settleFirst);
      }, kind, STEPS);
    await browser.execute(() => {
      if (window.__benchContextHooked) return;
      window.__benchContextHooked = true;
      const original = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (...args) {
        // Pages only, not thumbnails: ours are sized before this call, pdf.js's
        // still have the default size of a new canvas.
        const page = (this.width >= 300 && this.height >= 300) || (this.width === 300 && this.height === 150);
        if (page) (window.__benchPictures ??= []).push(performance.now());
        return original.apply(this, args);
      };
    });
    const stepDetail = () =>
      browser.execute(() => {
        const d = window.__benchDetail;
        const med = (v) => (v.length ? [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)] : NaN);
        const sum = d.started.reduce((a, b) => a + b, 0);
        return `first frame ${med(d.frame).toFixed(0)} ms, first picture started ${med(d.start).toFixed(0)} ms after the scroll, ${sum} pictures started in ${d.started.length} steps, ${d.slowFrames} slow frames`;
      });
    const oursZoom = await browser.execute(() => window.rovozirovStore.getState().getActiveTab().zoom);
    const oursSteps = await stepsUntilDrawn('ours');
    const oursDetail = await stepDetail();
    await browser.executeAsync(async (path, zoom, done) => {
      const bytes = await window.__benchRead(path);
      const area = document.querySelector('[data-testid="viewer-scroll"]').getBoundingClientRect();
      const host = document.createElement('div');
      host.style.cssText = `position:fixed;left:${area.left}px;top:${area.top}px;width:${area.width}px;height:${area.height}px;overflow:auto;z-index:1000;background:#444`;
      const inner = document.createElement('div');
      inner.className = 'pdfViewer';
      host.appendChild(inner);
      document.body.appendChild(host);
      const { EventBus, PDFViewer } = window.pdfjsViewer;
      const eventBus = new EventBus();
      const viewer = new PDFViewer({ container: host, viewer: inner, eventBus });
      const doc = await window.pdfjsLib.getDocument({
        data: bytes.slice(),
        cMapUrl: new URL('pdfjs/cmaps/', document.baseURI).href,
        cMapPacked: true,
        standardFontDataUrl: new URL('pdfjs/standard_fonts/', document.baseURI).href,
        isEvalSupported: false,
        worker: window.__benchPeerWorker,
      }).promise;
      window.__peer = { host, viewer, doc };
      eventBus.on('pagesinit', () => {
        viewer.currentScale = zoom / window.pdfjsLib.PixelsPerInch.PDF_TO_CSS_UNITS;
        eventBus.on('pagerendered', function first(event) {
          if (event.pageNumber !== 1) return;
          eventBus.off('pagerendered', first);
          done();
        });
      });
      viewer.setDocument(doc);
    }, pdfPath, oursZoom);
    await browser.pause(2000);
    await frames();
    const peerSteps = await stepsUntilDrawn('peer');
    const peerDetail = await stepDetail();
    const pageSizes = await browser.execute(() => {
      const ours = document.querySelector('.rz-page-slot[data-page-number="2"] .rz-page').getBoundingClientRect();
      const peer = window.__peer.viewer.getPageView(1).div.getBoundingClientRect();
      return `${ours.width.toFixed(0)} x ${ours.height.toFixed(0)} against ${peer.width.toFixed(0)} x ${peer.height.toFixed(0)}`;
    });
    console.log(`Scroll step of a screen until the pages in view are drawn (${STEPS} steps each, zoom ${oursZoom}, pages ${pageSizes} CSS pixels):`);
    console.log(`  RovoziRov median ${ms(median(oursSteps))}, 90th percentile ${ms(p90(oursSteps))}`);
    console.log(`  pdf.js PDFViewer${PEER_WORKER_STARTED ? ' (worker started beforehand)' : ''} median ${ms(median(peerSteps))}, 90th percentile ${ms(p90(peerSteps))}`);
    console.log(`  ratio ${(median(oursSteps) / median(peerSteps)).toFixed(2)} (goal: at most 1.0; load ${execFileSync('uptime').toString().trim().replace(/.*load average: /, '')})`);
    console.log(`  RovoziRov: ${oursDetail}`);
    console.log(`  pdf.js: ${peerDetail}`);
    if (STEPS_ONLY) {
      await app.close();
      removeDir(work);
      process.exit(0);
    }
    await browser.executeAsync(async (done) => {
      window.__peer.viewer.cleanup();
      window.__peer.host.remove();
      await window.__peer.doc.destroy();
      window.__peer = undefined;
      done();
    });
    await browser.execute(() => (document.querySelector('[data-testid="viewer-scroll"]').scrollTop = 0));
    await browser.waitUntil(
      () => browser.execute(() => document.querySelector('.rz-page-slot[data-page-number="1"] [data-rendered]') !== null),
      { timeout: 60000 },
    );
    await browser.pause(2000);
    await frames();

    await browser.execute(() => {
      const area = document.querySelector('[data-testid="viewer-scroll"]');
      window.__scroll = { worst: -Infinity, worstAt: 0, samples: 0, over: 0 };
      const measure = (event) => {
        const view = area.getBoundingClientRect();
        let visible = 0;
        for (const slot of area.querySelectorAll('.rz-page-slot')) {
          const r = slot.getBoundingClientRect();
          if (r.bottom > view.top && r.top < view.bottom) visible++;
        }
        const drawn = area.querySelectorAll('[data-rendered]').length;
        window.__scroll.samples++;
        if (drawn - visible > 2) window.__scroll.over++;
        if (drawn - visible > window.__scroll.worst) {
          const pages = [...area.querySelectorAll('[data-rendered]')].map((e) => e.closest('.rz-page-slot')?.dataset.pageNumber).join(',');
          // Seen at a scroll event or once a picture was shown or let go.
          const seenAt = Array.isArray(event) ? 'a picture shown or let go' : 'a scroll event';
          window.__scroll = { ...window.__scroll, worst: drawn - visible, worstAt: area.scrollTop, drawn, visible, pages, seenAt };
        }
      };
      window.__scrollObserver = new MutationObserver(measure);
      window.__scrollObserver.observe(area, { subtree: true, attributes: true, attributeFilter: ['data-rendered'] });
      area.addEventListener('scroll', measure);
    });
    const scrollStarted = Date.now();
    // A screen at a time, each shown for two frames, as a fast reader would page down.
    await browser.execute(() => {
      const area = document.querySelector('[data-testid="viewer-scroll"]');
      window.__scrolled = false;
      const step = () => {
        const before = area.scrollTop;
        area.dispatchEvent(new WheelEvent('wheel', { bubbles: true }));
        area.scrollTop = before + area.clientHeight;
        if (area.scrollTop === before) window.__scrolled = true;
        else requestAnimationFrame(() => requestAnimationFrame(step));
      };
      step();
    });
    await browser.waitUntil(() => browser.execute(() => window.__scrolled), { timeout: 1800000, interval: 1000 });
    await browser.waitUntil(
      () => browser.execute((n) => document.querySelector(`.rz-page-slot[data-page-number="${n}"] [data-rendered]`) !== null, PAGES),
      { timeout: 60000 },
    );
    const scrollSeconds = (Date.now() - scrollStarted) / 1000;
    await browser.pause(4000);
    await frames();
    const scroll = await browser.execute(() => {
      window.__scrollObserver.disconnect();
      return window.__scroll;
    });
    const after = residentKiB(webProcess);
    console.log(`Scrolling page 1 to ${PAGES} in the continuous view (${scrollSeconds.toFixed(1)} s, ${scroll.samples} samples):`);
    console.log(`  most drawn canvases beyond the visible pages: ${scroll.worst} (${scroll.drawn} drawn, ${scroll.visible} visible: pages ${scroll.pages} at ${scroll.worstAt} px, seen at ${scroll.seenAt}; goal: at most 2); samples over 2: ${scroll.over}`);
    console.log(`Scroll step of a screen in the continuous view, two frames: median ${ms(median(stepFrames))}, 90th percentile ${ms(p90(stepFrames))} (idle: ${ms(median(idleFrames))})`);
    console.log(`Web process resident memory: page 1 shown ${mib(baseline)}, after the scroll ${mib(after)}`);
    console.log(`  ratio ${(after / baseline).toFixed(2)} (goal: at most 1.5)`);
  }
} finally {
  await app.close();
  removeDir(work);
}
