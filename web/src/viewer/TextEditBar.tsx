import { useEffect, useState } from 'react';
import { finishEditing, setBlockMode, useEditing } from './editingSession';

const NARROW_WINDOW = 640;

function useWindowWidth(): number {
  const [width, setWidth] = useState(() => window.innerWidth);
  useEffect(() => {
    const onResize = () => setWidth(window.innerWidth);
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);
  return width;
}

/** The bar over the pages while the text tool is on. */
export function TextEditBar() {
  const blockMode = useEditing((s) => s.blockMode);
  const wide = useWindowWidth() >= NARROW_WINDOW;
  return (
    <div className="rz-viewer-bar rz-text-edit-bar rz-keep-dark" data-testid="text-edit-bar">
      <span className="rz-edit-dot rz-pulse" />
      <span className="rz-edit-title">Edit Mode</span>
      <div className="rz-switch" role="group">
        {(['paragraph', 'line'] as const).map((mode) => (
          <button
            key={mode}
            type="button"
            className={`rz-switch-option${blockMode === mode ? ' rz-switch-on rz-on-solid' : ''}`}
            aria-pressed={blockMode === mode}
            onClick={() => setBlockMode(mode)}
          >
            {mode === 'paragraph' ? 'Paragraph' : 'Line'}
          </button>
        ))}
      </div>
      {wide && (
        <span className="rz-edit-hint">
          Click paragraph to edit &amp; reflow • Drag edge to resize • Style in <b>Text Format</b> tab
        </span>
      )}
      <button type="button" className="rz-button rz-button-primary rz-on-solid rz-edit-finish" onClick={finishEditing}>
        Finish Editing
      </button>
    </div>
  );
}
