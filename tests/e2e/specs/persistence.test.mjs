// The page's local storage (theme, favourites, signatures) lives in the
// user's data folder and survives a restart of the window.

import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { newDataHome, removeDir, startApp } from '../support/app.mjs';

const dataHome = newDataHome();
after(() => removeDir(dataHome));

test('local storage survives a restart', async () => {
  const first = await startApp({ dataHome });
  await first.browser.execute(() => localStorage.setItem('rovozirov-e2e', 'kept across runs'));
  await first.close();
  assert.ok(existsSync(join(dataHome, 'data', 'rovozirov')), 'the web view keeps its data under XDG_DATA_HOME/rovozirov');

  const second = await startApp({ dataHome });
  try {
    assert.equal(await second.browser.execute(() => localStorage.getItem('rovozirov-e2e')), 'kept across runs');
  } finally {
    await second.close();
  }
});
