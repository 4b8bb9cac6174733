// Starts the real rovozirov window under a private virtual display and
// attaches WebdriverIO to it through WebKitWebDriver.
//
// Environment:
//   ROVOZIROV_BIN      the rovozirov executable (required)
//   ROVOZIROV_E2E_OUT  where screenshots and logs go (default: a temporary folder)
//   ROVOZIROV_E2E_XVFB "0" to use the caller's DISPLAY instead of a private Xvfb

import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, readdirSync, readFileSync, readlinkSync, realpathSync, writeFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { remote } from 'webdriverio';
import { decodePng } from './png.mjs';

export const outDir = process.env.ROVOZIROV_E2E_OUT || mkdtempSync(join(tmpdir(), 'rovozirov-e2e-out-'));
mkdirSync(outDir, { recursive: true });

function appBinary() {
  const bin = process.env.ROVOZIROV_BIN;
  if (!bin) throw new Error('ROVOZIROV_BIN must name the rovozirov executable');
  return bin;
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function waitFor(check, what, timeoutMs = 20000, intervalMs = 100) {
  const deadline = Date.now() + timeoutMs;
  return new Promise((resolve, reject) => {
    const attempt = async () => {
      try {
        const value = await check();
        if (value) return resolve(value);
      } catch {
        // not ready yet
      }
      if (Date.now() > deadline) return reject(new Error(`timed out waiting for ${what}`));
      setTimeout(attempt, intervalMs);
    };
    attempt();
  });
}

// A virtual display of our own: Xvfb picks a free display number and tells
// us on a pipe, so parallel test files never race for one.
async function startXvfb() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  let stderr = '';
  xvfb.stderr.on('data', (chunk) => (stderr += chunk));
  const display = await new Promise((resolve, reject) => {
    let text = '';
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(`:${text.trim()}`);
    });
    xvfb.on('exit', (code) => reject(new Error(`Xvfb exited (${code}): ${stderr}`)));
  });
  // The display lives as long as this test process, not longer.
  xvfb.stdio[3].destroy();
  xvfb.stderr.destroy();
  xvfb.unref();
  return { display, stop: () => xvfb.kill('SIGTERM') };
}

async function driverReady(port) {
  const response = await fetch(`http://127.0.0.1:${port}/status`);
  return response.ok;
}

// A fresh data folder (the window's local storage lives there); pass the same
// one to a second start to see what survives a restart.
export function newDataHome() {
  return mkdtempSync(join(tmpdir(), 'rovozirov-e2e-data-'));
}

// Starts the display (once per process), the driver and the window.
// `env` adds to the window's environment; `realDialogs` shows the GTK dialogs
// instead of answering them from the dialog script. Returns { browser, dialogScript(answers), close() }.
let sharedDisplay = null;
export async function startApp({ dataHome: givenDataHome, env: extraEnv = {}, realDialogs = false } = {}) {
  const dataHome = givenDataHome ?? newDataHome();
  const env = { ...process.env, ...extraEnv, XDG_DATA_HOME: join(dataHome, 'data'), XDG_CACHE_HOME: join(dataHome, 'cache') };
  if (process.env.ROVOZIROV_E2E_XVFB !== '0' || !env.DISPLAY) {
    if (!sharedDisplay) {
      sharedDisplay = await startXvfb();
      process.on('exit', () => sharedDisplay && sharedDisplay.stop());
    }
    env.DISPLAY = sharedDisplay.display;
  }
  const scriptPath = join(dataHome, 'dialog-script.json');
  writeFileSync(scriptPath, '{}');

  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
    env,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let driverLog = '';
  driver.stdout.on('data', (chunk) => (driverLog += chunk));
  driver.stderr.on('data', (chunk) => (driverLog += chunk));
  await waitFor(() => driverReady(port), 'WebKitWebDriver');

  let browser;
  try {
    browser = await remote({
      hostname: '127.0.0.1',
      port,
      path: '/',
      logLevel: 'error',
      // A long script (a 20 MB round trip on a loaded machine) is waited for
      // as long as the test may run, not cut off and sent again.
      connectionRetryTimeout: 540000,
      capabilities: {
        'wdio:enforceWebDriverClassic': true,
        'webkitgtk:browserOptions': {
          binary: appBinary(),
          args: realDialogs ? ['--automation'] : ['--automation', `--dialog-script=${scriptPath}`],
        },
      },
    });
    await browser.waitUntil(
      async () => browser.execute(() => location.href.startsWith('app://localhost/') && document.readyState === 'complete'),
      { timeout: 20000, timeoutMsg: 'the page did not load' },
    );
  } catch (error) {
    driver.kill('SIGTERM');
    throw new Error(`${error.message}\n--- WebKitWebDriver log ---\n${driverLog}`);
  }

  return {
    browser,
    dataHome,
    display: env.DISPLAY,
    // The answers the window's dialogs give while the test runs (see the
    // shell's dialog script): {open, save, message, record}.
    dialogScript(answers) {
      writeFileSync(scriptPath, JSON.stringify(answers));
    },
    async close() {
      try {
        await browser.deleteSession();
      } catch {
        // the window may already be gone
      }
      driver.kill('SIGTERM');
      await new Promise((resolve) => (driver.exitCode !== null ? resolve() : driver.on('exit', resolve)));
      if (!givenDataHome) removeDir(dataHome);
    },
  };
}

// Calls the bridge from the page and hands back {ok: true, value} or
// {ok: false, error, type} (the rejection as the page receives it).
export async function invoke(browser, name, args) {
  return browser.execute(
    async (name, args) => {
      try {
        return { ok: true, value: await window.__ROVOZIROV__.invoke(name, args) };
      } catch (rejection) {
        return { ok: false, text: rejection, type: typeof rejection };
      }
    },
    name,
    args,
  );
}

// The web engine's helper processes may still be writing their caches for a
// moment after the window has gone.
export function removeDir(dir) {
  try {
    rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  } catch {
    // a leftover temporary folder is no test failure
  }
}

// Saves a screenshot of the page into the output folder once it has painted:
// its fonts loaded and two frames drawn after that (the first frame may still
// show the state before). Returns the decoded image.
export async function screenshot(browser, name) {
  await browser.execute(async () => {
    await document.fonts.ready;
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  });
  return decodePng(await browser.saveScreenshot(join(outDir, name)));
}

// How many pixels of the image have each colour ("r,g,b" -> count).
export function colourCounts(image) {
  const counts = new Map();
  for (let y = 0; y < image.height; y++) {
    for (let x = 0; x < image.width; x++) {
      const key = image.pixel(x, y).join(',');
      counts.set(key, (counts.get(key) ?? 0) + 1);
    }
  }
  return counts;
}

/** The window's own process: the program started with `app`'s data folder. */
export function windowPidOf(app) {
  const program = realpathSync(process.env.ROVOZIROV_BIN);
  const data = `XDG_DATA_HOME=${join(app.dataHome, 'data')}`;
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readlinkSync(`/proc/${entry}/exe`) !== program) continue;
      if (readFileSync(`/proc/${entry}/environ`).toString().split('\0').includes(data)) return Number(entry);
    } catch {
      // a process that ended meanwhile, or another user's
    }
  }
  throw new Error('the window process was not found');
}

/** Files the process `pid` writes may grow to `limit` bytes (or 'unlimited'): past it every write fails as on a full disk. */
export const setFileSizeLimit = (pid, limit) => execFileSync('prlimit', ['--pid', String(pid), `--fsize=${limit}:`]);
