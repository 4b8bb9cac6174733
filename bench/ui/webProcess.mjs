// The WebKit web process of one window the benchmarks started, for reading its memory.

import { readdirSync, readFileSync } from 'node:fs';

/** The web process of the window whose data folder (`dataHome`) appears in its parent's command line. */
export function webProcessOf(dataHome) {
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const cmdline = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      if (!cmdline.includes('WebKitWebProcess')) continue;
      const parent = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ')[1];
      if (readFileSync(`/proc/${parent}/cmdline`, 'utf8').includes(dataHome)) return Number(pid);
    } catch {
      // a process that ended meanwhile
    }
  }
  throw new Error('the web process was not found');
}
