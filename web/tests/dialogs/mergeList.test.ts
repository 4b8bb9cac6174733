import { describe, expect, it } from 'vitest';
import {
  combineBusyMessage,
  combineButtonLabel,
  combineMode,
  defaultCombinedName,
  fileBadge,
  moveEntry,
  openTabPathsToAdd,
} from '../../src/dialogs/mergeList';

describe('the combine list', () => {
  it.each([
    ['/d/a.pdf', 'PDF', 'pdf'],
    ['/d/A.PDF', 'PDF', 'pdf'],
    ['/d/report.docx', 'DOCX', 'word'],
    ['C:\\docs\\old.doc', 'DOC', 'word'],
    ['/d/letter.rtf', 'RTF', 'word'],
    ['/d/table.csv', 'CSV', 'sheet'],
    ['/d/deck.PPTX', 'PPTX', 'slides'],
    ['/d/photo.JPEG', 'IMG', 'image'],
    ['/d/anim.gif', 'IMG', 'image'],
    ['/d/page.htm', 'HTML', 'web'],
    ['/d/data.json', 'JSON', 'other'],
    ['/d/notes.markdown', 'MARK', 'other'],
    ['/d/README', 'TXT', 'other'],
    // A dot in a folder name is no extension.
    ['/d/v1.2/README', 'TXT', 'other'],
  ])('badge of %s is %s (%s)', (path, label, family) => {
    expect(fileBadge(path)).toEqual({ label, family });
  });

  it('merges only lists of PDFs (by a final ".pdf" in any case); anything else is converted', () => {
    expect(combineMode(['/a.pdf', '/b.PDF'])).toBe('merge');
    expect(combineMode(['/a.pdf', '/b.png'])).toBe('convert');
    // A PDF file without that ending counts as a file to convert.
    expect(combineMode(['/a.pdf', '/scan'])).toBe('convert');
  });

  it.each([
    [['/d/report.docx'], 'report.pdf'],
    [['/d/archive.tar.gz'], 'archive.tar.pdf'],
    [['/d/README'], 'README.pdf'],
    [['/d/'], 'converted.pdf'],
    [['/d/a.pdf', '/d/b.png'], 'combined.pdf'],
  ])('offers %j as %s', (paths, name) => {
    expect(defaultCombinedName(paths)).toBe(name);
  });

  it('words the busy message and the button by mode and count', () => {
    expect(combineBusyMessage('merge', 3)).toBe('Merging 3 PDF files...');
    expect(combineBusyMessage('convert', 1)).toBe('Converting file to PDF...');
    expect(combineBusyMessage('convert', 2)).toBe('Converting & combining 2 files to PDF...');
    expect(combineButtonLabel(0)).toBe('Convert to PDF & Save');
    expect(combineButtonLabel(1)).toBe('Convert to PDF & Save');
    expect(combineButtonLabel(4)).toBe('Combine 4 Files to PDF');
  });

  it('adds each saved open file once, in tab order, never one already listed', () => {
    expect(openTabPathsToAdd(['/d/a.pdf', 'Untitled-1', '/d/b.pdf', '/d/a.pdf', '/d/c.pdf'], ['/d/b.pdf'])).toEqual(['/d/a.pdf', '/d/c.pdf']);
    expect(openTabPathsToAdd(['/d/a.pdf'], ['/d/a.pdf'])).toEqual([]);
    expect(openTabPathsToAdd(['Untitled', ''], [])).toBeNull();
    expect(openTabPathsToAdd([], [])).toBeNull();
  });

  it('swaps an entry with its neighbour, and leaves the ends alone', () => {
    expect(moveEntry(['a', 'b', 'c'], 1, -1)).toEqual(['b', 'a', 'c']);
    expect(moveEntry(['a', 'b', 'c'], 1, 1)).toEqual(['a', 'c', 'b']);
    expect(moveEntry(['a', 'b', 'c'], 0, -1)).toEqual(['a', 'b', 'c']);
    expect(moveEntry(['a', 'b', 'c'], 2, 1)).toEqual(['a', 'b', 'c']);
  });
});
