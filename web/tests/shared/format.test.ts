import { describe, expect, it } from 'vitest';
import { errorText } from '../../src/shared/errorText';
import { formatDownloadSize, formatFileSize } from '../../src/shared/format';

describe('sizes', () => {
  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [1048575, '1024.0 KB'],
    [1048576, '1.00 MB'],
    [5000000, '4.77 MB'],
  ])('file size %d reads %s', (bytes, text) => {
    expect(formatFileSize(bytes)).toBe(text);
  });

  it.each([
    [15728640, ' (15.0 MB)'],
    [1024 ** 4, ' (1048576.0 MB)'],
    [1024 ** 4 + 1, ''],
    [2 ** 64 - 1, ''],
    [Number.POSITIVE_INFINITY, ''],
    [0, ''],
    [-5, ''],
    [null, ''],
    [undefined, ''],
    [Number.NaN, ''],
  ])('download size %s gives "%s"', (bytes, text) => {
    expect(formatDownloadSize(bytes)).toBe(text);
  });
});

describe('errorText', () => {
  it.each([
    ['Permission denied (os error 13)', 'Permission denied (os error 13)'],
    [new Error('Invalid PDF structure'), 'Invalid PDF structure'],
    [{ message: 'from an object' }, 'from an object'],
    [{ code: 4 }, '{"code":4}'],
    [undefined, 'Unknown error'],
    [42, '42'],
  ])('%j reads %s', (error, text) => {
    expect(errorText(error)).toBe(text);
  });
});
