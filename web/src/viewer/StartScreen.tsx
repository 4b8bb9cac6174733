import { Combine, FilePlus2, FolderOpen, ImagePlus, type LucideIcon } from 'lucide-react';
import iconUrl from '../assets/rovozirov-icon.png';

interface StartScreenProps {
  darkMode: boolean;
  onOpenPdf?: () => void;
  onNewBlankPdf?: () => void;
  onMergePdfs: () => void;
  onImagesToPdf?: () => void;
}

/** What the viewer shows while no document is open. */
export function StartScreen({ darkMode, onOpenPdf, onNewBlankPdf, onMergePdfs, onImagesToPdf }: StartScreenProps) {
  const actions: [string, LucideIcon, (() => void) | undefined][] = [
    ['Open PDF', FolderOpen, onOpenPdf],
    ['New Blank PDF', FilePlus2, onNewBlankPdf],
    ['Merge PDFs', Combine, onMergePdfs],
    ['Images → PDF', ImagePlus, onImagesToPdf],
  ];
  return (
    <div className={`rz-start ${darkMode ? 'rz-start-dark' : 'rz-start-light'}`} data-testid="start-screen">
      <img className="rz-start-icon" src={iconUrl} alt="RovoziRov" draggable={false} />
      <h1 className="rz-start-title">
        Quorva<span className="rz-start-accent">Pdf</span>
      </h1>
      <p className="rz-start-line">Lightweight Desktop PDF Suite powered by Tellwyn</p>
      <div className="rz-start-grid">
        {actions.map(([label, Icon, run]) => (
          <button key={label} type="button" className="rz-start-card" onClick={() => run?.()}>
            <Icon size={28} className="rz-start-card-icon" />
            <span>{label}</span>
          </button>
        ))}
      </div>
    </div>
  );
}
