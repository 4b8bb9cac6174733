// Documents cross the bridge as bytes: the window's bridge takes every
// Uint8Array out of a command's arguments and hands it over as it is, and
// gives byte answers back as Uint8Array.

/**
 * A command's byte answer. An answer of any other shape is refused with a
 * text naming the command, rather than turned silently into an empty or
 * truncated document.
 */
export function bytesFromWire(value: unknown, cmd: string): Uint8Array {
  if (value instanceof Uint8Array) return value;
  throw `Unexpected answer from command \`${cmd}\`: expected a byte array`;
}
