// Where a scroll step's time goes in the continuous view of 1000 pages, ours
// against pdf.js's PDFViewer: a timeline of the page's main-thread work per
// step (frames, visibility callbacks, scroll handlers, store updates with
// React's commit, page pictures started and shown), and the web process's
// CPU time per step. Each step is announced by a wheel event, as a user's
// scroll is, so ours follows it with its current page. Not a test.
// Run: ROVOZIROV_BIN=... node bench/ui/viewerTrace.mjs [steps]
// Options (environment): TRACE_ROUNDS, rounds of ours and the peer taking
// turns (default 1); TRACE_SHOW, steps whose timeline is printed (default 4,
// 0 for the medians only); TRACE_MIN, the shortest callback printed (ms);
// TRACE_CSS, style sheets separated by '|||', each tried on ours as a variant
// of its own; TRACE_CTX, canvas context options as JSON, likewise;
// TRACE_PEER_IO=1 gives the peer visibility watchers over all its pages;
// TRACE_ONLY names the one variant to run (ours, peer, css0, ...);
// TRACE_NOFOLLOW=1 adds a variant of ours scrolled without the wheel event,
// so its current page stays where it was; TRACE_LAYOUT=1 forces style and
// layout after each timed callback, so the work each leaves for the frame
// shows as a 'layout' entry of its own; TRACE_ANNOUNCE names a file that
// holds the web process id and the variant while a variant runs ('idle'
// between), for a profiler to follow.

import { readdirSync, readFileSync, writeFileSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { execFileSync } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { removeDir, startApp } from '../../tests/e2e/support/app.mjs';
import { longPdf } from '../../tests/e2e/support/viewerPdfs.mjs';
import { webProcessOf } from './webProcess.mjs';

// CPU time (ms) of the web process: all its threads, and its main thread.
function cpuOf(pid) {
  const ticks = (path) => {
    const f = readFileSync(path, 'utf8').split(') ')[1].split(' ');
    return (Number(f[11]) + Number(f[12])) * 10;
  };
  let all = 0;
  for (const tid of readdirSync(`/proc/${pid}/task`)) {
    try {
      all += ticks(`/proc/${pid}/task/${tid}/stat`);
    } catch {
      // a thread that ended
    }
  }
  return { all, main: ticks(`/proc/${pid}/task/${pid}/stat`) };
}

const here = dirname(fileURLToPath(import.meta.url));
const repo = join(here, '..', '..');
const pdfjsDir = join(repo, 'web', 'node_modules', 'pdfjs-dist');
const STEPS = Number(process.argv[2] ?? 30);
const SHOW = Number(process.env.TRACE_SHOW ?? 4);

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

const work = mkdtempSync(join(tmpdir(), 'rovozirov-trace-'));
const pdfPath = join(work, 'long.pdf');
writeFileSync(pdfPath, longPdf(1000));
const workerName = readdirSync(join(repo, 'web', 'dist', 'assets')).find((name) => name.startsWith('pdf.worker'));
const app = await startApp();
const browser = app.browser;
await browser.setTimeout({ script: 600000 });

// Hooks: every rAF, timeout, IntersectionObserver and scroll-listener callback
// is timed (with the microtasks it leaves, React's commit among them).
const hooks = () => {
  const log = (window.__trace = []);
  const now = () => performance.now();
  const timed = (kind, fn, label) =>
    function (...args) {
      const t0 = now();
      try {
        return fn.apply(this, args);
      } finally {
        const t1 = now();
        queueMicrotask(() =>
          queueMicrotask(() => {
            if (!window.__traceOn) return;
            const t2 = now();
            log.push([kind, t0, t1, t2, label]);
            // The style and layout work this callback left, forced here so it is told apart.
            if (window.__traceLayout) {
              void document.documentElement.offsetHeight;
              const t3 = now();
              if (t3 - t2 > 0.05) log.push(['layout', t2, t3, t3, `after ${kind}:${String(label).slice(0, 30)}`]);
            }
          }),
        );
      }
    };
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf(timed('raf', cb, (cb.name || String(cb).slice(0, 50)).replace(/\s+/g, ' ')));
  const st = window.setTimeout.bind(window);
  window.setTimeout = (cb, ms, ...a) => (typeof cb === 'function' ? st(timed('timeout', cb, `${ms ?? 0}`), ms, ...a) : st(cb, ms, ...a));
  const IO = window.IntersectionObserver;
  window.IntersectionObserver = class extends IO {
    constructor(cb, options) {
      super(timed('io', cb, options?.rootMargin ?? ''), options);
    }
  };
  const add = EventTarget.prototype.addEventListener;
  EventTarget.prototype.addEventListener = function (type, fn, options) {
    if ((type === 'scroll' || type === 'message' || type === 'wheel') && typeof fn === 'function') {
      const wrapped = (fn.__traced ??= timed(type, fn, this.constructor.name));
      return add.call(this, type, wrapped, options);
    }
    return add.call(this, type, fn, options);
  };
  const remove = EventTarget.prototype.removeEventListener;
  EventTarget.prototype.removeEventListener = function (type, fn, options) {
    return remove.call(this, type, fn?.__traced ?? fn, options);
  };
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (...args) {
    if (window.__traceOn && this.width * this.height >= 300 * 150) log.push(['pic', now(), now(), now(), `${this.width}x${this.height}`]);
    if (window.__ctxOptions && args[0] === '2d' && this.width * this.height >= 300 * 300) args[1] = { ...(args[1] ?? {}), ...window.__ctxOptions };
    return getContext.apply(this, args);
  };
};

try {
  await (await browser.$('[data-testid="start-screen"]')).waitForDisplayed({ timeout: 30000 });
  await browser.execute(hooks);
  await browser.execute(moduleAsScript(join(pdfjsDir, 'build', 'pdf.min.mjs'), 'pdfjsLib'));
  await browser.execute(moduleAsScript(join(pdfjsDir, 'web', 'pdf_viewer.mjs'), 'pdfjsViewer'));
  await browser.execute((worker) => {
    window.pdfjsLib.GlobalWorkerOptions.workerSrc = new URL(`assets/${worker}`, document.baseURI).href;
    window.__peerWorker = new window.pdfjsLib.PDFWorker();
  }, workerName);
  app.dialogScript({ open: [pdfPath] });
  await browser.keys(['Control', 'o']);
  await (await browser.$('[data-testid="active-page"] [data-rendered]')).waitForExist({ timeout: 60000 });
  await (await browser.$('[title="Continuous"]')).click();
  await browser.waitUntil(
    () => browser.execute(() => document.querySelectorAll('.rz-page-slot').length === 1000 && document.querySelector('.rz-page-slot[data-page-number="1"] [data-rendered]') !== null),
    { timeout: 60000 },
  );
  if (process.env.TRACE_CSS) {
    await browser.execute((list) => {
      list.forEach((css, i) => {
        const style = document.createElement('style');
        style.textContent = css;
        style.dataset.trace = `css${i}`;
        document.head.appendChild(style);
        style.disabled = true;
      });
    }, process.env.TRACE_CSS.split('|||'));
    await browser.pause(1000);
  }
  await browser.pause(5000);

  const run = (kind) =>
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
      const observer = new MutationObserver((records) => {
        for (const r of records) {
          if (r.type === 'attributes' && r.target.hasAttribute?.('data-rendered')) {
            window.__trace.push(['shown', performance.now(), performance.now(), performance.now(), r.target.closest('[data-page-number]')?.dataset.pageNumber]);
          }
        }
      });
      observer.observe(area, { subtree: true, attributes: true, attributeFilter: ['data-rendered'] });
      const steps = [];
      const raf = window.requestAnimationFrame;
      const waitDrawn = (step) => {
        if (drawnInView()) {
          step.drawn = performance.now();
          steps.push(step);
          if (steps.length < count) raf(() => raf(go));
          else {
            // Let the last step's work land in the log.
            setTimeout(() => {
              window.__traceOn = false;
              observer.disconnect();
              done({ steps, log: window.__trace.splice(0) });
            }, 500);
          }
        } else raf(() => waitDrawn(step));
      };
      const go = () => {
        const step = { at: performance.now() };
        // As a user's scrolling: the viewer follows it with its current page.
        if (!window.__traceNoWheel) area.dispatchEvent(new WheelEvent('wheel', { bubbles: true }));
        const t1 = performance.now();
        const height = area.clientHeight;
        const t2 = performance.now();
        area.scrollTop += height;
        // The wheel's handlers, the layout the height's read forces, and the scroll itself.
        step.go = [t1 - step.at, t2 - t1, performance.now() - t2];
        raf(() => waitDrawn(step));
      };
      area.scrollTop = 0;
      setTimeout(() => {
        window.__trace.length = 0;
        window.__traceOn = true;
        raf(go);
      }, 1500);
    }, kind, STEPS);

  const report = (kind, { steps, log }) => {
    log.sort((a, b) => a[1] - b[1]);
    const times = steps.map((s) => s.drawn - s.at).sort((a, b) => a - b);
    const med = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
    const goOf = (s) => log.find((e) => e[0] === 'raf' && e[4] === 'go' && Math.abs(e[1] - s.at) < 1);
    const frameOf = (s) => log.find((e) => e[0] === 'raf' && String(e[4]).includes('waitDrawn') && e[1] > s.at + 1);
    const parts = steps.map((s) => {
      const g = goOf(s);
      const f = frameOf(s);
      return { go: g ? g[2] - g[1] : NaN, gap: g && f ? f[1] - g[2] : NaN };
    });
    console.log(`\n== ${kind}: median step ${times[Math.floor(times.length / 2)].toFixed(0)} ms; go ${med(parts.map((p) => p.go)).toFixed(1)} (wheel ${med(steps.map((s) => s.go[0])).toFixed(1)}, height read ${med(steps.map((s) => s.go[1])).toFixed(1)}, scrollTop ${med(steps.map((s) => s.go[2])).toFixed(1)}), go end to next frame ${med(parts.map((p) => p.gap)).toFixed(1)}`);
    // Per kind of work, median busy ms per step (callback plus its microtasks) inside the step.
    const per = {};
    for (const s of steps) {
      const busy = {};
      for (const [k, t0, , t2, label] of log) {
        if (t0 < s.at || t0 > s.drawn) continue;
        const name = k === 'raf' || k === 'timeout' ? `${k}:${String(label).slice(0, 30)}` : k;
        busy[name] = (busy[name] ?? 0) + (t2 - t0);
      }
      for (const [name, v] of Object.entries(busy)) (per[name] ??= []).push(v);
    }
    if (SHOW === 0) return med(times);
    for (const [name, v] of Object.entries(per).sort((a, b) => b[1].reduce((x, y) => x + y, 0) - a[1].reduce((x, y) => x + y, 0))) {
      const total = v.reduce((x, y) => x + y, 0);
      console.log(`  ${name.padEnd(42)} in ${String(v.length).padStart(3)} steps, mean ${(total / steps.length).toFixed(1)} ms/step`);
    }
    for (const s of steps.slice(5, 5 + SHOW)) {
      console.log(`  step at ${s.at.toFixed(0)}, drawn +${(s.drawn - s.at).toFixed(0)}`);
      const next = steps[steps.indexOf(s) + 1]?.at ?? Infinity;
      for (const [k, t0, t1, t2, label] of log) {
        if (t0 < s.at - 1 || t0 >= next) continue;
        if (t2 - t0 < Number(process.env.TRACE_MIN ?? 0.5) && k !== 'pic' && k !== 'shown') continue;
        console.log(`    +${(t0 - s.at).toFixed(1).padStart(6)} ${k.padEnd(7)} ${(t1 - t0).toFixed(1).padStart(5)} (+mt ${(t2 - t1).toFixed(1)}) ${String(label).slice(0, 60)}`);
      }
    }
    return med(times);
  };

  await browser.executeAsync(async (path, zoom, done) => {
    const bytes = await window.rovozirovBackend.readPdfBytes(path);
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
    const doc = await window.pdfjsLib.getDocument({ data: bytes.slice(), isEvalSupported: false, worker: window.__peerWorker }).promise;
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
  }, pdfPath, await browser.execute(() => window.rovozirovStore.getState().getActiveTab().zoom));
  if (process.env.TRACE_PEER_IO === '1') {
    await browser.execute(() => {
      const { host, viewer } = window.__peer;
      for (const margin of ['0px', '100% 0px 100% 0px']) {
        const io = new IntersectionObserver(() => {}, { root: host, rootMargin: margin });
        for (let i = 0; i < viewer.pagesCount; i++) io.observe(viewer.getPageView(i).div);
      }
    });
  }
  await browser.pause(3000);
  console.log(
    await browser.execute(() => {
      const ours = document.querySelector('.rz-pages');
      const peer = window.__peer.viewer.viewer;
      const count = (root) => root.querySelectorAll('*').length;
      return `elements: ours ${count(ours)} in ${ours.children.length} slots, pdf.js ${count(peer)} in ${peer.children.length} pages`;
    }),
  );
  await browser.execute((on) => (window.__traceLayout = on), process.env.TRACE_LAYOUT === '1');
  const ROUNDS = Number(process.env.TRACE_ROUNDS ?? 1);
  const cssVariants = process.env.TRACE_CSS ? process.env.TRACE_CSS.split('|||') : [];
  const ctxVariants = process.env.TRACE_CTX ? process.env.TRACE_CTX.split('|||') : [];
  const variants = [
    'ours',
    ...cssVariants.map((_, i) => `css${i}`),
    ...ctxVariants.map((_, i) => `ctx${i}`),
    ...(process.env.TRACE_NOFOLLOW === '1' ? ['nofollow'] : []),
    'peer',
  ].filter((v) => !process.env.TRACE_ONLY || v === process.env.TRACE_ONLY);
  const summary = {};
  const cpu = {};
  const webPid = webProcessOf(app.dataHome);
  const setVariant = (v) =>
    browser.execute((v, ctx) => {
      window.__ctxOptions = v.startsWith('ctx') ? JSON.parse(ctx[Number(v.slice(3))]) : undefined;
      // No wheel before the scroll: the scroll is taken for the viewer's own and not followed.
      window.__traceNoWheel = v === 'nofollow';
      // Going to a page from elsewhere makes the viewer's next scrolls its own.
      if (v === 'nofollow') window.rovozirovStore.getState().setCurrentPage(2);
      window.__peer.host.style.display = v === 'peer' ? '' : 'none';
      for (const style of document.querySelectorAll('style[data-trace]')) style.disabled = style.dataset.trace !== v;
    }, v, ctxVariants);
  for (let round = 0; round < ROUNDS; round++) {
    for (const v of round % 2 ? [...variants].reverse() : variants) {
      await setVariant(v);
      await browser.pause(1000);
      if (process.env.TRACE_ANNOUNCE) writeFileSync(process.env.TRACE_ANNOUNCE, `${webPid} ${v}\n`);
      const before = cpuOf(webPid);
      const result = await run(v === 'peer' ? 'peer' : 'ours');
      const after = cpuOf(webPid);
      if (process.env.TRACE_ANNOUNCE) writeFileSync(process.env.TRACE_ANNOUNCE, 'idle\n');
      (summary[v] ??= []).push(report(v, result));
      if (v !== 'peer') console.log(`current page after the run: ${await browser.execute(() => window.rovozirovStore.getState().getActiveTab().currentPage)}`);
      ((cpu[v] ??= { all: [], main: [] }).all).push((after.all - before.all) / STEPS);
      cpu[v].main.push((after.main - before.main) / STEPS);
    }
  }
  const med = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
  console.log(`\nload ${execFileSync('uptime').toString().trim().replace(/.*load average: /, '')}`);
  cssVariants.forEach((css, i) => console.log(`css${i}: ${css}`));
  ctxVariants.forEach((ctx, i) => console.log(`ctx${i}: ${ctx}`));
  for (const [v, list] of Object.entries(summary)) {
    console.log(`${v.padEnd(9)} step medians ${list.map((x) => x.toFixed(0)).join(' ')} -> median ${med(list).toFixed(0)} ms; web process CPU per step ${med(cpu[v].all).toFixed(1)} ms, main thread ${med(cpu[v].main).toFixed(1)} ms`);
  }
} finally {
  await app.close();
  removeDir(work);
}
