// The command bridge as the page uses it: BackendApi over window.__ROVOZIROV__,
// answers from the main thread and from the pool, exact rejection texts, the
// shell's own commands and its dialogs (answered from the dialog script).

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { invoke, outDir, removeDir, startApp } from '../support/app.mjs';
import { largePdf } from '../support/pdf.mjs';

let app;
let work;
before(async () => {
  work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-bridge-'));
  app = await startApp();
  await app.browser.setTimeout({ script: 300000 });
});
after(async () => {
  await app?.close();
  removeDir(work);
});

// What the invoke tool (the same dispatcher, no window) answers.
function invokeTool(name, args) {
  const tool = process.env.ROVOZIROV_INVOKE;
  try {
    return { ok: true, value: JSON.parse(execFileSync(tool, [name, JSON.stringify(args)], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] })) };
  } catch (error) {
    return { ok: false, text: error.stderr.replace(/\n$/, '') };
  }
}

// The plain JSON transport the window still answers on its script message
// channel: documents as arrays of numbers both ways, converted in the page as
// the command client once did. Kept for comparison with the byte transport.
async function jsonTransportRoundTrip(path) {
  return app.browser.execute(async (path) => {
    const post = async (name, args) => {
      const answer = await window.webkit.messageHandlers.rovozirov.postMessage([name, JSON.stringify(args)]);
      if (answer[0] !== '1') throw answer.slice(1);
      return JSON.parse(answer.slice(1));
    };
    const toNumbers = (bytes) => {
      const numbers = new Array(bytes.length);
      for (let i = 0; i < bytes.length; i++) numbers[i] = bytes[i];
      return numbers;
    };
    const hex = async (bytes) =>
      Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', bytes)), (b) => b.toString(16).padStart(2, '0')).join('');
    const t0 = performance.now();
    const read = Uint8Array.from(await post('read_pdf_bytes', { path }));
    const t1 = performance.now();
    const back = Uint8Array.from(await post('apply_annotations_mem', { pdfBytes: toNumbers(read), annotations: [] }));
    const t2 = performance.now();
    return { readHash: await hex(read), backHash: await hex(back), readMs: t1 - t0, roundTripMs: t2 - t1 };
  }, path);
}

describe('BackendApi', () => {
  test('round-trips a 20 MB document byte for byte through read_pdf_bytes and back, as bytes', async () => {
    const document = largePdf(20 * 1024 * 1024);
    const path = join(work, 'large.pdf');
    writeFileSync(path, document);
    const expected = createHash('sha256').update(document).digest('hex');

    const result = await app.browser.execute(async (path) => {
      const hex = async (bytes) =>
        Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', bytes)), (b) =>
          b.toString(16).padStart(2, '0'),
        ).join('');
      const api = window.rovozirovBackend;
      const t0 = performance.now();
      const read = await api.readPdfBytes(path);
      const t1 = performance.now();
      const back = await api.applyAnnotationsMem(read, []);
      const t2 = performance.now();
      return {
        readIsBytes: read instanceof Uint8Array,
        backIsBytes: back instanceof Uint8Array,
        readLength: read.length,
        readHash: await hex(read),
        backLength: back.length,
        backHash: await hex(back),
        readMs: t1 - t0,
        roundTripMs: t2 - t1,
      };
    }, path);

    assert.equal(result.readIsBytes, true);
    assert.equal(result.backIsBytes, true);
    assert.equal(result.readLength, document.length);
    assert.equal(result.readHash, expected);
    assert.equal(result.backLength, document.length);
    assert.equal(result.backHash, expected);

    // The same document over the JSON transport, in the same run.
    const json = await jsonTransportRoundTrip(path);
    assert.equal(json.readHash, expected);
    assert.equal(json.backHash, expected);

    const figures = {
      bytes: document.length,
      readPdfBytesMs: Math.round(result.readMs),
      applyAnnotationsMemRoundTripMs: Math.round(result.roundTripMs),
      jsonTransport: {
        readPdfBytesMs: Math.round(json.readMs),
        applyAnnotationsMemRoundTripMs: Math.round(json.roundTripMs),
      },
      speedup: {
        readPdfBytes: Number((json.readMs / result.readMs).toFixed(1)),
        applyAnnotationsMem: Number((json.roundTripMs / result.roundTripMs).toFixed(1)),
      },
    };
    writeFileSync(join(outDir, 'bridge-20mb-timing.json'), JSON.stringify(figures, null, 2));
    console.log(
      `20 MB through the bridge: read_pdf_bytes ${figures.readPdfBytesMs} ms (JSON ${figures.jsonTransport.readPdfBytesMs} ms, ` +
        `${figures.speedup.readPdfBytes}x); apply_annotations_mem ${figures.applyAnnotationsMemRoundTripMs} ms ` +
        `(JSON ${figures.jsonTransport.applyAnnotationsMemRoundTripMs} ms, ${figures.speedup.applyAnnotationsMem}x)`,
    );
  });

  test('byte answers keep their shapes; only a view\'s own bytes cross; the JSON channel answers what the tool does', async () => {
    const path = join(work, 'small.pdf');
    writeFileSync(path, largePdf(4000));
    const empty = join(work, 'empty.bin');
    writeFileSync(empty, Buffer.alloc(0));
    const result = await app.browser.execute(async (path, empty) => {
      const api = window.rovozirovBackend;
      const bytes = await api.readPdfBytes(path);
      const inserted = await api.insertPdfPagesMem(bytes, path, 1);
      const copied = await api.copyPageBetweenPdfsMem(bytes, 1, bytes);
      // A view into a larger buffer: only its bytes go, and come back alone.
      const padded = new Uint8Array(bytes.length + 20);
      padded.set(bytes, 10);
      const back = await api.applyAnnotationsMem(padded.subarray(10, 10 + bytes.length), []);
      const nothing = await api.readPdfBytes(empty);
      const raw = await window.webkit.messageHandlers.rovozirov.postMessage(['read_pdf_bytes', JSON.stringify({ path })]);
      return {
        inserted: [inserted.bytes instanceof Uint8Array, inserted.totalPages],
        copied: [copied.bytes instanceof Uint8Array, copied.totalPages],
        backSame: back.length === bytes.length && back.every((b, i) => b === bytes[i]),
        nothing: [nothing instanceof Uint8Array, nothing.length],
        raw,
      };
    }, path, empty);
    assert.deepEqual(result.inserted, [true, 2]);
    assert.deepEqual(result.copied, [true, 2]);
    assert.equal(result.backSame, true);
    assert.deepEqual(result.nothing, [true, 0]);
    const tool = execFileSync(process.env.ROVOZIROV_INVOKE, ['read_pdf_bytes', JSON.stringify({ path })], { encoding: 'latin1' });
    assert.equal(result.raw, `1${tool.replace(/\n$/, '')}`);
  });

  test('malformed byte messages are refused by the command\'s name, and nothing runs', async () => {
    const output = join(work, 'never.pdf');
    const cases = [
      ['{"pdfBytes":{"$rovozirovBytes":0},"annotations":[],"outputPath":OUT}', 'none',
        'Invalid arguments for command `save_working_pdf`: the arguments name byte buffer 0, but none came with the call'],
      ['{"pdfBytes":{"$rovozirovBytes":0},"annotations":[],"outputPath":OUT}', 'uint16',
        'Malformed command message for `save_working_pdf`: byte buffer 0 is not a Uint8Array'],
      ['{"pdfBytes":{"$rovozirovBytes":0},"annotations":[],"outputPath":OUT}', 'numbers',
        'Malformed command message for `save_working_pdf`: byte buffer 0 is not a Uint8Array'],
      ['{"pdfBytes":{"$rovozirovBytes":0},"annotations":[],"outputPath":OUT}', 'arraybuffer',
        'Malformed command message for `save_working_pdf`: byte buffer 0 is not a Uint8Array'],
      ['{"pdfBytes":{"$rovozirovBytes":0},"annotations":[{"$rovozirovBytes":0}],"outputPath":OUT}', 'one',
        'Invalid arguments for command `save_working_pdf`: byte buffer 0 is named twice'],
      ['{"pdfBytes":{"$rovozirovBytes":0},"annotations":[],"outputPath":OUT}', 'two',
        'Invalid arguments for command `save_working_pdf`: byte buffer 1 is not named in the arguments'],
      ['{"pdfBytes":{"$rovozirovBytes":0},"annotations":[],"outputPath":OUT}', 'not an array',
        'Malformed command message for `save_working_pdf`: the byte buffers must come as an array'],
    ];
    for (const [json, buffers, expected] of cases) {
      const answer = await app.browser.execute(
        (json, buffers) =>
          new Promise((resolve) => {
            const pdf = new TextEncoder().encode('%PDF-1.4');
            const made = {
              none: [],
              uint16: [new Uint16Array(4)],
              numbers: [[37, 80, 68, 70]],
              arraybuffer: [pdf.buffer],
              one: [pdf],
              two: [pdf, pdf],
              'not an array': pdf,
            }[buffers];
            window.__ROVOZIROV_NATIVE__('save_working_pdf', json, made, (ok, text, answerBuffers) =>
              resolve({ ok, text, buffers: answerBuffers.length }),
            );
          }),
        json.replace('OUT', JSON.stringify(output)),
        buffers,
      );
      assert.deepEqual(answer, { ok: false, text: expected, buffers: 0 }, buffers);
    }
    assert.equal(existsSync(output), false);
  });
});

// What the tool answers for a command on the given document bytes.
function toolBytes(name, pdf, args) {
  const input = JSON.stringify({ pdfBytes: Array.from(pdf), ...args });
  const out = execFileSync(process.env.ROVOZIROV_INVOKE, [name, '-'], { input, maxBuffer: 1 << 28, encoding: 'utf8' });
  return Buffer.from(JSON.parse(out));
}

// Documents over a megabyte go back to the window as the token of the answer
// they came in, and an edit's answer comes as its appended update: whatever
// the page does, each command must still see, and each answer be, exactly
// the bytes the plain transport would give.
describe('documents the window answered', () => {
  const size = 3 * 1024 * 1024 >> 1;
  const fromPage = (text) => Buffer.from(text, 'base64');
  // The page's helpers: bytes as base64 for the checks here.
  const helpers = () => {
    window.__b64 = (bytes) => {
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      return btoa(text);
    };
  };

  test('two documents of one size, a chain of turns, an undo and more documents than the window keeps', async () => {
    // Same length, different bytes: a token mistaken for another would pass any size check.
    const paths = ['one', 'two', 'three', 'four', 'five'].map((name) => join(work, `held-${name}.pdf`));
    for (const path of paths) writeFileSync(path, largePdf(size));
    assert.equal(new Set(paths.map((path) => readFileSync(path).length)).size, 1);
    await app.browser.execute(helpers);
    const got = await app.browser.execute(async (paths) => {
      const api = window.rovozirovBackend;
      const [a, b] = [await api.readPdfBytes(paths[0]), await api.readPdfBytes(paths[1])];
      const a1 = await api.rotatePagesMem(a, [1], 90);
      const b1 = await api.rotatePagesMem(b, [1], 90);
      const a2 = await api.rotatePagesMem(a1, [1], 90);
      // Back to a1 as an undo does: the window let a1 go when it turned it.
      const a3 = await api.rotatePagesMem(a1, [1], -90);
      // Three more documents answered: the window keeps no more than that.
      for (const path of paths.slice(2)) await api.readPdfBytes(path);
      const b2 = await api.rotatePagesMem(b1, [1], 180);
      return [a1, b1, a2, a3, b2].map(window.__b64);
    }, paths);
    const [a1, b1, a2, a3, b2] = got.map(fromPage);
    const [a, b] = [readFileSync(paths[0]), readFileSync(paths[1])];
    const expected = {
      a1: toolBytes('rotate_pages_mem', a, { pageNumbers: [1], degrees: 90 }),
      b1: toolBytes('rotate_pages_mem', b, { pageNumbers: [1], degrees: 90 }),
    };
    expected.a2 = toolBytes('rotate_pages_mem', expected.a1, { pageNumbers: [1], degrees: 90 });
    expected.a3 = toolBytes('rotate_pages_mem', expected.a1, { pageNumbers: [1], degrees: -90 });
    expected.b2 = toolBytes('rotate_pages_mem', expected.b1, { pageNumbers: [1], degrees: 180 });
    for (const [name, bytes] of Object.entries({ a1, b1, a2, a3, b2 })) {
      assert.ok(bytes.equals(expected[name]), `${name}: ${bytes.length} bytes, expected ${expected[name].length}`);
    }
    // Each an update after its document, so the page joined what it holds.
    assert.ok(a1.subarray(0, a.length).equals(a) && b1.subarray(0, b.length).equals(b));
    assert.ok(a3.subarray(0, a1.length).equals(a1));
  });

  test('a document changed in place after its answer goes as its bytes; one changed while its command runs is refused', async () => {
    const path = join(work, 'held-changed.pdf');
    writeFileSync(path, largePdf(size));
    await app.browser.execute(helpers);
    const got = await app.browser.execute(async (path) => {
      const api = window.rovozirovBackend;
      // Not what the page ever does with a document, so the bridge must not rely on it.
      const changed = await api.readPdfBytes(path);
      const middle = changed.length >> 1;
      changed[middle] ^= 0xff;
      const back = await api.applyAnnotationsMem(changed, []);
      const during = await api.readPdfBytes(path);
      const asked = api.rotatePagesMem(during, [1], 90);
      during[middle] ^= 0xff;
      let refused = null;
      try {
        await asked;
      } catch (error) {
        refused = String(error);
      }
      during[middle] ^= 0xff;
      const after = await api.rotatePagesMem(during, [1], 90);
      return { changed: window.__b64(changed), back: window.__b64(back), refused, after: window.__b64(after) };
    }, path);
    assert.ok(fromPage(got.back).equals(fromPage(got.changed)));
    assert.equal(got.refused, 'Cannot read the answer to command `rotate_pages_mem`: the document it was asked about changed while it ran');
    assert.ok(fromPage(got.after).equals(toolBytes('rotate_pages_mem', readFileSync(path), { pageNumbers: [1], degrees: 90 })));
  });
});

describe('frames', () => {
  test('a frame inside the page reaches neither channel to the window; the top frame still does', async () => {
    const seen = await app.browser.execute(async () => {
      const made = {
        blank: () => document.createElement('iframe'),
        srcdoc: () => {
          const frame = document.createElement('iframe');
          frame.srcdoc = '<p>inner</p>';
          return frame;
        },
      };
      const out = {};
      for (const [kind, make] of Object.entries(made)) {
        const frame = make();
        const loaded = new Promise((resolve) => frame.addEventListener('load', resolve, { once: true }));
        document.body.append(frame);
        if (kind !== 'blank') await loaded;
        const inner = frame.contentWindow;
        let posted;
        try {
          posted = await inner.webkit.messageHandlers.rovozirov.postMessage(['get_pdf_info', '{"path":"/x"}']);
        } catch (error) {
          posted = 'refused';
        }
        out[kind] = {
          handlers: typeof inner.webkit.messageHandlers,
          native: typeof inner.__ROVOZIROV_NATIVE__,
          release: typeof inner.__ROVOZIROV_RELEASE__,
          api: typeof inner.__ROVOZIROV__,
          posted,
        };
        frame.remove();
      }
      const top = await window.webkit.messageHandlers.rovozirov.postMessage(['get_pdf_info', '{"path":"/x"}']);
      const release = Object.getOwnPropertyDescriptor(window, '__ROVOZIROV_RELEASE__');
      return { out, top: top.slice(0, 1), release: { type: typeof release?.value, writable: release?.writable, configurable: release?.configurable } };
    });
    const closed = { handlers: 'undefined', native: 'undefined', release: 'undefined', api: 'undefined', posted: 'refused' };
    assert.deepEqual(seen, {
      out: { blank: closed, srcdoc: closed },
      top: '0',
      release: { type: 'function', writable: false, configurable: false },
    });
  });
});

describe('rejections reach the page as the exact text', () => {
  const cases = [
    ['a synchronous command', 'read_pdf_bytes', () => ({ path: join(work, 'missing.pdf') })],
    ['an argument error', 'read_pdf_bytes', () => ({ path: 5 })],
    ['an asynchronous command (answered from a pool thread)', 'merge_pdfs',
      () => ({ inputPaths: [join(work, 'a.pdf'), join(work, 'b.pdf')], outputPath: join(work, 'out.pdf') })],
  ];
  for (const [what, name, args] of cases) {
    test(what, async () => {
      const expected = invokeTool(name, args());
      assert.equal(expected.ok, false);
      assert.ok(expected.text.length > 0);
      assert.deepEqual(await invoke(app.browser, name, args()), { ok: false, text: expected.text, type: 'string' });
    });
  }

  test('the I/O error text keeps its system form', async () => {
    const answer = await invoke(app.browser, 'read_pdf_bytes', { path: join(work, 'missing.pdf') });
    assert.equal(answer.text, 'No such file or directory (os error 2)');
  });

  test('an unknown command is refused by name', async () => {
    assert.deepEqual(await invoke(app.browser, 'no_such_command', {}), {
      ok: false,
      text: 'Command `no_such_command` not found',
      type: 'string',
    });
  });

  test('shell commands outside the grant are refused by name', async () => {
    for (const name of ['plugin:fs|read_file', 'plugin:window|close', 'plugin:shell|open', 'plugin:dialog|ask']) {
      assert.deepEqual(await invoke(app.browser, name, { path: '/etc/passwd' }), {
        ok: false,
        text: `Shell command \`${name}\` is not allowed`,
        type: 'string',
      });
    }
  });

  test('a synchronous command that succeeds answers its JSON value', async () => {
    const output = join(work, 'note.txt');
    const answer = await invoke(app.browser, 'save_text_file', { outputPath: output, content: 'über ✓' });
    assert.deepEqual(answer, { ok: true, value: null });
    assert.equal(readFileSync(output, 'utf8'), 'über ✓');
  });
});

describe('dialogs', () => {
  test('open and save answer from the dialog script, with the page options passed on', async () => {
    const record = join(work, 'dialogs.jsonl');
    app.dialogScript({ open: ['/docs/a.pdf', '/docs/b.pdf'], save: '/docs/out.pdf', record });
    const filters = [{ name: 'PDF Documents', extensions: ['pdf'] }];
    assert.deepEqual(await invoke(app.browser, 'plugin:dialog|open', { options: { multiple: true, filters } }), {
      ok: true,
      value: ['/docs/a.pdf', '/docs/b.pdf'],
    });
    assert.deepEqual(
      await invoke(app.browser, 'plugin:dialog|save', { options: { defaultPath: 'x_copy.pdf', filters } }),
      { ok: true, value: '/docs/out.pdf' },
    );
    // (Where the save dialog would open is the subject of saveFolders.test.mjs.)
    const requests = readFileSync(record, 'utf8')
      .trim()
      .split('\n')
      .map((line) => JSON.parse(line))
      .map(({ proposedPath, ...request }) => request);
    assert.deepEqual(requests, [
      { kind: 'open', request: { options: { multiple: true, filters } } },
      { kind: 'save', request: { options: { defaultPath: 'x_copy.pdf', filters } } },
    ]);
    app.dialogScript({});
    assert.deepEqual(await invoke(app.browser, 'plugin:dialog|open', { options: {} }), { ok: true, value: null });
  });

  test('confirm resolves true exactly when the answer is Ok; alert does not wait', async () => {
    const ask = () => app.browser.execute(async () => {
      const pending = window.confirm('Delete page 3?');
      return { isPromise: pending instanceof Promise, answer: await pending };
    });
    app.dialogScript({ message: 'Ok' });
    assert.deepEqual(await ask(), { isPromise: true, answer: true });
    app.dialogScript({ message: 'Cancel' });
    assert.deepEqual(await ask(), { isPromise: true, answer: false });
    app.dialogScript({});
    assert.deepEqual(await ask(), { isPromise: true, answer: false });
    assert.equal(await app.browser.execute(() => window.alert('Saved') === undefined), true);
  });

  test('full screen is switched through the shell', async () => {
    assert.deepEqual(await invoke(app.browser, 'plugin:window|set_fullscreen', { value: true }), {
      ok: true,
      value: null,
    });
    assert.deepEqual(await invoke(app.browser, 'plugin:window|set_fullscreen', { value: false }), {
      ok: true,
      value: null,
    });
    const bad = await invoke(app.browser, 'plugin:window|set_fullscreen', {});
    assert.equal(bad.ok, false);
  });
});
