#include "app/bridge_script.h"

namespace rz::app {

// Every call goes through the function the window's web process extension
// gives our top frame (bridge_protocol.h): the arguments as JSON text, with
// each Uint8Array in them taken out and sent as bytes beside it (the JSON
// holds {"$rovozirovBytes": i} in its place), and the answer the same way
// back, so documents never become text. The script message channel
// "rovozirov" still answers plain JSON (byte buffers as number arrays) for
// anyone who posts [name, argumentsAsJsonText] to it.
const char* bridge_script() {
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

  // `argsText` is JSON in which {"$rovozirovBytes": i} stands for buffers[i].
  function call(cmd, argsText, buffers) {
    if (typeof native !== 'function') return Promise.reject("The window's command bridge is not loaded");
    return new Promise((resolve, reject) => {
      const done = (resolved, text, answerBuffers) => {
        if (!resolved) {
          reject(text);
          return;
        }
        try {
          resolve(
            answerBuffers.length === 0
              ? parse(text)
              : parse(text, (key, value) => (isPlaceholder(value) ? answerBuffers[value[BYTES]] : value)),
          );
        } catch (error) {
          reject('Malformed answer from the shell');
        }
      };
      try {
        native(cmd, argsText, buffers, done);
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
