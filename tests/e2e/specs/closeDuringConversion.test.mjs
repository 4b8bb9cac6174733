// Closing the window while a conversion's helper program still runs ends the
// program, the helper with everything it started, and the conversion's
// working folder. The helper is a stand-in LibreOffice that never finishes,
// ignores SIGTERM and leaves a child and an orphan behind.

import assert from 'node:assert/strict';
import { chmodSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { removeDir, startApp } from '../support/app.mjs';
import { requestClose, windowExists } from '../support/x11.mjs';

const title = 'RovoziRov \u2014 Desktop PDF Suite';
const marker = `sleep 1000.${process.pid}`;
let work;
let bin;
let tmp;
before(() => {
  work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-closeconv-'));
  bin = join(work, 'bin');
  tmp = join(work, 'tmp');
  mkdirSync(bin);
  mkdirSync(tmp);
  writeFileSync(join(bin, 'soffice'), `#!/bin/sh\ntrap '' TERM\n${marker} & (${marker} &)\nwait\n`);
  chmodSync(join(bin, 'soffice'), 0o755);
  // Starts like a package, which is all that is looked at before LibreOffice.
  writeFileSync(join(work, 'report.docx'), Buffer.from('PK\x03\x04 not really a document'));
});
after(() => removeDir(work));

// Running processes (not zombies) whose command line holds `text`.
function processesWith(text) {
  const found = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const command = readFileSync(`/proc/${name}/cmdline`, 'latin1').replaceAll('\0', ' ');
      if (!command.includes(text)) continue;
      const stat = readFileSync(`/proc/${name}/stat`, 'latin1');
      const state = stat.slice(stat.lastIndexOf(')') + 2)[0];
      if (state !== 'Z' && state !== 'X') found.push(Number(name));
    } catch {
      // gone meanwhile
    }
  }
  return found;
}

const workingFolders = () => readdirSync(tmp).filter((name) => name.startsWith('rovozirov_combine_'));

async function waitFor(check, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  while (!check() && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 50));
  return check();
}

test('closing the window mid-conversion leaves no helper process and no working folder', async () => {
  const app = await startApp({ env: { PATH: `${bin}:${process.env.PATH}`, TMPDIR: tmp } });
  try {
    const { browser } = app;
    const program = processesWith(`--dialog-script=${join(app.dataHome, 'dialog-script.json')}`);
    assert.equal(program.length, 1, 'the window program is found');
    // The close button reaches the page once its listener is registered with the shell.
    await browser.execute(async () => window.__ROVOZIROV__.invoke('plugin:window|is_fullscreen', {}));
    await browser.execute(
      (input, output) => {
        window.__conversion = window.__ROVOZIROV__
          .invoke('combine_any_files_to_pdf', { inputPaths: [input], outputPath: output })
          .catch(() => {});
      },
      join(work, 'report.docx'),
      join(work, 'never.pdf'),
    );
    assert.ok(
      await waitFor(() => processesWith(marker).length >= 2 && workingFolders().length === 1, 60000),
      'the stand-in runs in its working folder',
    );

    await requestClose(app.display, title);
    assert.ok(await waitFor(() => processesWith(`--dialog-script=`).every((pid) => pid !== program[0]), 30000));
    assert.equal(await windowExists(app.display, title), false);
    assert.ok(
      await waitFor(() => processesWith(marker).length === 0 && workingFolders().length === 0, 5000),
      `left behind: ${processesWith(marker).length} helper processes, folders ${workingFolders().join(', ')}`,
    );
  } finally {
    await app.close();
  }
});
