import { describe, expect, it } from 'vitest';
import { pageBytesTransport, RANGE_CHUNK_BYTES } from '../../src/shared/pdfjs';
import '../support/promiseWithResolvers';

describe('pageBytesTransport', () => {
  it('answers each range later with a copy of just those bytes, leaving the page its own', async () => {
    const bytes = Uint8Array.from({ length: 3 * RANGE_CHUNK_BYTES }, (_, i) => (i * 7) & 0xff);
    const transport = pageBytesTransport(bytes);
    expect(transport.length).toBe(bytes.length);
    const answers: [number, Uint8Array][] = [];
    transport.addRangeListener((begin: number, chunk: Uint8Array) => answers.push([begin, chunk]));
    transport.requestDataRange(0, bytes.length);
    transport.requestDataRange(RANGE_CHUNK_BYTES, RANGE_CHUNK_BYTES + 10);
    expect(answers).toEqual([]);
    await Promise.resolve();
    expect(answers.map(([begin, chunk]) => [begin, chunk.length])).toEqual([
      [0, bytes.length],
      [RANGE_CHUNK_BYTES, 10],
    ]);
    expect(answers[1][1]).toEqual(bytes.subarray(RANGE_CHUNK_BYTES, RANGE_CHUNK_BYTES + 10));
    // pdf.js moves a whole-buffer piece to its worker: it must never be the page's.
    expect(answers[0][1].buffer).not.toBe(bytes.buffer);
    expect(answers[0][1]).toEqual(bytes);
  });

  it('reads from the later version its source is pointed at, only within the length it was opened with', async () => {
    const first = Uint8Array.from({ length: 100 }, (_, i) => i);
    const source = { bytes: first };
    const transport = pageBytesTransport(source);
    const later = new Uint8Array(150);
    later.set(first);
    later.fill(255, 100);
    source.bytes = later;
    first.fill(0);
    const answers: Uint8Array[] = [];
    transport.addRangeListener((_begin: number, chunk: Uint8Array) => answers.push(chunk));
    transport.requestDataRange(90, 100);
    await Promise.resolve();
    expect(transport.length).toBe(100);
    expect([...answers[0]]).toEqual([90, 91, 92, 93, 94, 95, 96, 97, 98, 99]);
  });
});
