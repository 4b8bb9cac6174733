// What the Format tab shows for the selected mark, or for the defaults of new
// text when nothing is selected.
import type { AnnotationItem } from '../backend/records';
import type { ToolId } from '../state/types';

export const FONT_SIZES = [8, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 64] as const;
export const TEXT_SWATCHES = ['#111827', '#DC2626', '#2563EB', '#16A34A', '#FF6B1A'] as const;

const FORMAT_TOOLS: ReadonlySet<ToolId> = new Set(['text', 'image', 'textfield', 'signature']);
const PICTURE_TOOLS: ReadonlySet<ToolId> = new Set(['image', 'signature']);

/** Whether the contextual tab's button is shown in the tab row. */
export function formatTabShown(selected: AnnotationItem | null, activeTool: ToolId, activeRibbonTab: string): boolean {
  return selected !== null || FORMAT_TOOLS.has(activeTool) || activeRibbonTab === 'format';
}

/** Pictures (images and signatures) get the image form; everything else the text form. */
export function isImageFormat(selected: AnnotationItem | null, activeTool: ToolId): boolean {
  if (selected) return selected.kind === 'image' || selected.kind === 'signature';
  return PICTURE_TOOLS.has(activeTool);
}

export interface SliderSpec {
  id: 'width' | 'height' | 'opacity';
  label: string;
  min: number;
  max: number;
  /** Shown when nothing is selected or the mark lacks the field. */
  fallback: number;
}

export const IMAGE_SLIDERS: readonly SliderSpec[] = [
  { id: 'width', label: 'Width:', min: 5, max: 95, fallback: 30 },
  { id: 'height', label: 'Height:', min: 5, max: 95, fallback: 22 },
  { id: 'opacity', label: 'Opacity:', min: 20, max: 100, fallback: 100 },
];

/** The slider's position in per cent for the selected mark. */
export function sliderValue(spec: SliderSpec, selected: AnnotationItem | null): number {
  const value = selected?.[spec.id];
  return typeof value === 'number' && Number.isFinite(value) ? Math.round(value * 100) : spec.fallback;
}

/** The next quarter turn of a picture. */
export function nextRotation(rotation: number | null | undefined): number {
  return ((rotation ?? 0) + 90) % 360;
}
