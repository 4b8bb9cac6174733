#include "app/bridge_script.h"

namespace rz::app {

// Wire: each call posts [name, argumentsAsJsonText] and the shell answers with
// one string: "1" + the result's JSON text, or "0" + the rejection text. JSON
// text both ways keeps a 20 MB document as one string across the process
// boundary instead of millions of script values.
const char* bridge_script() {
  return R"js((() => {
  'use strict';
  if (window !== window.top || typeof window.__ROVOZIROV__ !== 'undefined') return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.rovozirov;
  if (!channel) return;
  const post = channel.postMessage.bind(channel);
  const parse = JSON.parse;
  const stringify = JSON.stringify;

  function call(cmd, argsText) {
    return post([cmd, argsText]).then(
      (answer) => {
        if (typeof answer !== 'string') throw 'Malformed answer from the shell';
        if (answer.charCodeAt(0) === 49) return parse(answer.slice(1));
        throw answer.slice(1);
      },
      (error) => {
        throw String(error && error.message !== undefined ? error.message : error);
      },
    );
  }

  function invoke(cmd, args) {
    if (typeof cmd !== 'string') return Promise.reject('The command name must be a string');
    let text;
    try {
      text = stringify(args === undefined ? {} : args);
    } catch (error) {
      return Promise.reject(String(error && error.message !== undefined ? error.message : error));
    }
    return call(cmd, text);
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
      call('plugin:event|listen', stringify({ event })).catch(() => {});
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
        call('plugin:event|unlisten', stringify({ event })).catch(() => {});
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
