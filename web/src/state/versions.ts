// Versions of a document that grow by appending. The back end writes an edit
// that only turns pages as an update after the document's own bytes, so the
// new version is the old one plus a few hundred bytes. Such versions share
// one buffer here: the newest version of a buffer is followed by free room,
// and a version that extends it is written into that room, the older
// versions being shorter views of the same memory. Undo versions then cost
// their appended bytes, not a whole copy each.

/** Room left after a version for the updates that may follow it. */
export function growthRoom(length: number): number {
  return Math.max(1 << 16, Math.ceil(length / 256));
}

interface Growth {
  /** Bytes of the buffer in use: the length of its newest version. */
  used: number;
}

const growths = new WeakMap<ArrayBufferLike, Growth>();

/** Whether `bytes` begins with every byte of `prefix`. */
export function startsWith(bytes: Uint8Array, prefix: Uint8Array): boolean {
  if (bytes.length < prefix.length) return false;
  let i = 0;
  // Four bytes at a time where both start on a word boundary.
  if (bytes.byteOffset % 4 === 0 && prefix.byteOffset % 4 === 0) {
    const words = prefix.length >>> 2;
    const a = new Uint32Array(bytes.buffer, bytes.byteOffset, words);
    const b = new Uint32Array(prefix.buffer, prefix.byteOffset, words);
    for (; i < words; i++) if (a[i] !== b[i]) return false;
    i = words << 2;
  }
  for (; i < prefix.length; i++) if (bytes[i] !== prefix[i]) return false;
  return true;
}

/**
 * Whether `next` is `previous` with bytes written after it in the same
 * memory: then it begins with every byte of `previous` without comparing.
 */
export function extendsInPlace(previous: Uint8Array, next: Uint8Array): boolean {
  return next.length > previous.length && next.buffer === previous.buffer && next.byteOffset === previous.byteOffset;
}

/**
 * The bytes of `next`, sharing memory with `previous` when `next` is
 * `previous` with bytes appended: written after it in its buffer when
 * `previous` is the newest version there and the room suffices, else into a
 * new buffer with room to grow (one copy, which later updates then share).
 * Any other `next` is handed back as it is. Bytes already handed out are
 * never written again.
 */
export function shareVersion(previous: Uint8Array, next: Uint8Array): Uint8Array {
  // Already in the same memory (the bridge joins an appended update to the
  // document it was asked about): nothing to compare or copy.
  if (next === previous || next.length <= previous.length || extendsInPlace(previous, next)) return next;
  if (!startsWith(next, previous)) return next;
  const growth = growths.get(previous.buffer);
  const tail = next.subarray(previous.length);
  if (
    growth &&
    previous.byteOffset === 0 &&
    growth.used === previous.length &&
    previous.buffer.byteLength >= next.length
  ) {
    new Uint8Array(previous.buffer, previous.length, tail.length).set(tail);
    growth.used = next.length;
    return new Uint8Array(previous.buffer, 0, next.length);
  }
  const buffer = new ArrayBuffer(next.length + growthRoom(next.length));
  const shared = new Uint8Array(buffer, 0, next.length);
  shared.set(next);
  growths.set(buffer, { used: next.length });
  return shared;
}
