// The floating editor of notes and text fields. Nothing reaches the page
// until it is committed (Ctrl+Enter, or the focus leaving it).
import { useEffect, useRef } from 'react';
import { fontCssStack } from '../text/fonts';
import { closeEditor, commitOpenEditor, setEditorValue } from './editingSession';
import type { InlineEditorState } from './noteEditor';

export function NoteEditor({ editor, session, zoom }: { editor: InlineEditorState; session: number; zoom: number }) {
  const frameRef = useRef<HTMLDivElement>(null);
  const fieldRef = useRef<HTMLTextAreaElement>(null);
  useEffect(() => {
    const frame = requestAnimationFrame(() => fieldRef.current?.focus());
    return () => cancelAnimationFrame(frame);
  }, [editor.x, editor.y, editor.kind, editor.editingId]);
  const isNote = editor.kind === 'note';
  return (
    <div
      ref={frameRef}
      className={`rz-note-editor ${isNote ? 'rz-note-editor-note' : 'rz-note-editor-field'}`}
      data-testid="note-editor"
      style={{
        left: `${editor.x * 100}%`,
        top: `${editor.y * 100}%`,
        width: editor.width !== undefined ? `${Math.max(editor.width, 0.18) * 100}%` : 220,
        minHeight: editor.height !== undefined ? `${editor.height * 100}%` : undefined,
      }}
      onPointerDown={(event) => event.stopPropagation()}
      onClick={(event) => event.stopPropagation()}
    >
      <textarea
        ref={fieldRef}
        rows={isNote ? 3 : Math.max(1, editor.value.split('\n').length)}
        placeholder={isNote ? 'Ketik catatan...' : 'Type paragraph here... (Ctrl+Enter to finish)'}
        value={editor.value}
        style={{
          color: isNote ? '#111827' : editor.color,
          fontFamily: fontCssStack(editor.fontFamily),
          fontWeight: editor.bold ? 700 : 400,
          fontStyle: editor.italic ? 'italic' : 'normal',
          textDecoration: editor.underline ? 'underline' : 'none',
          lineHeight: 1.25,
          fontSize: 11 * zoom,
        }}
        onChange={(event) => setEditorValue(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Escape') {
            event.preventDefault();
            closeEditor();
          } else if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
            event.preventDefault();
            commitOpenEditor(session);
          }
        }}
        onBlur={(event) => {
          if (!frameRef.current?.contains(event.relatedTarget as Node | null)) commitOpenEditor(session);
        }}
      />
    </div>
  );
}
