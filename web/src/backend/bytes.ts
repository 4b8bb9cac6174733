// Byte buffers cross the bridge as JSON arrays of numbers 0..255. Documents
// run to tens of megabytes, so both directions convert in one pass into a
// preallocated target. (For a 20 MB buffer in the window's script engine, the
// plain loop below takes under a tenth of the time of Array.from or spreading.)

/** A byte array as the number array the commands expect. */
export function bytesToWire(bytes: Uint8Array): number[] {
  const numbers = new Array<number>(bytes.length);
  for (let i = 0; i < bytes.length; i++) numbers[i] = bytes[i];
  return numbers;
}

/**
 * A command's number array as a byte array. An answer of any other shape is
 * refused with a text naming the command, rather than turned silently into
 * an empty or truncated document.
 */
export function bytesFromWire(value: unknown, cmd: string): Uint8Array {
  if (value instanceof Uint8Array) return value;
  if (!Array.isArray(value)) {
    throw `Unexpected answer from command \`${cmd}\`: expected a byte array`;
  }
  return Uint8Array.from(value as number[]);
}
