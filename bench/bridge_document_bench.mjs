// A large scanned-like document through the page's command client in the real
// window: open it (readPdfBytes), rotate its first page (rotatePagesMem) and
// save it (saveWorkingPdf), timing each step beside qpdf rotating the same
// page on the command line, and sampling the resident memory of the back end
// (the rovozirov process) and of the web process while it runs.
//
// Run from the repository root after a build (uses the e2e harness and its
// npm packages, so run `ctest -L e2e` or `npm ci` in tests/e2e once):
//
//   ROVOZIROV_BIN=build/src/app/rovozirov node bench/bridge_document_bench.mjs [megabytes]   (default 100)

import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { removeDir, startApp } from '../tests/e2e/support/app.mjs';
import { scannedPdf } from '../tests/e2e/support/pdf.mjs';

const megabytes = Number(process.argv[2] ?? 100);
process.env.ROVOZIROV_BIN = resolve(process.env.ROVOZIROV_BIN ?? 'build/src/app/rovozirov');

function parentOf(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
  } catch {
    return 0;
  }
}
function descendsFrom(pid, ancestor) {
  for (let p = pid, hops = 0; p > 1 && hops < 16; p = parentOf(p), hops++) if (p === ancestor) return true;
  return false;
}
function processes() {
  return readdirSync('/proc').filter((name) => /^\d+$/.test(name)).map(Number);
}
function exeOf(pid) {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, 'latin1').split('\0')[0];
  } catch {
    return '';
  }
}
// The window this process started, and its web process.
function findProcesses() {
  const app = processes().find((pid) => exeOf(pid) === process.env.ROVOZIROV_BIN && descendsFrom(pid, process.pid));
  const web = processes().find((pid) => parentOf(pid) === app && exeOf(pid).endsWith('WebKitWebProcess'));
  return { app, web };
}
function memoryOf(pid) {
  try {
    const status = readFileSync(`/proc/${pid}/status`, 'utf8');
    const field = (name) => Number((status.match(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm')) ?? [0, 0])[1]) * 1024;
    return {
      rss: field('VmRSS'),
      peak: field('VmHWM'),
      anon: field('RssAnon'),
      file: field('RssFile'),
      shmem: field('RssShmem'),
    };
  } catch {
    return { rss: 0, peak: 0, anon: 0, file: 0, shmem: 0 };
  }
}

const mb = (bytes) => String(Math.round(bytes / 1048576) + 0);

const work = mkdtempSync(join(tmpdir(), 'rovozirov-bridge-bench-'));
const app = await startApp();
try {
  await app.browser.setTimeout({ script: 600000 });
  const input = join(work, 'scan.pdf');
  const output = join(work, 'scan_rotated.pdf');
  const document = scannedPdf(megabytes);
  writeFileSync(input, document);
  const { app: appPid, web: webPid } = findProcesses();
  if (!appPid || !webPid) throw new Error('cannot find the window and its web process');

  // At rest means the page has settled (its pdf.js worker started, its
  // first paint done): neither process moved by a megabyte in half a second.
  async function settle() {
    for (let last = null, waited = 0; waited < 15000; waited += 500) {
      const now = memoryOf(appPid).rss + memoryOf(webPid).rss;
      if (last !== null && Math.abs(now - last) < 1048576) return;
      last = now;
      await new Promise((resolve) => setTimeout(resolve, 500));
    }
  }
  await settle();
  // Each step runs on its own, with the resident memory of both processes
  // sampled while it runs; the page keeps every document it was given, as a
  // tab with its undo history does.
  const resting = { app: memoryOf(appPid), web: memoryOf(webPid) };
  const before = { app: resting.app.rss, web: resting.web.rss };
  const peaks = { app: before.app, web: before.web };
  const stepPeaks = [];
  async function step(script, ...args) {
    const start = { app: memoryOf(appPid).rss, web: memoryOf(webPid).rss };
    const peak = { ...start };
    const sampler = setInterval(() => {
      peak.app = Math.max(peak.app, memoryOf(appPid).rss);
      peak.web = Math.max(peak.web, memoryOf(webPid).rss);
    }, 5);
    const result = await app.browser.execute(script, ...args);
    if (step.settles) await settle();
    clearInterval(sampler);
    peaks.app = Math.max(peaks.app, peak.app);
    peaks.web = Math.max(peaks.web, peak.web);
    stepPeaks.push({ app: peak.app - start.app, web: peak.web - start.web });
    return result;
  }
  const open = await step(async (input) => {
    const t0 = performance.now();
    window.__bench = { opened: await window.rovozirovBackend.readPdfBytes(input) };
    return { ms: performance.now() - t0, size: window.__bench.opened.length };
  }, input);
  const rotate = await step(async () => {
    const t0 = performance.now();
    window.__bench.rotated = await window.rovozirovBackend.rotatePagesMem(window.__bench.opened, [1], 90);
    return { ms: performance.now() - t0, size: window.__bench.rotated.length };
  });
  const save = await step(async (output) => {
    const t0 = performance.now();
    window.__bench.saved = await window.rovozirovBackend.saveWorkingPdf(window.__bench.rotated, [], output);
    return { ms: performance.now() - t0, size: window.__bench.saved.length };
  }, output);
  const steps = { open: open.ms, rotate: rotate.ms, save: save.ms, sizes: [open.size, rotate.size, save.size] };
  const after = { app: memoryOf(appPid), web: memoryOf(webPid) };
  const roundTripPeaks = { ...peaks };

  // The saved document shown in a tab, as the page's open does: the viewer
  // hands it to pdf.js, which draws the first page and the thumbnails. The
  // web process is sampled until it settles.
  step.settles = true;
  const shown = await step(async () => {
    const t0 = performance.now();
    const store = window.rovozirovStore;
    store.getState().openTab('/bench/scan.pdf', 'scan.pdf', window.__bench.saved, null);
    const id = store.getState().activeTabId;
    const counted = () => (store.getState().tabs.find((tab) => tab.id === id)?.numPages ?? 0) > 0;
    await new Promise((resolve) => {
      if (counted()) return resolve();
      const stop = store.subscribe(() => {
        if (!counted()) return;
        stop();
        resolve();
      });
    });
    return { ms: performance.now() - t0 };
  });
  const shownGrowth = stepPeaks[3].web;

  const qpdfOut = join(work, 'scan_qpdf.pdf');
  const q0 = performance.now();
  const qpdf = spawnSync('qpdf', [input, '--rotate=+90:1', qpdfOut]);
  const qpdfMs = performance.now() - q0;
  const check = spawnSync('qpdf', ['--check', output], { encoding: 'utf8' });
  const rotation = spawnSync('pdfinfo', ['-f', '1', '-l', '1', output], { encoding: 'utf8' });

  const size = document.length;
  console.log(`document: ${megabytes} pages, ${mb(size)} MB (${size} bytes)`);
  console.log(`through the page's client (window, bridge, back end):`);
  console.log(`  open    readPdfBytes          ${steps.open.toFixed(0).padStart(6)} ms`);
  console.log(`  rotate  rotatePagesMem page 1 ${steps.rotate.toFixed(0).padStart(6)} ms`);
  console.log(`  save    saveWorkingPdf        ${steps.save.toFixed(0).padStart(6)} ms`);
  console.log(`  total                         ${(steps.open + steps.rotate + steps.save).toFixed(0).padStart(6)} ms`);
  console.log(`qpdf ${input.split('/').pop()} --rotate=+90:1 (command line) ${qpdfMs.toFixed(0).padStart(6)} ms (exit ${qpdf.status})`);
  console.log(`sizes: opened ${steps.sizes[0]}, rotated ${steps.sizes[1]}, saved ${steps.sizes[2]}, on disk ${statSync(output).size}`);
  console.log(`saved file: qpdf --check exit ${check.status}; page 1 rotated: ${/Page\s+1 rot:\s+90/.test(rotation.stdout ?? '')}`);
  console.log('resident memory (sampled every 5 ms):');
  for (const [name, key] of [['back end (rovozirov)', 'app'], ['web process', 'web']]) {
    const peaks = roundTripPeaks;
    const growth = stepPeaks.slice(0, 3).map((p) => `${mb(p[key])}`).join(' / ');
    console.log(
      `  ${name.padEnd(22)} at rest ${mb(before[key]).padStart(4)} MB, peak ${mb(peaks[key]).padStart(4)} MB ` +
        `(${(peaks[key] / size).toFixed(2)}x the document; high-water mark ${mb(after[key].peak)} MB); ` +
        `growth within open / rotate / save: ${growth} MB`,
    );
    const parts = (m) => `anonymous ${mb(m.anon)}, files ${mb(m.file)}, shared memory ${mb(m.shmem)} MB`;
    console.log(`  ${''.padEnd(22)} at rest: ${parts(resting[key])}; after the save: ${parts(after[key])}`);
    console.log(
      `  ${''.padEnd(22)} peak minus rest ${mb(peaks[key] - before[key]).padStart(4)} MB ` +
        `(${((peaks[key] - before[key]) / size).toFixed(2)}x the document)`,
    );
  }
  // The page keeps the three documents it was given (opened, rotated, saved):
  // what the web process grew by beyond them is what the road itself costs.
  const held = steps.sizes.reduce((sum, bytes) => sum + bytes, 0);
  const beyond = roundTripPeaks.web - before.web - held;
  console.log(
    `  web process beyond the ${mb(held)} MB of documents the page holds: ` +
      `${mb(beyond)} MB (${(Math.round((beyond / size) * 100) / 100 + 0).toFixed(2)}x the document)`,
  );
  console.log(
    `shown in a tab (viewer, pdf.js): page count after ${shown.ms.toFixed(0)} ms; the web process grew by ` +
      `${mb(shownGrowth)} MB (${(shownGrowth / size).toFixed(2)}x the document) until it settled, ` +
      `to ${mb(peaks.web)} MB (${(peaks.web / size).toFixed(2)}x)`,
  );
} finally {
  await app.close();
  removeDir(work);
}
