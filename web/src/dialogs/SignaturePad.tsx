import { useRef, useState } from 'react';
import type { PointerEvent as ReactPointerEvent } from 'react';
import { appStore } from '../state';
import type { HostedDialogProps } from './hostTypes';
import { ModalFrame } from './ModalFrame';
import './signaturePad.css';

export const SIGNING_MENU_NAME = 'Fill & Sign';

const PAD_WIDTH = 440;
const PAD_HEIGHT = 150;
const INK = '#111827';
const TYPED_WIDTH = 420;
const TYPED_HEIGHT = 120;
const DEFAULT_NAME = 'Alex Morgan';

function newId(): string {
  return typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function'
    ? crypto.randomUUID()
    : `sig-${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
}

/** A pointer position on the pad's own pixel grid, whatever size the pad is shown at. */
export function padPoint(clientX: number, clientY: number, rect: { left: number; top: number; width: number; height: number }) {
  return {
    x: ((clientX - rect.left) * PAD_WIDTH) / Math.max(1, rect.width),
    y: ((clientY - rect.top) * PAD_HEIGHT) / Math.max(1, rect.height),
  };
}

/** The typed name set in the signature face on a transparent surface, as a PNG data URL. */
function typedSignature(name: string): string {
  const canvas = document.createElement('canvas');
  canvas.width = TYPED_WIDTH;
  canvas.height = TYPED_HEIGHT;
  const ctx = canvas.getContext('2d');
  if (ctx) {
    ctx.font = 'italic 48px Georgia, serif';
    ctx.fillStyle = INK;
    ctx.textBaseline = 'middle';
    ctx.fillText(name || 'Signature', 16, 60);
  }
  return canvas.toDataURL('image/png');
}

/** The drawing surface; a fresh, empty one each time draw mode is shown. */
function DrawSurface({ canvasRef }: { canvasRef: React.RefObject<HTMLCanvasElement> }) {
  const drawing = useRef(false);

  const at = (e: ReactPointerEvent<HTMLCanvasElement>) => padPoint(e.clientX, e.clientY, e.currentTarget.getBoundingClientRect());

  const start = (e: ReactPointerEvent<HTMLCanvasElement>) => {
    const ctx = e.currentTarget.getContext('2d');
    if (!ctx) return;
    const p = at(e);
    ctx.strokeStyle = INK;
    ctx.lineWidth = 2.6;
    ctx.lineCap = 'round';
    ctx.lineJoin = 'round';
    ctx.beginPath();
    ctx.moveTo(p.x, p.y);
    drawing.current = true;
  };
  const move = (e: ReactPointerEvent<HTMLCanvasElement>) => {
    if (!drawing.current) return;
    const ctx = e.currentTarget.getContext('2d');
    if (!ctx) return;
    const p = at(e);
    ctx.lineTo(p.x, p.y);
    ctx.stroke();
  };
  const stop = () => {
    drawing.current = false;
  };
  const clear = () => {
    const canvas = canvasRef.current;
    canvas?.getContext('2d')?.clearRect(0, 0, canvas.width, canvas.height);
  };

  return (
    <div>
      <canvas
        ref={canvasRef}
        width={PAD_WIDTH}
        height={PAD_HEIGHT}
        className="rz-signature-surface"
        onPointerDown={start}
        onPointerMove={move}
        onPointerUp={stop}
        onPointerLeave={stop}
        data-testid="signature-surface"
      />
      <button type="button" className="rz-link-button" onClick={clear} data-testid="signature-clear">
        Clear Canvas
      </button>
    </div>
  );
}

/** Draws or types a signature, saves it and selects the signature tool to place it. */
export function SignaturePad({ openId, close }: HostedDialogProps) {
  const [mode, setMode] = useState<'draw' | 'type'>('draw');
  const [name, setName] = useState(DEFAULT_NAME);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  if (openId !== 'signaturePad') return null;

  const use = () => {
    const store = appStore.getState();
    const dataUrl =
      mode === 'draw' ? (canvasRef.current?.toDataURL('image/png') ?? typedSignature('')) : typedSignature(name);
    store.addSavedSignature({ id: newId(), label: mode === 'draw' ? 'Handwritten Signature' : name, dataUrl });
    store.setActiveTool('signature');
    store.showToast('Signature ready! Click anywhere on the PDF page to place it.', 'info');
    close();
  };

  return (
    <ModalFrame title={`${SIGNING_MENU_NAME} — Create E-Signature`} onClose={close} testId="signature-pad">
      <div className="rz-signature-modes">
        {(['draw', 'type'] as const).map((m) => (
          <button
            key={m}
            type="button"
            className={`rz-button${mode === m ? ' rz-button-primary' : ''}`}
            onClick={() => setMode(m)}
            data-testid={`signature-mode-${m}`}
          >
            {m === 'draw' ? 'Draw Signature' : 'Type Signature'}
          </button>
        ))}
      </div>
      {mode === 'draw' ? (
        <DrawSurface canvasRef={canvasRef} />
      ) : (
        <div>
          <input
            className="rz-dialog-field rz-ft-wide"
            value={name}
            onChange={(e) => setName(e.target.value)}
            data-testid="signature-name"
          />
          <div className="rz-signature-preview">{name || 'Signature Preview'}</div>
        </div>
      )}
      <div className="rz-dialog-footer">
        <button type="button" className="rz-button" onClick={close} data-testid="signature-cancel">
          Cancel
        </button>
        <button type="button" className="rz-button rz-button-primary" onClick={use} data-testid="signature-use">
          Use &amp; Place on Page
        </button>
      </div>
    </ModalFrame>
  );
}
