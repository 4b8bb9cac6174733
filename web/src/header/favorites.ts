// The tools a user can pin to the ribbon's "Favorite Tools" groups. The list
// of pinned ids lives in the store (kept between runs); the groups always
// show the pinned tools in the order of this table, not the order pinned.
import { Droplets, LayoutGrid, Lock, Minimize2, ScanText, type LucideIcon } from 'lucide-react';
import type { ModalId } from '../state/types';

export interface FavoriteTool {
  id: string;
  /** In the pin menus. */
  menuLabel: string;
  /** On the pinned button. */
  button: string;
  icon: LucideIcon;
  /** The dialog it opens; null for Compress, which goes through the root's own handler. */
  modal: ModalId | null;
}

export const FAVORITE_TOOLS: readonly FavoriteTool[] = [
  { id: 'compress', menuLabel: 'Compress PDF', button: 'Compress', icon: Minimize2, modal: null },
  { id: 'watermark', menuLabel: 'Watermark', button: 'Watermark', icon: Droplets, modal: 'watermark' },
  { id: 'ocr', menuLabel: 'OCR Scan', button: 'OCR Scan', icon: ScanText, modal: 'ocr' },
  { id: 'encrypt', menuLabel: 'Encrypt PDF', button: 'Encrypt', icon: Lock, modal: 'encrypt' },
  { id: 'organizer', menuLabel: 'Organizer Grid', button: 'Organizer', icon: LayoutGrid, modal: 'pageOrganizer' },
];

/** The pinned tools in table order; ids that name no tool are ignored here (and kept in storage). */
export function pinnedFavorites(pinned: readonly unknown[]): FavoriteTool[] {
  return FAVORITE_TOOLS.filter((tool) => pinned.includes(tool.id));
}
