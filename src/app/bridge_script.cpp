/*
 * Supplies, as one constant string, JavaScript that gives the page a frozen object for calling the
 * shell and hearing its events. A call replaces byte arrays in its arguments with placeholders and
 * looks up the token of each one. It then waits for a callback, which rebuilds the answer's
 * buffers before the JSON is parsed, so that placeholders can be swapped for them. Two weak maps
 * carry state between calls: one links answered arrays to tokens, the other tracks how full
 * growable buffers are. The native function is captured once at start, so it must exist before
 * this script runs, or each call is rejected.
 */
#include "app/bridge_script.h"

namespace rz::app {

// Every call goes through the function the window's web process extension
// gives our top frame (bridge_protocol.h): the arguments as JSON text, with
// each Uint8Array in them taken out and sent as bytes beside it (the JSON
// holds {"$rovozirovBytes": i} in its place), and the answer the same way
// back, so documents never become text. A document the window answered goes
// back as a token, and an answer that is a document of the call with an
// update appended arrives as the update, joined here to that document. The script message channel
// "rovozirov" still answers plain JSON (byte buffers as number arrays) for
// anyone who posts [name, argumentsAsJsonText] to it.
const char* bridge_script() {
  // Appending in place works only on the newest view of a buffer. A 1,000,000-byte base with a
  // 500-byte tail is first copied into a buffer of 1,000,500 + 65,536 bytes, with `used` at
  // 1,000,500. A further 300-byte tail on that result is written after it without a copy, and
  // `used` becomes 1,000,800. The earlier view is now shorter than `used`, so an update to it goes
  // to a new buffer instead of overwriting bytes that the later view shows. Tokens are keyed by
  // the array object, so a copy or a subarray has none and is sent with token 0.
  return R"js((() => {
  'use strict';
  if (window !== window.top || typeof window.__ROVOZIROV__ !== 'undefined') return;
  const native = window.__ROVOZIROV_NATIVE__;
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const BYTES = '$rovozirovBytes';

  function errorText(error) {
    return String(error && error.message !== undefined ? error.message : error);
  }

  function isPlaceholder(value) {
    return (
      value !== null &&
      typeof value === 'object' &&
      !Array.isArray(value) &&
      typeof value[BYTES] === 'number' &&
      Object.keys(value).length === 1
    );
  }

  // The documents the window answered, by the token it keeps each under:
  // passed back untouched, one crosses again as that token alone.
  const answeredTokens = new WeakMap();
  // Buffers made here with room after their newest document, which an
  // update the window answers is written into (bridge_protocol.h).
  const growths = new WeakMap();
  const growthRoom = (length) => Math.max(65536, Math.ceil(length / 256));

  // `base` followed by `tail`: in base's own buffer when base is its newest
  // document and the room suffices, else in a new buffer with room. Bytes
  // already handed out are never written again.
  function joined(base, tail, size) {
    if (tail.length === 0 && base.length === size) return base;
    const growth = growths.get(base.buffer);
    if (growth && base.byteOffset === 0 && growth.used === base.length && base.buffer.byteLength >= size) {
      new Uint8Array(base.buffer, base.length, tail.length).set(tail);
      growth.used = size;
      return new Uint8Array(base.buffer, 0, size);
    }
    const buffer = new ArrayBuffer(size + growthRoom(size));
    const bytes = new Uint8Array(buffer, 0, size);
    bytes.set(base);
    bytes.set(tail, base.length);
    growths.set(buffer, { used: size });
    return bytes;
  }

  // An answer's buffers as the page takes them: [token, base, size] each.
  function answerBytes(buffers, shapes, sent) {
    return buffers.map((buffer, i) => {
      const [token, base, size] = (shapes && shapes[i]) || [0, 0, buffer.length];
      let bytes;
      if (base > 0) {
        bytes = joined(sent[base - 1], buffer, size);
      } else if (buffer.length > size) {
        bytes = new Uint8Array(buffer.buffer, 0, size);
        growths.set(buffer.buffer, { used: size });
      } else {
        bytes = buffer;
      }
      if (token > 0) answeredTokens.set(bytes, token);
      return bytes;
    });
  }

  // `argsText` is JSON in which {"$rovozirovBytes": i} stands for buffers[i].
  function call(cmd, argsText, buffers) {
    if (typeof native !== 'function') return Promise.reject("The window's command bridge is not loaded");
    return new Promise((resolve, reject) => {
      const done = (resolved, text, answerBuffers, shapes) => {
        if (!resolved) {
          reject(text);
          return;
        }
        try {
          const answered = answerBytes(answerBuffers, shapes, buffers);
          resolve(
            answered.length === 0
              ? parse(text)
              : parse(text, (key, value) => (isPlaceholder(value) ? answered[value[BYTES]] : value)),
          );
        } catch (error) {
          reject('Malformed answer from the shell');
        }
      };
      try {
        const tokens = buffers.map((buffer) => answeredTokens.get(buffer) || 0);
        native(cmd, argsText, buffers, done, tokens);
      } catch (error) {
        reject(errorText(error));
      }
    });
  }

  function invoke(cmd, args) {
    if (typeof cmd !== 'string') return Promise.reject('The command name must be a string');
    const buffers = [];
    let text;
    try {
      text = stringify(args === undefined ? {} : args, (key, value) => {
        if (!(value instanceof Uint8Array)) return value;
        buffers.push(value);
        return { [BYTES]: buffers.length - 1 };
      });
    } catch (error) {
      return Promise.reject(errorText(error));
    }
    return call(cmd, text, buffers);
  }

  // Shell events: the shell is told which events have listeners, so a close
  // request without a listener closes the window at once.
  const listeners = new Map();
  function listen(event, handler) {
    if (typeof event !== 'string' || typeof handler !== 'function') {
      throw new TypeError('listen(event: string, handler: function)');
    }
    let entries = listeners.get(event);
    if (!entries) {
      entries = new Set();
      listeners.set(event, entries);
      call('plugin:event|listen', stringify({ event }), []).catch(() => {});
    }
    const entry = { handler };
    entries.add(entry);
    let active = true;
    return () => {
      if (!active) return;
      active = false;
      entries.delete(entry);
      if (entries.size === 0 && listeners.get(event) === entries) {
        listeners.delete(event);
        call('plugin:event|unlisten', stringify({ event }), []).catch(() => {});
      }
    };
  }
  function emit(event, payload) {
    const entries = listeners.get(event);
    if (!entries) return;
    for (const entry of Array.from(entries)) {
      try {
        entry.handler(payload);
      } catch (error) {
        console.error(error);
      }
    }
  }

  const api = {};
  Object.defineProperty(api, 'invoke', { value: invoke, enumerable: true });
  Object.defineProperty(api, 'listen', { value: listen, enumerable: true });
  Object.defineProperty(api, '__emit', { value: emit });
  Object.freeze(api);
  Object.defineProperty(window, '__ROVOZIROV__', { value: api, enumerable: false, configurable: false, writable: false });

  // alert does not wait for the dialog; confirm answers with a promise.
  window.alert = function alert(message) {
    const text = arguments.length === 0 ? '' : String(message);
    invoke('plugin:dialog|message', { message: text }).catch(() => {});
  };
  window.confirm = function confirm(message) {
    const text = arguments.length === 0 ? '' : String(message);
    return invoke('plugin:dialog|message', { message: text, buttons: 'OkCancel' }).then(
      (answer) => answer === 'Ok',
      () => false,
    );
  };
})();
)js";
}

}  // namespace rz::app
