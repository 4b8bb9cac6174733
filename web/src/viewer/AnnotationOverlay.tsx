// The layer over the active page that shows the page's marks and turns the
// active tool's gestures into new ones. Positions are page fractions.
import { useMemo, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import type { AnnotationItem, AnnotationPoint } from '../backend/records';
import { selectActiveTab } from '../state/selectors';
import { appStore, useAppStore } from '../state/store';
import { AnnotationBox } from './AnnotationBox';
import { InkLayer } from './AnnotationBody';
import { movedPosition, resizedBox, type MoveDrag, type ResizeDrag, type ResizeHandle } from './boxGeometry';
import { sampleBackgroundColor } from './coverColor';
import {
  commitOpenEditor,
  deleteAnnotation,
  endGesture,
  endInPlaceEditing,
  newId,
  openEditor,
  startInPlaceEditing,
  updateDuringGesture,
  useEditing,
} from './editingSession';
import { editorStateFor, newEditorState } from './noteEditor';
import { NoteEditor } from './NoteEditor';
import { clamp, type Point } from './pageGeometry';
import { blockAt, type TextBlock } from './textBlocks';
import { blockEditAnnotation, freeTextAnnotation, hasCover, isHiddenReplacement } from './textEditing';
import {
  cursorForTool,
  inkAnnotation,
  PRESS_TOOLS,
  pressTool,
  rectangleDragAnnotation,
  spannedBox,
  textColorFor,
  type ToolContext,
} from './tools';

type Gesture =
  | ({ type: 'move' } & MoveDrag)
  | ({ type: 'resize' } & ResizeDrag)
  | { type: 'rect'; start: Point; current: Point }
  | { type: 'ink'; points: AnnotationPoint[] };

interface OverlayProps {
  pageNumber: number;
  zoom: number;
  pageWidth: number;
  pageHeight: number;
  lines: TextBlock[];
  paragraphs: TextBlock[];
  /** The active page's picture, read for the colour under retyped text. */
  canvasRef: { current: HTMLCanvasElement | null };
}

const EMPTY: AnnotationItem[] = [];
const store = () => appStore.getState();

function isTypingTarget(target: EventTarget | null): boolean {
  return target instanceof HTMLTextAreaElement || target instanceof HTMLInputElement;
}

function toolContext(pageNumber: number): ToolContext {
  const s = store();
  return {
    page: pageNumber,
    toolColor: s.toolColor,
    strokeWidth: s.strokeWidth,
    activeStamp: s.activeStamp,
    activeSignatureData: s.activeSignatureData,
    pendingImageData: s.pendingImageData,
    now: new Date(),
    newId,
  };
}

export function AnnotationOverlay({ pageNumber, zoom, pageWidth, pageHeight, lines, paragraphs, canvasRef }: OverlayProps) {
  const tool = useAppStore((s) => s.activeTool);
  const toolColor = useAppStore((s) => s.toolColor);
  const strokeWidth = useAppStore((s) => s.strokeWidth);
  const hideComments = useAppStore((s) => s.hideComments);
  const selectedId = useAppStore((s) => s.selectedAnnotationId);
  const annotations = useAppStore((s) => selectActiveTab(s)?.annotations ?? EMPTY);
  const inPlace = useEditing((s) => s.inPlace);
  const editor = useEditing((s) => s.editor);
  const editorSession = useEditing((s) => s.editorSession);
  const blockMode = useEditing((s) => s.blockMode);
  const overlayRef = useRef<HTMLDivElement>(null);
  const gesture = useRef<Gesture | null>(null);
  const boxPressed = useRef<string | null>(null);
  // Only the rectangle and the stroke are drawn while they are made.
  const [draft, setDraft] = useState<Gesture | null>(null);

  const shown = useMemo(
    () => (hideComments ? EMPTY : annotations.filter((a) => a.page === pageNumber)),
    [annotations, hideComments, pageNumber],
  );
  const blocks = blockMode === 'line' ? lines : paragraphs;

  const pointerAt = (event: { clientX: number; clientY: number }): Point => {
    const rect = overlayRef.current!.getBoundingClientRect();
    return {
      x: clamp((event.clientX - rect.left) / (rect.width || 1), 0, 1),
      y: clamp((event.clientY - rect.top) / (rect.height || 1), 0, 1),
    };
  };

  const editBlock = (block: TextBlock) => {
    commitOpenEditor();
    endInPlaceEditing();
    const s = store();
    const annotation = blockEditAnnotation(
      block,
      pageNumber,
      textColorFor(s.toolColor),
      sampleBackgroundColor(canvasRef.current, block),
      newId(),
    );
    // Added without an undo step: the typing session that follows records
    // press and typing as one, or nothing when the block is left as it was.
    s.addAnnotationLive(annotation);
    s.setSelectedAnnotationId(annotation.id);
    startInPlaceEditing(annotation.id, annotation);
    s.setRibbonTab('format');
  };

  const pressPage = (event: ReactPointerEvent) => {
    if (event.button !== 0) return;
    const s = store();
    const tab = selectActiveTab(s);
    if (!tab || s.activeTool === 'select' || s.activeTool === 'hand') {
      endInPlaceEditing();
      if (s.selectedAnnotationId !== null) s.setSelectedAnnotationId(null);
      return;
    }
    if (isTypingTarget(event.target)) return;
    if (inPlace) {
      endInPlaceEditing();
      s.setSelectedAnnotationId(null);
      return;
    }
    commitOpenEditor();
    const p = pointerAt(event);
    const current = s.activeTool;
    if (current === 'text') {
      event.preventDefault();
      const block = blockAt(blocks, p);
      if (block) return editBlock(block);
      const annotation = freeTextAnnotation(p, pageNumber, textColorFor(s.toolColor), s, newId());
      s.addAnnotation(annotation);
      s.setSelectedAnnotationId(annotation.id);
      startInPlaceEditing(annotation.id);
      s.setRibbonTab('format');
      return;
    }
    if (current === 'note' || current === 'textfield') {
      openEditor(newEditorState(current, p.x, p.y, s, textColorFor(s.toolColor)));
      return;
    }
    if (PRESS_TOOLS.includes(current)) {
      const outcome = pressTool(current, p, toolContext(pageNumber));
      if (!outcome) return;
      if (outcome.type === 'openSignaturePad') s.setActiveModal('signaturePad');
      else if (outcome.type === 'needImage') s.showToast('Choose an image from Edit → Add Image first.', 'info');
      else {
        s.addAnnotation(outcome.annotation);
        if (outcome.select) s.setSelectedAnnotationId(outcome.annotation.id);
        if (outcome.clearPendingImage) s.setPendingImageData(null);
        if (outcome.nextTool) s.setActiveTool(outcome.nextTool);
      }
      return;
    }
    event.preventDefault();
    const started: Gesture = current === 'ink' ? { type: 'ink', points: [p] } : { type: 'rect', start: p, current: p };
    gesture.current = started;
    setDraft(started);
  };

  const pressBox = (event: ReactPointerEvent, annotation: AnnotationItem) => {
    if (event.button !== 0 || isTypingTarget(event.target)) {
      event.stopPropagation();
      return;
    }
    const s = store();
    boxPressed.current = null;
    if (s.activeTool === 'select' || s.activeTool === 'text' || s.selectedAnnotationId === annotation.id) {
      event.stopPropagation();
      boxPressed.current = annotation.id;
      s.setSelectedAnnotationId(annotation.id);
      const p = pointerAt(event);
      gesture.current = { type: 'move', id: annotation.id, startX: p.x, startY: p.y, origX: annotation.x, origY: annotation.y };
    }
    // Any other tool acts on the page under the box.
  };

  const pressHandle = (event: ReactPointerEvent, annotation: AnnotationItem, handle: ResizeHandle) => {
    if (event.button !== 0) return;
    event.stopPropagation();
    event.preventDefault();
    const p = pointerAt(event);
    gesture.current = {
      type: 'resize', id: annotation.id, handle, startX: p.x, startY: p.y,
      origX: annotation.x, origY: annotation.y, origW: annotation.width, origH: annotation.height,
    };
  };

  const follow = (g: Gesture, p: Point) => {
    if (g.type === 'resize') updateDuringGesture(g.id, resizedBox(g, p));
    else if (g.type === 'move') updateDuringGesture(g.id, movedPosition(g, p));
    else if (g.type === 'ink') {
      const last = g.points[g.points.length - 1];
      if (last.x !== p.x || last.y !== p.y) g.points.push(p);
      setDraft({ type: 'ink', points: g.points.slice() });
    } else {
      g.current = p;
      setDraft({ ...g });
    }
  };

  const move = (event: ReactPointerEvent) => {
    if (gesture.current) follow(gesture.current, pointerAt(event));
  };

  const release = (event: ReactPointerEvent) => {
    const g = gesture.current;
    if (!g) return;
    // The engine may fold the last moves into the release: the gesture ends where the button comes up.
    follow(g, pointerAt(event));
    gesture.current = null;
    setDraft(null);
    const s = store();
    if (g.type === 'move' || g.type === 'resize') {
      endGesture();
    } else if (g.type === 'ink') {
      const annotation = inkAnnotation(g.points, toolContext(pageNumber));
      if (annotation) s.addAnnotation(annotation);
    } else {
      const annotation = rectangleDragAnnotation(s.activeTool, g.start, g.current, toolContext(pageNumber));
      if (annotation) s.addAnnotation(annotation);
    }
  };

  const doubleClickBox = (annotation: AnnotationItem) => {
    const s = store();
    if (annotation.kind === 'text' || annotation.kind === 'stamp') {
      s.setSelectedAnnotationId(annotation.id);
      startInPlaceEditing(annotation.id);
    } else if (annotation.kind === 'textfield' || annotation.kind === 'note') {
      openEditor(editorStateFor(annotation, s.fontSize));
    }
  };

  const deleteBox = (annotation: AnnotationItem) => {
    const s = store();
    deleteAnnotation(annotation.id);
    if (s.selectedAnnotationId === annotation.id) s.setSelectedAnnotationId(null);
    if (inPlace?.id === annotation.id) endInPlaceEditing();
  };

  const covers = shown.filter(hasCover);
  const boxes = shown.filter(
    (a) => a.kind !== 'ink' && a.id !== editor?.editingId && (!isHiddenReplacement(a) || inPlace?.id === a.id),
  );
  const rectDraft = draft?.type === 'rect' ? spannedBox(draft.start, draft.current) : null;

  return (
    <div
      ref={overlayRef}
      className="rz-overlay"
      data-testid="annotation-overlay"
      style={{ cursor: cursorForTool(tool) }}
      onPointerDown={pressPage}
      onPointerMove={move}
      onPointerUp={release}
    >
      {covers.map((a) => (
        <div
          key={`cover-${a.id}`}
          className="rz-cover"
          style={{
            left: `calc(${a.origX! * 100}% - 2px)`,
            top: `calc(${a.origY! * 100}% - 2px)`,
            width: `calc(${a.origWidth! * 100}% + 4px)`,
            height: `calc(${a.origHeight! * 100}% + 4px)`,
            background: a.bgColor || '#FFFFFF',
          }}
        />
      ))}
      {tool === 'text' &&
        blocks.map((block, index) => (
          <div
            key={`block-${index}`}
            className="rz-text-block"
            data-testid="text-block"
            title={blockMode === 'line' ? 'Click to edit this line' : 'Click to edit this paragraph'}
            style={{ left: `${block.x * 100}%`, top: `${block.y * 100}%`, width: `${block.width * 100}%`, height: `${block.height * 100}%` }}
            onPointerDown={(event) => {
              if (event.button !== 0) return;
              event.preventDefault();
              event.stopPropagation();
              editBlock(block);
            }}
          />
        ))}
      <InkLayer
        annotations={shown}
        stroke={draft?.type === 'ink' ? { points: draft.points, color: toolColor, strokeWidth } : null}
        width={pageWidth}
        height={pageHeight}
      />
      {boxes.map((a) => (
        <AnnotationBox
          key={a.id}
          annotation={a}
          zoom={zoom}
          pageWidth={pageWidth}
          pageHeight={pageHeight}
          selected={a.id === selectedId}
          editingInPlace={inPlace?.id === a.id}
          onPressBox={pressBox}
          onPressHandle={pressHandle}
          onClickBox={(box) => {
            // Only a box that took the press: with another tool the press was the tool's.
            if (boxPressed.current === box.id) store().setSelectedAnnotationId(box.id);
          }}
          onDoubleClickBox={doubleClickBox}
          onDeleteBox={deleteBox}
        />
      ))}
      {rectDraft && (
        <div
          className="rz-drag-rect"
          style={{
            left: `${rectDraft.x * 100}%`,
            top: `${rectDraft.y * 100}%`,
            width: `${rectDraft.width * 100}%`,
            height: `${rectDraft.height * 100}%`,
            borderColor: tool === 'redact' ? '#EF4444' : toolColor,
            background: tool === 'redact' ? 'rgba(0,0,0,0.6)' : tool === 'highlight' ? `${toolColor}55` : 'transparent',
            borderRadius: tool === 'ellipse' ? '50%' : undefined,
          }}
        />
      )}
      {editor && <NoteEditor key={editorSession} editor={editor} session={editorSession} zoom={zoom} />}
    </div>
  );
}
