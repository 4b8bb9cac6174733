// The header's commands as data. Each ribbon tab, the title bar, the File
// menu and every drop-down is a table of records; the components only draw
// them, and a control's data-testid is its record's id, so the same tables
// drive the screen and the tests.
import type { LucideIcon } from 'lucide-react';

export type MenuId =
  | 'fileMenu'
  | 'zoom'
  | 'sign'
  | 'createPdf'
  | 'insert'
  | 'rotate'
  | 'favorites'
  | 'pdfa'
  | 'reviewStamp'
  | 'reviewShapes'
  | 'reviewDraw'
  | 'pageInsert'
  | 'pageRotate'
  | 'customFavorites';

export interface MenuItem {
  type: 'item';
  id: string;
  label: string;
  icon?: LucideIcon;
  run?: () => void;
  /** Shown at the right, as the File menu does for its keys. */
  shortcut?: string;
  /** Drawn in the accent colour (the stamp in use). */
  accent?: boolean;
  /** True when absent. */
  enabled?: boolean;
}

export interface MenuSwatches {
  type: 'swatches';
  id: string;
  colors: readonly string[];
  /** The colour drawn ringed. */
  selected: string;
  /** Picking a swatch leaves the menu open. */
  pick(color: string): void;
}

export interface MenuCheck {
  type: 'check';
  id: string;
  label: string;
  checked: boolean;
  /** Leaves the menu open. */
  toggle(): void;
}

export type MenuEntry = MenuItem | MenuSwatches | MenuCheck | { type: 'separator' };

export interface RibbonMenu {
  id: MenuId;
  entries: MenuEntry[];
  /** A caption over the entries. */
  heading?: string;
}

export interface RibbonCommand {
  id: string;
  label: string;
  icon?: LucideIcon;
  /** Absent: the button is there but does nothing yet. */
  run?: () => void;
  enabled: boolean;
  pressed?: boolean;
  /** The tooltip of a large button; its label when absent. Small buttons have none. */
  tooltip?: string;
  size?: 'large' | 'small';
  look?: 'danger' | 'accent';
  /** A button that opens this drop-down (its run is the toggle). */
  menu?: RibbonMenu;
  /** A small button's drop-down chevron. */
  chevron?: boolean;
}

export interface RibbonCheckbox {
  kind: 'checkbox';
  id: string;
  label: string;
  checked: boolean;
  toggle(): void;
  enabled: boolean;
}

export type RibbonControl = RibbonCommand | RibbonCheckbox;

export interface RibbonGroup {
  id: string;
  caption: string;
  controls: RibbonControl[];
}

export const isCheckbox = (control: RibbonControl): control is RibbonCheckbox =>
  (control as RibbonCheckbox).kind === 'checkbox';

export function separator(): MenuEntry {
  return { type: 'separator' };
}
