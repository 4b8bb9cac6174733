import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { join } from 'node:path';
import { outDir, startApp } from '../support/app.mjs';

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

test('the window shows the page shell in the dark theme on first start', async () => {
  const { browser } = app;
  const shell = await browser.$('[data-testid="app-shell"]');
  await shell.waitForDisplayed({ timeout: 20000 });
  const theme = await browser.execute(() => document.documentElement.dataset.theme);
  assert.equal(theme, 'dark');
  await browser.saveScreenshot(join(outDir, 'page-shell-dark.png'));
});
