// One mark's box on the active page: its look, the move and resize
// gestures, the delete button, and typing in place for text and stamps.
import { Trash2 } from 'lucide-react';
import { useEffect, useRef, type PointerEvent as ReactPointerEvent } from 'react';
import type { AnnotationItem } from '../backend/records';
import { AnnotationBody, textStyle } from './AnnotationBody';
import { RESIZE_HANDLES, type ResizeHandle } from './boxGeometry';
import { endInPlaceEditing, updateDuringGesture } from './editingSession';

interface AnnotationBoxProps {
  annotation: AnnotationItem;
  zoom: number;
  pageWidth: number;
  pageHeight: number;
  selected: boolean;
  editingInPlace: boolean;
  onPressBox: (event: ReactPointerEvent, annotation: AnnotationItem) => void;
  onPressHandle: (event: ReactPointerEvent, annotation: AnnotationItem, handle: ResizeHandle) => void;
  onClickBox: (annotation: AnnotationItem) => void;
  onDoubleClickBox: (annotation: AnnotationItem) => void;
  onDeleteBox: (annotation: AnnotationItem) => void;
}

const pct = (fraction: number) => `${fraction * 100}%`;

function focusAtEnd(field: HTMLTextAreaElement | HTMLInputElement | null) {
  if (!field) return;
  field.focus();
  const end = field.value.length;
  field.setSelectionRange(end, end);
}

function InPlaceText({ annotation, zoom, pageHeight }: { annotation: AnnotationItem; zoom: number; pageHeight: number }) {
  const ref = useRef<HTMLTextAreaElement>(null);
  useEffect(() => {
    const frame = requestAnimationFrame(() => focusAtEnd(ref.current));
    return () => cancelAnimationFrame(frame);
  }, [annotation.id]);
  const fit = (field: HTMLTextAreaElement) => {
    field.style.height = 'auto';
    field.style.height = `${field.scrollHeight}px`;
    return field.scrollHeight;
  };
  useEffect(() => {
    if (ref.current) fit(ref.current);
  });
  return (
    <textarea
      ref={ref}
      className="rz-inplace-text"
      placeholder="Type text..."
      value={annotation.text ?? ''}
      style={textStyle(annotation, zoom)}
      onChange={(event) => {
        const contentHeight = fit(event.target);
        const patch: Partial<AnnotationItem> = { text: event.target.value };
        // The box only grows, and only once the page has a size.
        if (pageHeight > 0) patch.height = Math.max(annotation.height, contentHeight / pageHeight);
        updateDuringGesture(annotation.id, patch);
      }}
    />
  );
}

function InPlaceStamp({ annotation }: { annotation: AnnotationItem }) {
  const ref = useRef<HTMLInputElement>(null);
  useEffect(() => focusAtEnd(ref.current), [annotation.id]);
  return (
    <input
      ref={ref}
      className="rz-inplace-stamp"
      value={annotation.text ?? ''}
      style={{ color: annotation.color }}
      onChange={(event) => updateDuringGesture(annotation.id, { text: event.target.value.toUpperCase() })}
      onKeyDown={(event) => {
        if (event.key === 'Enter' || event.key === 'Escape') {
          event.preventDefault();
          endInPlaceEditing();
        }
      }}
      onBlur={() => endInPlaceEditing()}
    />
  );
}

export function AnnotationBox(props: AnnotationBoxProps) {
  const { annotation: a, zoom, pageWidth, pageHeight, selected, editingInPlace } = props;
  const typingText = editingInPlace && a.kind === 'text';
  const typingStamp = editingInPlace && a.kind === 'stamp';
  return (
    <div
      className={`rz-mark rz-mark-${a.kind}${selected ? ' rz-mark-selected' : ''}${editingInPlace ? ' rz-mark-typing' : ''}`}
      data-annotation-id={a.id}
      data-kind={a.kind}
      style={{
        left: pct(a.x),
        top: pct(a.y),
        width: pct(a.width),
        minHeight: pct(a.height),
        height: typingText ? 'auto' : pct(a.height),
      }}
      onPointerDown={(event) => props.onPressBox(event, a)}
      onClick={(event) => {
        event.stopPropagation();
        props.onClickBox(a);
      }}
      onDoubleClick={(event) => {
        event.stopPropagation();
        props.onDoubleClickBox(a);
      }}
    >
      {typingText ? (
        <InPlaceText annotation={a} zoom={zoom} pageHeight={pageHeight} />
      ) : typingStamp ? (
        <InPlaceStamp annotation={a} />
      ) : (
        <AnnotationBody annotation={a} zoom={zoom} boxWidth={a.width * pageWidth} boxHeight={a.height * pageHeight} />
      )}
      <button
        type="button"
        className="rz-mark-delete rz-on-solid"
        title="Delete"
        onPointerDown={(event) => event.stopPropagation()}
        onClick={(event) => {
          event.stopPropagation();
          props.onDeleteBox(a);
        }}
      >
        <Trash2 size={12} />
      </button>
      {selected &&
        RESIZE_HANDLES.map((handle) => (
          <span
            key={handle}
            className={`rz-mark-handle rz-handle-${handle}`}
            title="Drag to resize & reflow text"
            onPointerDown={(event) => props.onPressHandle(event, a, handle)}
          />
        ))}
    </div>
  );
}
