// How each kind of mark looks on the page before it is drawn into the page
// content. Sizes that follow the page scale with the zoom.
import { useLayoutEffect, useRef, useState, type CSSProperties } from 'react';
import type { AnnotationItem } from '../backend/records';
import { fontCssStack } from '../text/fonts';
import { burnedFontStack } from './burnedFont';
import { shrunkStampSize, stampLettering } from './stampLayout';

interface BodyProps {
  annotation: AnnotationItem;
  zoom: number;
  /** The box on screen, CSS pixels. */
  boxWidth: number;
  boxHeight: number;
}

export function textStyle(a: AnnotationItem, zoom: number): CSSProperties {
  return {
    color: a.color,
    fontFamily: fontCssStack(a.fontFamily),
    fontSize: (a.fontSize || 14) * zoom,
    fontWeight: a.bold ? 700 : 400,
    fontStyle: a.italic ? 'italic' : 'normal',
    textDecoration: a.underline ? 'underline' : 'none',
    textAlign: (a.textAlign as CSSProperties['textAlign']) || 'left',
    lineHeight: 1.25,
  };
}

/**
 * Notes and text fields are burned into the page in this face, size and
 * padding and wrapped the same way, so the box shows the lines the saved page will.
 */
function boxedTextStyle(text: string | null | undefined, fontSize: number, zoom: number, padY: number, padX: number): CSSProperties {
  return { fontFamily: burnedFontStack(text), fontSize: fontSize * zoom, padding: `${padY * zoom}px ${padX * zoom}px` };
}

export function AnnotationBody({ annotation: a, zoom, boxWidth, boxHeight }: BodyProps) {
  switch (a.kind) {
    case 'highlight':
      return <div className="rz-mark-fill" style={{ background: a.color, opacity: a.opacity ?? 0.35 }} />;
    case 'underline':
      return <div className="rz-mark-underline" style={{ background: a.color }} />;
    case 'strikethrough':
      return <div className="rz-mark-strike" style={{ background: a.color }} />;
    case 'rect':
      return <div className="rz-mark-fill" style={{ border: `2px solid ${a.color}` }} />;
    case 'ellipse':
      return <div className="rz-mark-fill" style={{ border: `2px solid ${a.color}`, borderRadius: '50%' }} />;
    case 'redact':
      return (
        <div className="rz-mark-fill rz-mark-redact" style={{ background: a.color || '#000000' }}>
          <span>{a.text ?? ''}</span>
        </div>
      );
    case 'note':
      return <div className="rz-mark-note" style={boxedTextStyle(a.text, 11, zoom, 4, 6)}>{a.text}</div>;
    case 'text':
      return <div className="rz-mark-text" style={textStyle(a, zoom)}>{a.text}</div>;
    case 'stamp':
      return <StampFace annotation={a} boxWidth={boxWidth} boxHeight={boxHeight} />;
    case 'checkmark':
    case 'cross':
      return (
        <div className="rz-mark-symbol" style={{ color: a.color, fontSize: 20 * zoom }}>
          {a.kind === 'checkmark' ? '✓' : '✗'}
        </div>
      );
    case 'checkbox':
      return (
        <div className="rz-mark-checkbox" style={{ borderColor: a.color, color: a.color, fontSize: 15 * zoom }}>
          {a.text === '0' ? '' : '✓'}
        </div>
      );
    case 'date':
      return (
        <div className="rz-mark-date" style={{ color: a.color, fontSize: (a.fontSize || 12) * zoom }}>
          {a.text}
        </div>
      );
    case 'textfield':
      return (
        <div className="rz-mark-textfield" style={{ ...boxedTextStyle(a.text, a.fontSize || 11, zoom, 0, 4), color: a.color }}>
          {a.text}
        </div>
      );
    case 'signature':
    case 'image':
      if (!a.imageData) return null;
      return (
        <img
          className="rz-mark-picture"
          src={a.imageData}
          alt=""
          draggable={false}
          style={{ opacity: a.opacity ?? 1, transform: a.rotation ? `rotate(${a.rotation}deg)` : undefined }}
        />
      );
    default:
      return null;
  }
}

/** Ink lines: no box, drawn over the whole page in page fractions. */
export function InkLayer({
  annotations,
  stroke,
  width,
  height,
}: {
  annotations: readonly AnnotationItem[];
  stroke: { points: { x: number; y: number }[]; color: string; strokeWidth: number } | null;
  width: number;
  height: number;
}) {
  const line = (points: readonly { x: number; y: number }[]) => points.map((p) => `${p.x * width},${p.y * height}`).join(' ');
  return (
    <svg className="rz-ink-layer" width={width} height={height} viewBox={`0 0 ${width} ${height}`}>
      {annotations.map((a) =>
        a.kind === 'ink' && a.points && a.points.length > 0 ? (
          <polyline key={a.id} points={line(a.points)} stroke={a.color} strokeWidth={a.strokeWidth ?? 2.5} />
        ) : null,
      )}
      {stroke && stroke.points.length >= 2 && <polyline points={line(stroke.points)} stroke={stroke.color} strokeWidth={stroke.strokeWidth} />}
    </svg>
  );
}

/** A stamp's word, made smaller where the face is wider than its size rule assumes. */
function StampFace({ annotation: a, boxWidth, boxHeight }: Omit<BodyProps, 'zoom'>) {
  const lettering = stampLettering(boxWidth, boxHeight, a.text);
  // The fitting starts again from the rule's size whenever that or the word changes.
  const key = `${lettering.fontSize}|${a.text ?? ''}`;
  const [fit, setFit] = useState({ key, size: lettering.fontSize });
  const fontSize = fit.key === key ? fit.size : lettering.fontSize;
  const faceRef = useRef<HTMLDivElement>(null);
  const wordRef = useRef<HTMLSpanElement>(null);
  useLayoutEffect(() => {
    const face = faceRef.current;
    const word = wordRef.current;
    if (!face || !word) return;
    const next = shrunkStampSize(fontSize, word.getBoundingClientRect().width, face.clientWidth);
    if (next !== fontSize) setFit({ key, size: next });
  });
  return (
    <div
      ref={faceRef}
      className="rz-mark-stamp"
      title="Double-click to edit stamp text, drag corner to resize"
      style={{ color: a.color, borderColor: a.color, borderWidth: lettering.borderWidth, fontSize }}
    >
      <span ref={wordRef} data-testid="stamp-word">
        {a.text || 'APPROVED'}
      </span>
    </div>
  );
}
