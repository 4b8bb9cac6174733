// The window never leaves the app: outside addresses, new windows and remote
// fetches are refused, every response carries the content security policy,
// and the bridge exists only in the top frame.

import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { removeDir, startApp } from '../support/app.mjs';

// The user's browser is a stand-in that writes down what it was asked to open.
const fakeBin = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-browser-'));
const opened = join(fakeBin, 'opened.txt');
writeFileSync(join(fakeBin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
chmodSync(join(fakeBin, 'xdg-open'), 0o755);
const openedLinks = () => (existsSync(opened) ? readFileSync(opened, 'utf8').trim().split('\n') : []);

let app;
before(async () => {
  app = await startApp({ env: { PATH: `${fakeBin}:${process.env.PATH}` } });
});
after(async () => {
  await app?.close();
  removeDir(fakeBin);
});

// A link the user clicks goes to the browser only after the window has
// decided on every navigation asked for before it: seeing it arrive is the
// sign that those were decided.
async function clickMarker(browser, name) {
  await browser.execute((name) => {
    const link = document.createElement('a');
    link.id = 'marker';
    link.href = `https://example.com/${name}`;
    link.textContent = name;
    link.style.cssText = 'position:fixed;z-index:99999;top:200px;left:200px;display:block;padding:20px;background:#fff';
    document.body.appendChild(link);
  }, name);
  await (await browser.$('#marker')).click();
  const url = `https://example.com/${name}`;
  await browser.waitUntil(async () => openedLinks().includes(url), { timeout: 30000, timeoutMsg: `${url} not opened` });
  await browser.execute(() => document.getElementById('marker').remove());
}

test('a navigation to an outside address is blocked', async () => {
  const { browser } = app;
  for (const [target, marker] of [
    ['https://example.com/', 'after-https'],
    ['file:///etc/passwd', 'after-file'],
    ['mailto:someone@example.com', 'after-mailto'],
  ]) {
    await browser.execute((target) => {
      window.__stillHere = true;
      location.assign(target);
    }, target);
    await clickMarker(browser, marker);
    assert.deepEqual(
      await browser.execute(() => ({ href: location.href, stillHere: window.__stillHere === true })),
      { href: 'app://localhost/', stillHere: true },
      target,
    );
  }
  assert.deepEqual(
    openedLinks(),
    ['https://example.com/after-https', 'https://example.com/after-file', 'https://example.com/after-mailto'],
    'a scripted navigation is not handed to the desktop',
  );
});

test('web links the user clicks open in the browser, not in the window', async () => {
  const { browser } = app;
  const before = openedLinks().length;
  await browser.execute(() => {
    window.__stillHere = true;
    for (const [id, target, top] of [['same', '', 200], ['blank', '_blank', 320]]) {
      const link = document.createElement('a');
      link.id = `link-${id}`;
      link.href = `https://example.com/${id}`;
      link.target = target;
      link.textContent = `link ${id}`;
      link.style.cssText = `position:fixed;z-index:99999;top:${top}px;left:200px;display:block;padding:20px;background:#fff`;
      document.body.appendChild(link);
    }
  });
  await (await browser.$('#link-same')).click();
  await (await browser.$('#link-blank')).click();
  await browser.waitUntil(async () => openedLinks().length === before + 2, { timeout: 30000, timeoutMsg: String(openedLinks()) });
  assert.deepEqual(openedLinks().slice(before), ['https://example.com/same', 'https://example.com/blank']);
  assert.equal(await browser.execute(() => window.__stillHere === true && location.href), 'app://localhost/');
  assert.equal((await browser.getWindowHandles()).length, 1);
  await browser.execute(() => document.querySelectorAll('a[id^="link-"]').forEach((a) => a.remove()));
});

test('new windows are refused', async () => {
  assert.equal(await app.browser.execute(() => window.open('https://example.com/') === null), true);
  assert.equal((await app.browser.getWindowHandles()).length, 1);
});

test('the page is served with a strict content security policy and cannot fetch from elsewhere', async () => {
  const result = await app.browser.execute(async () => {
    const own = await fetch('/');
    const violations = [];
    const reported = new Promise((resolve) =>
      document.addEventListener('securitypolicyviolation', (e) => {
        violations.push(e.violatedDirective);
        resolve();
      }),
    );
    let remote = 'fetched';
    try {
      await fetch('https://example.com/');
    } catch {
      remote = 'refused';
    }
    // The report is an event of its own, queued after the refusal.
    await Promise.race([reported, new Promise((resolve) => setTimeout(resolve, 20000))]);
    return {
      policy: own.headers.get('content-security-policy'),
      type: own.headers.get('content-type'),
      nosniff: own.headers.get('x-content-type-options'),
      remote,
      violations,
    };
  });
  assert.equal(result.type, 'text/html; charset=utf-8');
  assert.equal(result.nosniff, 'nosniff');
  assert.match(result.policy, /default-src 'self'/);
  assert.match(result.policy, /script-src 'self' 'wasm-unsafe-eval'/);
  assert.doesNotMatch(result.policy, /https?:|\s'unsafe-eval'/);
  assert.equal(result.remote, 'refused');
  assert.ok(result.violations.some((d) => d.startsWith('connect-src')), JSON.stringify(result.violations));
});

test('the bridge exists only in the top frame', async () => {
  const result = await app.browser.execute(async () => {
    const frame = document.createElement('iframe');
    frame.srcdoc = '<p>child</p>';
    const loaded = new Promise((resolve) => frame.addEventListener('load', resolve));
    document.body.appendChild(frame);
    await loaded;
    const inFrame = typeof frame.contentWindow.__ROVOZIROV__;
    frame.remove();
    return { top: typeof window.__ROVOZIROV__, inFrame };
  });
  assert.deepEqual(result, { top: 'object', inFrame: 'undefined' });
});

test('the bridge object cannot be replaced by page script', async () => {
  const result = await app.browser.execute(() => {
    const before = window.__ROVOZIROV__;
    try {
      window.__ROVOZIROV__ = { invoke: () => Promise.resolve('fake') };
    } catch {
      // strict-mode pages get a TypeError
    }
    return window.__ROVOZIROV__ === before && Object.isFrozen(before);
  });
  assert.equal(result, true);
});
