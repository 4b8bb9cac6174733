import { describe, expect, it } from 'vitest';
import { commitEditor, committedSize, editorStateFor, newEditorState, type InlineEditorState } from '../../src/viewer/noteEditor';

const font = { fontFamily: 'Georgia', fontBold: true, fontItalic: false, fontUnderline: false };
const fresh = (kind: 'note' | 'textfield', value: string, x = 0.3): InlineEditorState => ({
  ...newEditorState(kind, x, 0.4, font, '#2563EB'),
  value,
});

describe('the size a commit gives', () => {
  it.each([
    // value, x, zoom, page box height -> width, height
    ['hi', 0.3, 1, 800, 0.16, 0.032],
    ['a'.repeat(40), 0.3, 1, 800, 0.47, 0.032],
    ['a'.repeat(100), 0.3, 1, 800, 0.62, 0.032],
    ['a'.repeat(100), 0.85, 1, 800, 0.16, 0.032],
    ['1\n2\n3', 0.3, 2, 800, 0.16, 3 * ((11 * 1.3 * 2) / 800) + 0.006],
    ['1\n2\n3\n4', 0.3, 1, 0, 0.16, 4 * 0.025 + 0.006],
  ])('%j at x %f, zoom %f, page %f px high', (value, x, zoom, boxHeight, width, height) => {
    const size = committedSize(fresh('textfield', value, x), zoom, boxHeight);
    expect(size.width).toBeCloseTo(width);
    expect(size.height).toBeCloseTo(height);
  });

  it('never shrinks an edited box', () => {
    const state = { ...fresh('note', 'x'), width: 0.5, height: 0.2 };
    expect(committedSize(state, 1, 800)).toMatchObject({ width: 0.5, height: 0.2 });
  });
});

describe('committing', () => {
  const id = () => 'new-id';
  it('adds a note or a text field of the tool sizes with the trimmed text', () => {
    expect(commitEditor(fresh('note', '  hello \n'), 1, 800, 3, id)).toEqual({
      type: 'add',
      annotation: { id: 'new-id', page: 3, kind: 'note', x: 0.3, y: 0.4, width: 0.22, height: 0.08, color: '#FACC15', text: 'hello' },
    });
    expect(commitEditor(fresh('textfield', 'field', 0.3), 1, 800, 3, id)).toMatchObject({
      type: 'add',
      annotation: { kind: 'textfield', x: 0.3, y: 0.388, width: 0.26, height: 0.038, color: '#2563EB', fontSize: 11, text: 'field' },
    });
  });

  it('adds nothing for white space only, and removes an edited mark emptied that way', () => {
    expect(commitEditor(fresh('note', ' \n\t '), 1, 800, 1, id)).toEqual({ type: 'none' });
    const existing = editorStateFor({ id: 'n1', page: 1, kind: 'note', x: 0.1, y: 0.1, width: 0.22, height: 0.08, color: '#FACC15', text: 'old' }, 14);
    expect(commitEditor({ ...existing, value: '   ' }, 1, 800, 1, id)).toEqual({ type: 'remove', id: 'n1' });
  });

  it('updates an edited mark with its style and its grown size', () => {
    const existing = editorStateFor({ id: 't1', page: 1, kind: 'textfield', x: 0.1, y: 0.1, width: 0.26, height: 0.038, color: '#111827', text: 'old' }, 14);
    expect(existing).toMatchObject({ fontSize: 14, fontFamily: 'Arial', color: '#111827', value: 'old', kind: 'textfield' });
    const commit = commitEditor({ ...existing, value: 'new\nlines' }, 1, 400, 1, id);
    expect(commit).toMatchObject({ type: 'update', id: 't1', patch: { text: 'new\nlines', fontSize: 14, width: 0.26 } });
    expect((commit as { patch: { height: number } }).patch.height).toBeCloseTo(2 * ((14 * 1.3) / 400) + 0.006);
  });
});
