// The page's local storage (theme, favourites, signatures) lives in the
// user's data folder and survives a restart of the window.

import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { newDataHome, removeDir, startApp } from '../support/app.mjs';
import { windowExists } from '../support/x11.mjs';

const dataHome = newDataHome();
after(() => removeDir(dataHome));

test('local storage survives a restart', async () => {
  const first = await startApp({ dataHome });
  await first.browser.execute(() => localStorage.setItem('rovozirov-e2e', 'kept across runs'));
  // The page ends the program itself, as after its unsaved-changes question;
  // the driver may lose the script's answer with the window, so the call is
  // not waited on: the window going away is what counts.
  first.browser.execute(() => window.__ROVOZIROV__.invoke('plugin:window|destroy', {})).catch(() => {});
  const deadline = Date.now() + 30000;
  while ((await windowExists(first.display, 'RovoziRov \u2014 Desktop PDF Suite')) && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  await first.close();
  assert.ok(existsSync(join(dataHome, 'data', 'rovozirov')), 'the web view keeps its data under XDG_DATA_HOME/rovozirov');

  const second = await startApp({ dataHome });
  try {
    assert.equal(await second.browser.execute(() => localStorage.getItem('rovozirov-e2e')), 'kept across runs');
  } finally {
    await second.close();
  }
});
