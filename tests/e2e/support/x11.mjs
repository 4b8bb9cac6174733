// What a window manager or the user does to the window, said in the X11
// protocol: find the toplevel by title, read its size and size hints, and ask
// it to close (WM_DELETE_WINDOW, as the close button does).

import x11 from 'x11';

const call = (request) => new Promise((resolve, reject) => request((err, value) => (err ? reject(err) : resolve(value))));

async function connect(display) {
  const session = await call((done) => x11.createClient({ display }, done));
  const X = session.client;
  // Errors reach the request's callback; the library also emits them as
  // events, which must not become uncaught exceptions.
  X.on('error', () => {});
  const atom = (name) => call((done) => X.InternAtom(false, name, done));
  return { X, root: session.screen[0].root, atom, keycodes: [session.min_keycode, session.max_keycode] };
}

async function findByTitle(connection, title) {
  const { X, root, atom } = connection;
  const netName = await atom('_NET_WM_NAME');
  const utf8 = await atom('UTF8_STRING');
  const tree = await call((done) => X.QueryTree(root, done));
  for (const wid of tree.children) {
    let property;
    try {
      property = await call((done) => X.GetProperty(0, wid, netName, utf8, 0, 1024, done));
    } catch {
      continue; // destroyed since the tree was read (BadWindow)
    }
    if (property.data && Buffer.from(property.data).toString('utf8') === title) return wid;
  }
  return null;
}

function close(connection) {
  try {
    connection.X.terminate();
  } catch {
    // already gone
  }
}

// { width, height, minWidth, minHeight } of the window titled `title`, or null.
export async function windowFacts(display, title) {
  const connection = await connect(display);
  try {
    const wid = await findByTitle(connection, title);
    if (wid === null) return null;
    const { X, atom } = connection;
    const geometry = await call((done) => X.GetGeometry(wid, done));
    const hintsAtom = await atom('WM_NORMAL_HINTS');
    const sizeHints = await atom('WM_SIZE_HINTS');
    const hints = await call((done) => X.GetProperty(0, wid, hintsAtom, sizeHints, 0, 18, done));
    const data = Buffer.from(hints.data);
    // WM_SIZE_HINTS: flags, 4 obsolete fields, then min width and height (PMinSize = 16).
    const hasMin = data.length >= 28 && (data.readUInt32LE(0) & 16) !== 0;
    return {
      width: geometry.width,
      height: geometry.height,
      minWidth: hasMin ? data.readInt32LE(20) : null,
      minHeight: hasMin ? data.readInt32LE(24) : null,
    };
  } finally {
    close(connection);
  }
}

// Sends the close request of the window manager's close button.
export async function requestClose(display, title) {
  const connection = await connect(display);
  try {
    const wid = await findByTitle(connection, title);
    if (wid === null) throw new Error(`no window titled ${title}`);
    const { X, atom } = connection;
    const event = Buffer.alloc(32);
    event[0] = 33; // ClientMessage
    event[1] = 32; // format
    event.writeUInt32LE(wid, 4);
    event.writeUInt32LE(await atom('WM_PROTOCOLS'), 8);
    event.writeUInt32LE(await atom('WM_DELETE_WINDOW'), 12);
    X.SendEvent(wid, false, 0, event);
    await X.sync();
  } finally {
    close(connection);
  }
}

export async function windowExists(display, title) {
  const connection = await connect(display);
  try {
    return (await findByTitle(connection, title)) !== null;
  } finally {
    close(connection);
  }
}

const tick = () => new Promise((resolve) => setTimeout(resolve, 50));

// The window `target` names: a title, or a window id as windowIds() gives.
async function resolveWindow(connection, target) {
  return typeof target === 'number' ? target : findByTitle(connection, target);
}

// Waits until the window `target` is mapped and holds the keyboard focus,
// giving it the focus as a window manager would, so keys sent next reach it.
// Returns its id.
export async function focusWindow(display, target, timeoutMs = 30000) {
  const connection = await connect(display);
  try {
    const { X } = connection;
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const wid = await resolveWindow(connection, target);
      if (wid !== null) {
        try {
          const attributes = await call((done) => X.GetWindowAttributes(wid, done));
          if (attributes.mapState === 2) {
            X.SetInputFocus(wid, 1);
            const focus = await call((done) => X.GetInputFocus(done));
            if (focus.focus === wid) return wid;
          }
        } catch {
          // not there yet, or gone again
        }
      }
      if (Date.now() > deadline) throw new Error(`window ${JSON.stringify(target)} did not become ready for keys`);
      await tick();
    }
  } finally {
    close(connection);
  }
}

// Types `text` into the window `target` (a title or an id) as from the
// keyboard (XTEST), once it is mapped and focused (focusWindow); with a null
// target, into whatever window has the focus. The X server queues the keys
// in order and the toolkit reads them in order, so no pause is needed between
// them. Printable ASCII; "\n" is Return, "\f" is Ctrl+L.
export async function typeInto(display, target, text) {
  if (target !== null) {
    const wid = await focusWindow(display, target);
    // The pointer over the window too, where a user's would be.
    await movePointer(display, wid);
  }
  const connection = await connect(display);
  try {
    const { X, root } = connection;
    const xtest = await call((done) => X.require('xtest', done));
    const [min, max] = connection.keycodes;
    const rows = await call((done) => X.GetKeyboardMapping(min, max - min + 1, done));
    const keyFor = (keysym) => {
      for (let i = 0; i < rows.length; i++) {
        if (rows[i][0] === keysym) return { code: min + i, shift: false };
        if (rows[i][1] === keysym) return { code: min + i, shift: true };
      }
      throw new Error(`no key for keysym ${keysym.toString(16)}`);
    };
    const shift = keyFor(0xffe1);
    const control = keyFor(0xffe3);
    for (const char of text) {
      const ctrl = char === '\f';
      const key = keyFor(char === '\n' ? 0xff0d : ctrl ? 0x6c : char.charCodeAt(0));
      if (ctrl) xtest.FakeInput(2, control.code, 0, root, 0, 0);
      if (key.shift) xtest.FakeInput(2, shift.code, 0, root, 0, 0);
      xtest.FakeInput(2, key.code, 0, root, 0, 0);
      xtest.FakeInput(3, key.code, 0, root, 0, 0);
      if (key.shift) xtest.FakeInput(3, shift.code, 0, root, 0, 0);
      if (ctrl) xtest.FakeInput(3, control.code, 0, root, 0, 0);
    }
    await X.sync();
  } finally {
    close(connection);
  }
}

async function movePointer(display, wid) {
  const connection = await connect(display);
  try {
    const { X, root } = connection;
    const xtest = await call((done) => X.require('xtest', done));
    const geometry = await call((done) => X.GetGeometry(wid, done));
    xtest.FakeInput(6, 0, 0, root, geometry.xPos + 40, geometry.yPos + 40);
    await X.sync();
  } finally {
    close(connection);
  }
}

// The ids of the display's mapped toplevel windows with their titles.
export async function mappedWindows(display) {
  const connection = await connect(display);
  const { X, root, atom } = connection;
  try {
    const netName = await atom('_NET_WM_NAME');
    const utf8 = await atom('UTF8_STRING');
    const tree = await call((done) => X.QueryTree(root, done));
    const windows = [];
    for (const wid of tree.children) {
      try {
        const attributes = await call((done) => X.GetWindowAttributes(wid, done));
        if (attributes.mapState !== 2) continue;
        const property = await call((done) => X.GetProperty(0, wid, netName, utf8, 0, 1024, done));
        windows.push({
          id: wid,
          title: property.data ? Buffer.from(property.data).toString('utf8') : '',
          popup: attributes.overrideRedirect !== 0,
        });
      } catch {
        // gone meanwhile
      }
    }
    return windows;
  } finally {
    close(connection);
  }
}

// The titles of the display's mapped toplevel windows (menus and other
// pop-ups left out).
export async function windowTitles(display) {
  return (await mappedWindows(display)).filter((w) => !w.popup).map((w) => w.title);
}

// The text the CLIPBOARD selection holds, asked of its owner as UTF8_STRING the
// way a pasting program asks; null when nobody owns the clipboard.
export async function clipboardText(display, timeoutMs = 20000) {
  const connection = await connect(display);
  try {
    const { X, root, atom } = connection;
    const clipboard = await atom('CLIPBOARD');
    const utf8 = await atom('UTF8_STRING');
    const property = await atom('RZ_E2E_CLIPBOARD');
    const requestor = X.AllocID();
    X.CreateWindow(requestor, root, 0, 0, 1, 1);
    const answered = new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('the clipboard owner did not answer')), timeoutMs);
      X.on('event', (event) => {
        if (event.name !== 'SelectionNotify' || event.requestor !== requestor) return;
        clearTimeout(timer);
        resolve(event.property);
      });
    });
    X.ConvertSelection(requestor, clipboard, utf8, property, 0);
    if ((await answered) === 0) return null;
    const value = await call((done) => X.GetProperty(1, requestor, property, 0, 0, 1 << 20, done));
    return Buffer.from(value.data).toString('utf8');
  } finally {
    close(connection);
  }
}
