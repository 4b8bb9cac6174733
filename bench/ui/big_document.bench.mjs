// A one-page edit of a big scanned document in the real window, against the
// command-line tools doing the same to the same file. Prints figures; not a
// test (run: node bench/ui/big_document.bench.mjs with ROVOZIROV_BIN naming
// the built program, as for the end-to-end tests).
//
// The document: the 100 MB, 299-page scan that bench/scan_pdf writes (each
// page one generated JPEG picture of a printed sheet, a classic
// cross-reference table), made fresh in a temporary folder by the built
// scan_pdf (ROVOZIROV_SCAN_PDF names it; by default it is found beside the
// program's build folder).
//
//  1. The whole edit through the window, each step from the user's action to
//     its result: open (the dialog's answer to page 1 drawn), Rotate Right
//     (the click to the turned page drawn), Ctrl+S (the key to the file
//     replaced on disk, and to the window clean again). Against
//     `qpdf --rotate=+90:1` of the same file (goal: at most 3x); the save's
//     file replacement against `dd conv=fsync` of the same size (goal: at
//     most 1.5x). The peers run after each edit (best of three each), so a
//     load that comes and goes on the machine meets both sides; medians
//     are compared.
//  2. The web process's resident memory: at rest before any document, after
//     the opening (3 s after page 1 is drawn, while the sidebar's thumbnails
//     may still be in the making, and again 3 s after they are all shown),
//     after six rotations of page 1 and after the save that resets the undo
//     history, against the budget: the document versions the window keeps
//     (their bytes), plus the resting size, plus one document.
//
// Options (environment): ROVOZIROV_BENCH_RUNS, the edits timed (default 3;
// the median is printed).

import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { removeDir, startApp } from '../../tests/e2e/support/app.mjs';
import { webProcessOf } from './webProcess.mjs';

/** The thumbnails the sidebar shows of the scan's first pages. */
const THUMBNAILS = 40;
const RUNS = Math.max(1, Number(process.env.ROVOZIROV_BENCH_RUNS ?? 3));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(0)} ms`;
const mib = (bytes) => `${(bytes / 1048576).toFixed(0)} MiB`;
const sleep = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

function scanTool() {
  if (process.env.ROVOZIROV_SCAN_PDF) return process.env.ROVOZIROV_SCAN_PDF;
  // ROVOZIROV_BIN is <build>/src/app/rovozirov.
  const tool = join(dirname(process.env.ROVOZIROV_BIN ?? ''), '..', '..', 'bench', 'scan_pdf');
  if (!existsSync(tool)) throw new Error('scan_pdf not found: build the benchmarks or set ROVOZIROV_SCAN_PDF');
  return tool;
}

const residentBytes = (pid) =>
  1024 * Number(readFileSync(`/proc/${pid}/status`, 'utf8').split('\n').find((l) => l.startsWith('VmRSS:')).split(/\s+/)[1]);

/** The fastest of three runs of a program, in milliseconds. */
function bestOf(argv) {
  let best = Infinity;
  for (let i = 0; i < 3; i++) {
    const started = performance.now();
    try {
      execFileSync(argv[0], argv.slice(1), { stdio: 'pipe' });
    } catch (error) {
      if (error.status !== 3) throw error; // qpdf: warnings only
    }
    best = Math.min(best, performance.now() - started);
  }
  return best;
}

const work = mkdtempSync(join(tmpdir(), 'rovozirov-bench-big-'));
const scan = join(work, 'scan.pdf');
execFileSync(scanTool(), [scan], { stdio: 'inherit' });
const size = statSync(scan).size;
const original = readFileSync(scan);

const app = await startApp();
const browser = app.browser;
await browser.setTimeout({ script: 600000 });
const frames = () => browser.executeAsync((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
const idle = () =>
  browser.waitUntil(() => browser.execute(() => window.rovozirovStore.getState().busyMessage === null), { timeout: 120000, interval: 20 });
const settle = async () => {
  await idle();
  await frames();
  await sleep(3000);
  await frames();
};
const clickId = async (id) => (await browser.$(`[data-testid="${id}"]`)).click();

/**
 * Resolves window.__bench[name] once a page canvas is drawn: any ("drawn"),
 * or one wider than tall ("turned", a portrait page turned).
 */
const watchDrawn = (name, kind) =>
  browser.execute(
    (name, kind) => {
      window.__bench ??= {};
      delete window.__bench[name];
      const passes = (element) => {
        const { width, height } = element.getBoundingClientRect();
        return width > 0 && (kind !== 'turned' || width > height);
      };
      const seen = () => [...document.querySelectorAll('[data-testid="page-canvas"][data-rendered]')].some(passes);
      const observer = new MutationObserver(() => {
        if (!seen()) return;
        observer.disconnect();
        requestAnimationFrame(() => (window.__bench[name] = performance.now()));
      });
      observer.observe(document.body, { subtree: true, attributes: true, childList: true, attributeFilter: ['data-rendered', 'width', 'height'] });
    },
    name,
    kind,
  );
const benchTime = (name) =>
  browser.waitUntil(() => browser.execute((n) => window.__bench?.[n], name), { timeout: 120000, interval: 20 });

try {
  await (await browser.$('[data-testid="start-screen"]')).waitForDisplayed({ timeout: 30000 });
  await settle();
  const webProcess = webProcessOf(app.dataHome);
  const resting = residentBytes(webProcess);
  const runs = [];
  let memory = null;
  for (let run = 0; run < RUNS; run++) {
    execFileSync('cp', [scan, join(work, 'edit.pdf')]);
    const target = join(work, 'edit.pdf');

    // Open: the dialog's answer to page 1 drawn.
    await browser.execute(() => (window.__bench = {}));
    await watchDrawn('opened', 'drawn');
    await browser.execute(() => {
      const read = window.rovozirovBackend.readPdfBytes;
      window.rovozirovBackend.readPdfBytes = (path) => {
        window.__bench.answered ??= performance.now();
        window.rovozirovBackend.readPdfBytes = read;
        return read(path);
      };
    });
    app.dialogScript({ open: [target] });
    await browser.keys(['Control', 'o']);
    await benchTime('opened');
    await idle();
    const open = await browser.execute(() => window.__bench.opened - window.__bench.answered);
    if (run === 0) {
      await settle();
      memory = { opened: residentBytes(webProcess) };
      // The opening's background work ends with the sidebar's thumbnails:
      // the window at rest with the document open.
      await browser.waitUntil(
        () => browser.execute((n) => document.querySelectorAll('[data-testid="pages-view"] img').length >= n, THUMBNAILS),
        { timeout: 120000, interval: 50 },
      );
      await settle();
      memory.thumbnailed = residentBytes(webProcess);
    }

    // Rotate Right: the click to the turned page drawn (wider than tall).
    await clickId('ribbon-tab-home');
    await clickId('home-rotate');
    await watchDrawn('turned', 'turned');
    await browser.execute(() => {
      const item = document.querySelector('[data-testid="menu-rotate-right"]');
      item.addEventListener('click', () => (window.__bench.clicked = performance.now()), { once: true, capture: true });
      const api = window.rovozirovBackend;
      const rotatePagesMem = api.rotatePagesMem;
      api.rotatePagesMem = (...args) => {
        api.rotatePagesMem = rotatePagesMem;
        window.__bench.asked = performance.now();
        return rotatePagesMem(...args).finally(() => (window.__bench.answered = performance.now()));
      };
      const unsubscribe = window.rovozirovStore.subscribe((state) => {
        if (state.getActiveTab()?.history.length > 1) {
          unsubscribe();
          window.__bench.pushed = performance.now();
        }
      });
    });
    await clickId('menu-rotate-right');
    await benchTime('turned');
    await idle();
    const rotate = await browser.execute(() => window.__bench.turned - window.__bench.clicked);
    const rotateParts = await browser.execute(() => {
      const b = window.__bench;
      return { call: b.answered - b.asked, kept: b.pushed - b.answered, drawn: b.turned - b.pushed };
    });

    if (run === 0) {
      // Five more turns: six versions after the opened one.
      for (let turn = 2; turn <= 6; turn++) {
        await clickId('home-rotate');
        await clickId('menu-rotate-right');
        await browser.waitUntil(
          () => browser.execute((n) => window.rovozirovStore.getState().getActiveTab().history.length === n, turn + 1),
          { timeout: 120000, interval: 20 },
        );
        await idle();
      }
      await settle();
      memory.turned = residentBytes(webProcess);
      memory.kept = await browser.execute(() => {
        const buffers = new Set();
        let bytes = 0;
        for (const entry of window.rovozirovStore.getState().getActiveTab().history) {
          if (buffers.has(entry.pdfBytes.buffer)) continue;
          buffers.add(entry.pdfBytes.buffer);
          bytes += entry.pdfBytes.buffer.byteLength;
        }
        return { bytes, versions: buffers.size };
      });
    }

    // Ctrl+S: the key to the file replaced, and to the window clean again.
    const inode = statSync(target).ino;
    await browser.execute(() => {
      window.__bench.saveKey = performance.now();
      const unsubscribe = window.rovozirovStore.subscribe((state) => {
        const tab = state.getActiveTab();
        if (tab && !tab.isDirty && state.busyMessage === null) {
          unsubscribe();
          window.__bench.clean = performance.now();
        }
      });
    });
    const keyAt = performance.now();
    await browser.keys(['Control', 's']);
    while (statSync(target).ino === inode) await sleep(2);
    const replaced = performance.now() - keyAt;
    await benchTime('clean');
    const clean = await browser.execute(() => window.__bench.clean - window.__bench.saveKey);
    const saved = readFileSync(target);
    if (!saved.subarray(0, original.length).equals(original)) console.log('  note: the save rewrote the file whole');
    execFileSync('qpdf', ['--check', target], { stdio: 'pipe' });

    if (run === 0) {
      await settle();
      memory.saved = residentBytes(webProcess);
    }
    const figures = { open, rotate, rotateParts, replaced, clean };
    await browser.execute(() => {
      const s = window.rovozirovStore.getState();
      s.closeTab(s.activeTabId);
    });
    await (await browser.$('[data-testid="start-screen"]')).waitForDisplayed({ timeout: 30000 });
    await settle();
    // The peers after each edit, with the window at rest: a load that comes
    // and goes on the machine meets both sides.
    figures.qpdf = bestOf(['qpdf', '--rotate=+90:1', scan, join(work, 'qpdf.pdf')]);
    figures.dd = bestOf(['dd', `if=${scan}`, `of=${join(work, 'dd.pdf')}`, 'bs=1M', 'conv=fsync', 'status=none']);
    runs.push(figures);
  }

  const pick = (key) => median(runs.map((r) => r[key]));
  const qpdf = pick('qpdf');
  const dd = pick('dd');
  const whole = pick('open') + pick('rotate') + pick('replaced');
  const load = execFileSync('uptime').toString().trim().replace(/.*load average: /, '');
  console.log(`One-page edit of a ${(size / 1e6).toFixed(1)} MB, 299-page scan (median of ${RUNS}, load ${load}):`);
  for (const r of runs) {
    const p = r.rotateParts;
    console.log(`  run: open ${ms(r.open)}, rotate ${ms(r.rotate)} (back end ${ms(p.call)}, kept as a version ${ms(p.kept)}, drawn ${ms(p.drawn)}), save to file replaced ${ms(r.replaced)}, to clean ${ms(r.clean)}; qpdf --rotate ${ms(r.qpdf)}, dd ${ms(r.dd)}`);
  }
  console.log(`  whole edit (open + rotate + file replaced) ${ms(whole)}   qpdf --rotate ${ms(qpdf)}   ratio ${(whole / qpdf).toFixed(2)} (goal: at most 3)`);
  console.log(`  Ctrl+S to the file replaced ${ms(pick('replaced'))}   dd conv=fsync ${ms(dd)}   ratio ${(pick('replaced') / dd).toFixed(2)} (goal: at most 1.5)`);
  const budget = (kept) => kept + resting + size;
  console.log(`Web process resident memory (resting ${mib(resting)}, document ${mib(size)}):`);
  console.log(`  opened        ${mib(memory.opened)}   budget ${mib(budget(size))} (one version kept; 3 s after page 1 is drawn)`);
  console.log(`  thumbnailed   ${mib(memory.thumbnailed)}   budget ${mib(budget(size))} (one version kept; 3 s after the thumbnails are shown)`);
  console.log(`  six rotations ${mib(memory.turned)}   budget ${mib(budget(memory.kept.bytes))} (${memory.kept.versions} buffers of versions kept, ${mib(memory.kept.bytes)})`);
  console.log(`  after save    ${mib(memory.saved)}   budget ${mib(budget(size))} (one version kept)`);
} finally {
  await app.close();
  removeDir(work);
}
