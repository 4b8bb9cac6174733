// The tables of the header: title bar, File menu, the view group and the
// eleven ribbon tabs. Each is built from a snapshot of what the header shows
// (RibbonContext); a button's run calls the store, a root handler or a
// ribbon action. Unless said otherwise a button needs an open document.
import {
  AlignCenter,
  ArrowLeftRight,
  Award,
  BadgeCheck,
  Barcode,
  Bookmark,
  BookOpen,
  Circle,
  CircleDot,
  CircleHelp,
  CodeXml,
  Columns2,
  Combine,
  Compass,
  CopyPlus,
  Crop,
  Download,
  Droplets,
  Eraser,
  Eye,
  EyeOff,
  FileArchive,
  FileCheck2,
  FileCode2,
  FileImage,
  FilePlus2,
  FileSpreadsheet,
  FileText,
  FileType,
  FileUp,
  FolderOpen,
  Hand,
  Hash,
  Highlighter,
  ImagePlus,
  Images,
  Info,
  KeyRound,
  Layers,
  LayoutGrid,
  Link2,
  List,
  ListFilter,
  Lock,
  Mail,
  MessageSquare,
  Minimize2,
  Moon,
  MousePointer2,
  Paperclip,
  PenLine,
  PenTool,
  Plus,
  Presentation,
  Printer,
  RectangleEllipsis,
  Redo2,
  RefreshCw,
  RotateCcw,
  RotateCw,
  Ruler,
  Save,
  ScanLine,
  ScanText,
  Scissors,
  Search,
  Send,
  Share2,
  ShieldAlert,
  Signature,
  Square,
  SquareCheckBig,
  Stamp,
  StickyNote,
  Strikethrough,
  Sun,
  Table,
  Tag,
  Tags,
  Trash2,
  Type,
  Underline,
  Undo2,
  Upload,
  UserCheck,
  UserCog,
  Volume2,
  ZoomIn,
  ZoomOut,
  type LucideIcon,
} from 'lucide-react';
import { USER_GUIDE_ADDRESS } from '../backend/links';
import type { AppActions } from '../state/store';
import type { ModalId, RibbonTabId, SidebarMode, ToolId } from '../state/types';
import { FAVORITE_TOOLS, pinnedFavorites } from './favorites';
import { finishTyping } from '../viewer/editingSession';
import {
  separator,
  type MenuEntry,
  type MenuId,
  type MenuItem,
  type RibbonCommand,
  type RibbonControl,
  type RibbonGroup,
  type RibbonMenu,
} from './ribbonModel';

export type MainRibbonTabId = Exclude<RibbonTabId, 'format'>;

export const RIBBON_TABS: ReadonlyArray<{ id: MainRibbonTabId; label: string }> = [
  { id: 'home', label: 'Home' },
  { id: 'convert', label: 'Convert' },
  { id: 'review', label: 'Review' },
  { id: 'page', label: 'Page Layout' },
  { id: 'forms', label: 'Forms' },
  { id: 'share', label: 'Share' },
  { id: 'erase', label: 'Erase' },
  { id: 'protect', label: 'Protect' },
  { id: 'customize', label: 'Customize' },
  { id: 'accessibility', label: 'Accessibility' },
  { id: 'help', label: 'Help' },
];

export const STAMP_NAMES = ['APPROVED', 'CONFIDENTIAL', 'DRAFT', 'REVIEWED', 'FINAL'] as const;
export const SWATCH_COLORS = ['#FFEB3B', '#FF6B1A', '#EF4444', '#22C55E', '#2563EB', '#9333EA', '#111827'] as const;
/** The Home tab's drop-down for making and placing signatures; the signature dialog is titled with it too. */
export const SIGNING_MENU_NAME = 'Fill & Sign';
export const ZOOM_PRESETS = [0.5, 0.75, 1, 1.25, 1.5, 2] as const;
/** One press of the ribbon's Zoom In or Zoom Out. */
export const RIBBON_ZOOM_STEP = 0.2;

/** The root's document commands the header calls. Those not wired yet leave their buttons doing nothing. */
export interface RibbonHandlers {
  onOpenPdf(): void;
  onNewBlankPdf(): void;
  onSaveDocument(): void;
  onSaveAsDocument(): void;
  onPrintDocument?(): void;
  onQuickRotate(degrees: number): void;
  onQuickDeletePage(): void;
  onQuickInsertBlank(): void;
  onInsertFromFile(): void;
  onCompress(): void;
  onExportDocx(): void;
  onExportCsv(): void;
  onExportPptOutline(): void;
  onExportRtf?(): void;
  onExportText?(asMarkdown: boolean): void;
  onExportPdfA?(label: string): void;
  onExportPagePng?(): void;
  onImagesToPdf?(): void;
  onInsertImageToPage?(): void;
  onCheckUpdate(): void;
}

/** The header's own small jobs (see ribbonActions.ts). */
export interface RibbonJobs {
  toggleVoiceOver(): void;
  measure(): void;
  repeatMark(): void;
  copyAnnotations(): void;
  copyFormData(): void;
  sharePath(): void;
  emailAttachment(): void;
  resetPage(): void;
  openUserGuide(): void;
  productTour(): void;
  about(): void;
}

/** What the tables read: the header's state at this render, and the ways to act. */
export interface RibbonContext {
  hasDoc: boolean;
  isDirty: boolean;
  numPages: number;
  zoom: number;
  activeTool: ToolId;
  activeStamp: string;
  toolColor: string;
  hideComments: boolean;
  darkMode: boolean;
  canUndo: boolean;
  canRedo: boolean;
  favorites: readonly unknown[];
  voiceOn: boolean;
  showGrid: boolean;
  snapToGrid: boolean;
  toggleShowGrid(): void;
  toggleSnapToGrid(): void;
  store: AppActions;
  handlers: RibbonHandlers;
  jobs: RibbonJobs;
  /** Sets the tool and closes the open drop-down. */
  chooseTool(tool: ToolId): void;
  toggleMenu(id: MenuId): void;
}

type Extra = Partial<Omit<RibbonCommand, 'id' | 'label' | 'icon'>>;

/** The builders every table uses, bound to one context. */
function builders(ctx: RibbonContext, tab: string) {
  const id = (slug: string) => `${tab}-${slug}`;
  const button = (slug: string, label: string, icon: LucideIcon, run: (() => void) | undefined, extra: Extra = {}): RibbonCommand => ({
    id: id(slug),
    label,
    icon,
    run,
    enabled: ctx.hasDoc,
    ...extra,
  });
  return {
    button,
    tool: (slug: string, label: string, icon: LucideIcon, tool: ToolId, extra: Extra = {}) =>
      button(slug, label, icon, () => ctx.chooseTool(tool), { pressed: ctx.activeTool === tool, ...extra }),
    dialog: (slug: string, label: string, icon: LucideIcon, modal: ModalId, extra: Extra = {}) =>
      button(slug, label, icon, () => ctx.store.setActiveModal(modal), extra),
    sidebar: (slug: string, label: string, icon: LucideIcon, mode: SidebarMode, extra: Extra = {}) =>
      button(slug, label, icon, () => ctx.store.setSidebarMode(mode), extra),
    toast: (slug: string, label: string, icon: LucideIcon, message: string, extra: Extra = {}) =>
      button(slug, label, icon, () => ctx.store.showToast(message, 'info'), extra),
    menu: (slug: string, label: string, icon: LucideIcon, menu: RibbonMenu, extra: Extra = {}) =>
      button(slug, label, icon, () => ctx.toggleMenu(menu.id), { menu, ...extra }),
    item: (menu: MenuId, slug: string, label: string, run: (() => void) | undefined, extra: Partial<MenuItem> = {}): MenuItem => ({
      type: 'item',
      id: `menu-${menu}-${slug}`,
      label,
      run,
      ...extra,
    }),
  };
}

const group = (id: string, caption: string, controls: RibbonControl[]): RibbonGroup => ({ id, caption, controls });

export function titleBarCommands(ctx: RibbonContext): RibbonCommand[] {
  const { button } = builders(ctx, 'title');
  return [
    button('open', '', FolderOpen, ctx.handlers.onOpenPdf, { enabled: true, tooltip: 'Open PDF (Ctrl+O)' }),
    button('save', '', Save, ctx.handlers.onSaveDocument, {
      tooltip: ctx.isDirty ? 'Save changes (Ctrl+S) — Unsaved changes' : 'Save (Ctrl+S)',
      look: ctx.isDirty ? 'accent' : undefined,
    }),
    button('print', '', Printer, ctx.handlers.onPrintDocument, { tooltip: 'Print PDF (Ctrl+P)' }),
    // What is being typed becomes its own step first: undo then takes back
    // the typing, and redo brings it back whole.
    button('undo', '', Undo2, () => { finishTyping(); ctx.store.undo(); }, { enabled: ctx.canUndo, tooltip: 'Undo (Ctrl+Z)' }),
    button('redo', '', Redo2, () => { finishTyping(); ctx.store.redo(); }, { enabled: ctx.canRedo, tooltip: 'Redo (Ctrl+Y)' }),
    button('fullscreen', 'Full Screen', Presentation, () => ctx.store.setFullScreen(true), {
      tooltip: 'Full Screen / Presentation Mode (F11 / Ctrl+L)',
    }),
    button('theme', '', ctx.darkMode ? Sun : Moon, () => ctx.store.toggleDarkMode(), {
      enabled: true,
      tooltip: 'Toggle Workspace Theme',
    }),
  ];
}

export function fileMenuEntries(ctx: RibbonContext): MenuEntry[] {
  const { item } = builders(ctx, 'file');
  const doc = ctx.hasDoc;
  return [
    item('fileMenu', 'open', 'Open PDF', ctx.handlers.onOpenPdf, { icon: FolderOpen, shortcut: 'Ctrl+O' }),
    item('fileMenu', 'new-blank', 'New Blank PDF', ctx.handlers.onNewBlankPdf, { icon: FilePlus2 }),
    separator(),
    item('fileMenu', 'save', 'Save', ctx.handlers.onSaveDocument, { icon: Save, shortcut: 'Ctrl+S', enabled: doc }),
    item('fileMenu', 'save-as', 'Save As...', ctx.handlers.onSaveAsDocument, {
      icon: Save,
      shortcut: 'Ctrl+Shift+S',
      enabled: doc,
    }),
    item('fileMenu', 'print', 'Print', ctx.handlers.onPrintDocument, { icon: Printer, shortcut: 'Ctrl+P', enabled: doc }),
    separator(),
    item('fileMenu', 'compress', 'Compress PDF...', () => ctx.store.setActiveModal('compress'), {
      icon: Minimize2,
      enabled: doc,
    }),
    item('fileMenu', 'properties', 'Document Properties', () => ctx.store.setActiveModal('metadata'), {
      icon: Info,
      enabled: doc,
    }),
  ];
}

/** Hand, Edit and Zoom, at the start of every tab. */
export function viewGroup(ctx: RibbonContext): RibbonGroup {
  const { tool, menu, item } = builders(ctx, 'view');
  const zoomTo = (zoom: number) => () => ctx.store.setZoom(zoom);
  const zoomMenu: RibbonMenu = {
    id: 'zoom',
    entries: [
      item('zoom', 'in', 'Zoom In', zoomTo(ctx.zoom + RIBBON_ZOOM_STEP), { icon: ZoomIn }),
      item('zoom', 'out', 'Zoom Out', zoomTo(ctx.zoom - RIBBON_ZOOM_STEP), { icon: ZoomOut }),
      separator(),
      ...ZOOM_PRESETS.map((zoom) => item('zoom', String(zoom * 100), `${zoom * 100}%`, zoomTo(zoom))),
    ],
  };
  return group('view', '', [
    tool('hand', 'Hand', Hand, 'hand', { size: 'small', enabled: true }),
    tool('edit', 'Edit', PenLine, 'text', { size: 'small' }),
    menu('zoom', 'Zoom', ZoomIn, zoomMenu, { size: 'small', chevron: true }),
  ]);
}

function rotateMenu(ctx: RibbonContext, id: MenuId): RibbonMenu {
  const { item } = builders(ctx, '');
  const rotate = (degrees: number) => () => ctx.handlers.onQuickRotate(degrees);
  return {
    id,
    entries: [
      item(id, 'right', 'Rotate Right 90°', rotate(90), { icon: RotateCw }),
      item(id, 'left', 'Rotate Left 90°', rotate(-90), { icon: RotateCcw }),
      item(id, '180', 'Rotate 180°', rotate(180), { icon: RotateCw }),
    ],
  };
}

/** The pinned tools in their fixed order, then "Add Tools" with its pin menu. */
function favoritesGroup(ctx: RibbonContext, tab: 'home' | 'customize'): RibbonGroup {
  const { button, menu } = builders(ctx, tab);
  const menuId: MenuId = tab === 'home' ? 'favorites' : 'customFavorites';
  const pinned = pinnedFavorites(ctx.favorites).map((fav) =>
    button(`fav-${fav.id}`, fav.button, fav.icon, () =>
      fav.modal === null ? ctx.handlers.onCompress() : ctx.store.setActiveModal(fav.modal),
    ),
  );
  const pins: RibbonMenu = {
    id: menuId,
    heading: tab === 'home' ? 'Pin to Home Ribbon' : 'Pin Favorite Tools',
    entries: FAVORITE_TOOLS.map((fav) => ({
      type: 'check',
      id: `menu-${menuId}-${fav.id}`,
      label: fav.menuLabel,
      checked: ctx.favorites.includes(fav.id),
      toggle: () => ctx.store.toggleFavoriteTool(fav.id),
    })),
  };
  return group(`${tab}-favorites`, 'Favorite Tools', [
    ...pinned,
    menu('add-tools', 'Add Tools', Plus, pins, { enabled: true }),
  ]);
}

function homeTab(ctx: RibbonContext): RibbonGroup[] {
  const { button, tool, dialog, sidebar, menu, item } = builders(ctx, 'home');
  const h = ctx.handlers;
  const signMenu: RibbonMenu = {
    id: 'sign',
    entries: [
      item('sign', 'create', 'Create New Signature...', () => ctx.store.setActiveModal('signaturePad')),
      item('sign', 'place', 'Place Active Signature', () => ctx.chooseTool('signature')),
    ],
  };
  const createMenu: RibbonMenu = {
    id: 'createPdf',
    entries: [
      item('createPdf', 'open', 'Open PDF...', h.onOpenPdf),
      item('createPdf', 'blank', 'Blank PDF', h.onNewBlankPdf),
      item('createPdf', 'images', 'From Images...', h.onImagesToPdf),
    ],
  };
  const insertMenu: RibbonMenu = {
    id: 'insert',
    entries: [
      item('insert', 'file', 'Add File (PDF)...', h.onInsertFromFile),
      item('insert', 'blank', 'Insert Blank Page', h.onQuickInsertBlank),
      item('insert', 'image', 'Insert Image...', h.onInsertImageToPage),
    ],
  };
  return [
    group('home-tools', 'Tools', [
      tool('select', 'Select', MousePointer2, 'select', { enabled: true }),
      tool('type-text', 'Type Text', Type, 'text'),
      menu('sign', `${SIGNING_MENU_NAME} ▾`, Signature, signMenu, { pressed: ctx.activeTool === 'signature' }),
      dialog('request-sign', 'Request Sign', Send, 'signaturePad', { tooltip: 'Create & prepare signature for document' }),
    ]),
    group('home-create', 'Create', [
      menu('create-pdf', 'PDF ▾', FilePlus2, createMenu, { enabled: true }),
      dialog('combine', 'Combine', Combine, 'merge', { enabled: true, tooltip: 'Combine / Merge multiple PDFs' }),
    ]),
    group('home-convert', 'Convert', [
      button('to-word', 'To Word', FileSpreadsheet, h.onExportDocx),
      button('to-excel', 'To Excel', Table, h.onExportCsv),
    ]),
    group('home-review', 'Review', [tool('highlight', 'Highlight', Highlighter, 'highlight')]),
    group('home-page', 'Page Layout', [
      menu('insert', 'Insert ▾', FilePlus2, insertMenu),
      menu('rotate', 'Rotate', RotateCw, rotateMenu(ctx, 'rotate'), { size: 'small', chevron: true }),
      button('delete', 'Delete', Trash2, h.onQuickDeletePage, { size: 'small', enabled: ctx.hasDoc && ctx.numPages > 1 }),
      dialog('extract', 'Extract', FileUp, 'split', { size: 'small' }),
    ]),
    group('home-document', 'Document', [sidebar('find', 'Find', Search, 'search')]),
    favoritesGroup(ctx, 'home'),
  ];
}

function convertTab(ctx: RibbonContext): RibbonGroup[] {
  const { button, dialog, menu, item } = builders(ctx, 'convert');
  const h = ctx.handlers;
  const pdfaMenu: RibbonMenu = {
    id: 'pdfa',
    entries: ['PDF/A-1b', 'PDF/A-2b', 'PDF/A-3b'].map((label) =>
      item('pdfa', label.slice(-2), `Convert to ${label}`, h.onExportPdfA && (() => h.onExportPdfA!(label))),
    ),
  };
  return [
    group('convert-formats', 'Formats', [
      button('to-word', 'To Word', FileSpreadsheet, h.onExportDocx),
      button('to-excel', 'To Excel', Table, h.onExportCsv),
      button('to-powerpoint', 'To PowerPoint', Presentation, h.onExportPptOutline),
      dialog('to-image', 'To Image', FileImage, 'batchExportImages'),
      menu('to-pdfa', 'To PDF/A ▾', FileArchive, pdfaMenu),
      button('to-rich-text', 'To Rich Text', FileText, h.onExportRtf, { size: 'small' }),
      button('to-plain-text', 'To Plain Text', FileCode2, h.onExportText && (() => h.onExportText!(false)), {
        size: 'small',
      }),
      button('extract-images', 'Extract Images', Images, h.onExportPagePng, { size: 'small' }),
    ]),
    group('convert-create', 'Create', [
      dialog('portfolio', 'Portfolio', Combine, 'merge', {
        enabled: true,
        tooltip: 'Combine multiple PDFs into a Portfolio',
      }),
      button('images-to-pdf', 'Images → PDF', ImagePlus, h.onImagesToPdf, { enabled: true }),
    ]),
    group('convert-ocr', 'OCR & Text', [
      dialog('ocr', 'OCR Scan', ScanText, 'ocr'),
      dialog('extract-text', 'Extract Text', BookOpen, 'extractText'),
    ]),
  ];
}

function reviewTab(ctx: RibbonContext): RibbonGroup[] {
  const { button, tool, dialog, sidebar, menu, item } = builders(ctx, 'review');
  const stampMenu: RibbonMenu = {
    id: 'reviewStamp',
    entries: STAMP_NAMES.map((name) =>
      item('reviewStamp', name.toLowerCase(), name, () => {
        ctx.store.setActiveStamp(name);
        ctx.chooseTool('stamp');
      }, { accent: name === ctx.activeStamp }),
    ),
  };
  const shapesMenu: RibbonMenu = {
    id: 'reviewShapes',
    entries: [
      item('reviewShapes', 'rect', 'Rectangle', () => ctx.chooseTool('rect'), { icon: Square }),
      item('reviewShapes', 'ellipse', 'Ellipse / Oval', () => ctx.chooseTool('ellipse'), { icon: Circle }),
      separator(),
      {
        type: 'swatches',
        id: 'menu-reviewShapes-swatches',
        colors: SWATCH_COLORS,
        selected: ctx.toolColor,
        pick: (color) => ctx.store.setToolColor(color),
      },
    ],
  };
  const drawMenu: RibbonMenu = {
    id: 'reviewDraw',
    entries: [
      item('reviewDraw', 'pencil', 'Freehand Pencil', () => ctx.chooseTool('ink'), { icon: PenTool }),
      separator(),
      {
        type: 'swatches',
        id: 'menu-reviewDraw-swatches',
        colors: SWATCH_COLORS,
        selected: ctx.toolColor,
        // The pencil draws in the colour picked, so the tool comes first.
        pick: (color) => {
          ctx.chooseTool('ink');
          ctx.store.setToolColor(color);
        },
      },
    ],
  };
  const hidden = ctx.hideComments;
  return [
    group('review-markup', 'Markup', [
      tool('select', 'Select', MousePointer2, 'select', { enabled: true }),
      tool('highlight', 'Highlight', Highlighter, 'highlight'),
      tool('text-box', 'Text Box', Type, 'text'),
      tool('call-out', 'Call Out', MessageSquare, 'note'),
      tool('add-note', 'Add Note', StickyNote, 'note'),
      tool('cross-out', 'Cross Out', Strikethrough, 'strikethrough', { size: 'small' }),
      tool('underline', 'Underline', Underline, 'underline', { size: 'small' }),
      button(
        'replace',
        'Replace',
        PenLine,
        () => {
          ctx.chooseTool('strikethrough');
          ctx.store.showToast('Drag across text to strike through, then add a Note or Text Box.', 'info');
        },
        { size: 'small' },
      ),
    ]),
    group('review-tools', 'Review Tools', [
      menu('stamp', 'Stamp ▾', Stamp, stampMenu, { pressed: ctx.activeTool === 'stamp' }),
      menu('shapes', 'Shapes ▾', Square, shapesMenu, { pressed: ctx.activeTool === 'rect' || ctx.activeTool === 'ellipse' }),
      menu('drawing', 'Drawing ▾', PenTool, drawMenu, { pressed: ctx.activeTool === 'ink' }),
      button('add-image', 'Add Image', ImagePlus, ctx.handlers.onInsertImageToPage, { size: 'small' }),
      button('measure', 'Measure', Ruler, ctx.jobs.measure, { size: 'small' }),
      dialog('attach-files', 'Attach Files', Paperclip, 'merge', { size: 'small' }),
    ]),
    group('review-document', 'Document', [
      dialog('ocr', 'OCR', ScanText, 'ocr'),
      dialog('compare', 'Compare', Columns2, 'compare', { tooltip: 'Compare two PDF documents side-by-side' }),
    ]),
    group('review-comments', 'Comments', [
      sidebar('summarize', 'Summarize Comments', MessageSquare, 'annotations', { size: 'small' }),
      button('migrate', 'Migrate', ArrowLeftRight, ctx.jobs.copyAnnotations, { size: 'small' }),
      button('hide-comments', hidden ? 'Show Comments' : 'Hide Comments', hidden ? Eye : EyeOff, () => ctx.store.toggleHideComments(), {
        size: 'small',
        pressed: hidden,
      }),
    ]),
  ];
}

function pageTab(ctx: RibbonContext): RibbonGroup[] {
  const { button, tool, dialog, sidebar, menu, item } = builders(ctx, 'page');
  const h = ctx.handlers;
  const insertMenu: RibbonMenu = {
    id: 'pageInsert',
    entries: [
      item('pageInsert', 'blank', 'Insert Blank Page', h.onQuickInsertBlank),
      item('pageInsert', 'file', 'Insert From File (PDF)...', h.onInsertFromFile),
      item('pageInsert', 'image', 'Insert Image...', h.onInsertImageToPage),
    ],
  };
  return [
    group('page-pages', 'Pages', [
      menu('insert', 'Insert ▾', FilePlus2, insertMenu),
      menu('rotate', 'Rotate ▾', RotateCw, rotateMenu(ctx, 'pageRotate')),
      button('delete', 'Delete', Trash2, h.onQuickDeletePage, { look: 'danger', enabled: ctx.hasDoc && ctx.numPages > 1 }),
      dialog('crop', 'Crop', Crop, 'crop'),
      dialog('extract', 'Extract', FileUp, 'split', { size: 'small' }),
      dialog('replace', 'Replace', ArrowLeftRight, 'pageOrganizer', { size: 'small' }),
      dialog('split', 'Split', Scissors, 'split', { size: 'small' }),
    ]),
    group('page-marks', 'Page Marks', [
      dialog('header-footer', 'Header & Footer', AlignCenter, 'headerFooter'),
      dialog('watermark', 'Watermark', Droplets, 'watermark'),
      dialog('bates', 'Bates Number', Hash, 'headerFooter', {
        tooltip: 'Add sequential page / Bates numbering via Header & Footer',
      }),
    ]),
    group('page-navigation', 'Navigation', [
      sidebar('bookmark', 'Bookmark', Bookmark, 'bookmarks'),
      tool('link', 'Link', Link2, 'text', {
        pressed: false,
        run: () => {
          ctx.chooseTool('text');
          ctx.store.showToast('Click on the page to place link text.', 'info');
        },
      }),
    ]),
    group('page-document', 'Document', [
      dialog('deskew', 'Auto De-skew', ScanLine, 'pageOrganizer', { tooltip: 'Organize & align pages' }),
    ]),
  ];
}

function formsTab(ctx: RibbonContext): RibbonGroup[] {
  const { button, tool, dialog, sidebar, toast } = builders(ctx, 'forms');
  return [
    group('forms-fields', 'Form Fields', [
      tool('select-fields', 'Select Fields', MousePointer2, 'select', { enabled: true }),
      tool('text-field', 'Text Field', RectangleEllipsis, 'textfield'),
      tool('checkbox', 'Checkbox', SquareCheckBig, 'checkbox'),
      tool('radio', 'Radio Button', CircleDot, 'checkmark', { size: 'small' }),
      tool('combo', 'Combo Box', ListFilter, 'textfield', { size: 'small', pressed: false }),
      tool('list', 'List Box', List, 'textfield', { size: 'small', pressed: false }),
      tool('button', 'Button', Square, 'cross', { size: 'small' }),
      tool('barcode', 'Barcode / Date', Barcode, 'date', { size: 'small' }),
      dialog('digital-signature', 'Digital Signature', Signature, 'signaturePad', { size: 'small' }),
    ]),
    group('forms-setup', 'Document Setup', [
      sidebar('tab-order', 'Tab Order', Layers, 'annotations', { size: 'small' }),
      toast('calculation', 'Calculation Order', Hash, 'Form fields are calculated in layer order.', { size: 'small' }),
      toast('javascript', 'JavaScript', CodeXml, 'PDF scripts are disabled for security.', { size: 'small' }),
    ]),
    group('forms-data', 'Form Data', [
      dialog('import', 'Import', Upload, 'metadata', { size: 'small' }),
      button('export', 'Export', Download, ctx.jobs.copyFormData, { size: 'small' }),
      button('reset', 'Reset', RotateCcw, ctx.jobs.resetPage, { size: 'small' }),
    ]),
    group('forms-view', 'View', [
      {
        kind: 'checkbox',
        id: 'forms-show-grid',
        label: 'Show Grid',
        checked: ctx.showGrid,
        toggle: ctx.toggleShowGrid,
        enabled: ctx.hasDoc,
      },
      {
        kind: 'checkbox',
        id: 'forms-snap-grid',
        label: 'Snap To Grid',
        checked: ctx.snapToGrid,
        toggle: ctx.toggleSnapToGrid,
        enabled: ctx.hasDoc,
      },
    ]),
  ];
}

function shareTab(ctx: RibbonContext): RibbonGroup[] {
  const { button, dialog } = builders(ctx, 'share');
  return [
    group('share-email', 'Email', [button('email', 'Email Attachment', Mail, ctx.jobs.emailAttachment)]),
    group('share-sign', 'Quorva Sign', [
      button('share', 'Share', Share2, ctx.jobs.sharePath),
      dialog('request-sign', 'Request Sign', Send, 'signaturePad'),
      button('library', 'Document Library', BookOpen, ctx.handlers.onOpenPdf, { size: 'small', enabled: true }),
      dialog('account', 'Account Settings', UserCog, 'metadata', { size: 'small' }),
      button('learn-more', 'Learn More', CircleHelp, () => ctx.store.setRibbonTab('help'), { size: 'small', enabled: true }),
    ]),
  ];
}

function eraseTab(ctx: RibbonContext): RibbonGroup[] {
  const { button, dialog } = builders(ctx, 'erase');
  return [
    group('erase-mask', 'Mask', [
      button('whiteout', 'Whiteout', Eraser, () => {
        ctx.store.setActiveTool('highlight');
        ctx.store.setToolColor('#FFFFFF');
        ctx.store.showToast('Drag an area on the page to whiteout.', 'info');
      }),
    ]),
    group('erase-redact', 'Redact', [
      button('mark-redact', 'Mark Redact', ShieldAlert, () => {
        ctx.chooseTool('redact');
        ctx.store.showToast('Drag a box over sensitive text/areas to mark for redaction.', 'info');
      }, { pressed: ctx.activeTool === 'redact' }),
      button('apply', 'Apply Redactions', FileCheck2, ctx.handlers.onSaveDocument, {
        enabled: ctx.hasDoc && ctx.isDirty,
        look: ctx.hasDoc && ctx.isDirty ? 'accent' : undefined,
      }),
      dialog('search-redact', 'Search & Redact', Search, 'searchRedact'),
      dialog('mark-pages', 'Mark Pages', LayoutGrid, 'redactPages'),
      button('repeat-mark', 'Repeat Mark', CopyPlus, ctx.jobs.repeatMark, {
        tooltip: 'Duplicate last Redact box across all pages',
      }),
    ]),
    group('erase-security', 'Security', [dialog('remove-metadata', 'Remove Metadata', Info, 'metadata')]),
  ];
}

function protectTab(ctx: RibbonContext): RibbonGroup[] {
  const { button, tool, dialog, toast } = builders(ctx, 'protect');
  return [
    group('protect-redact', 'Redact', [
      tool('mark-redact', 'Mark Redact', ShieldAlert, 'redact'),
      button('apply-all', 'Apply All Redactions', FileCheck2, ctx.handlers.onSaveDocument, {
        size: 'small',
        enabled: ctx.hasDoc && ctx.isDirty,
      }),
      dialog('search-redact', 'Search and Redact', Search, 'searchRedact', { size: 'small' }),
      dialog('remove-metadata', 'Remove Metadata', Info, 'metadata', { size: 'small' }),
    ]),
    group('protect-secure', 'Secure Document', [
      dialog('password', 'Password Security', Lock, 'encrypt'),
      dialog('unlock', 'Unlock PDF', KeyRound, 'decrypt'),
      dialog('profiles', 'Manage Profiles', UserCog, 'metadata'),
    ]),
    group('protect-sensitivity', 'Sensitivity', [dialog('sensitivity', 'Sensitivity', Droplets, 'watermark')]),
    group('protect-certify', 'Certify Document', [
      dialog('sign', 'Sign', Signature, 'signaturePad'),
      button('certify', 'Certify', Award, () => {
        ctx.store.setActiveStamp('APPROVED');
        ctx.chooseTool('stamp');
      }),
    ]),
    group('protect-identification', 'Identification', [
      dialog('digital-ids', 'My Digital IDs', BadgeCheck, 'signaturePad'),
      toast('trusted', 'Trusted Contacts', UserCheck, 'Local trusted certificate list is ready.'),
    ]),
  ];
}

function customizeTab(ctx: RibbonContext): RibbonGroup[] {
  const { button } = builders(ctx, 'customize');
  const favorites = favoritesGroup(ctx, 'customize');
  favorites.controls.push(
    button('theme', ctx.darkMode ? 'Light Mode' : 'Dark Mode', ctx.darkMode ? Sun : Moon, () => ctx.store.toggleDarkMode(), {
      enabled: true,
    }),
  );
  return [favorites];
}

function accessibilityTab(ctx: RibbonContext): RibbonGroup[] {
  const { button, dialog, sidebar } = builders(ctx, 'accessibility');
  return [
    group('accessibility-main', 'Accessibility', [
      button('voice', ctx.voiceOn ? 'Stop Voice' : 'Voice Over', Volume2, ctx.jobs.toggleVoiceOver, { pressed: ctx.voiceOn }),
    ]),
    group('accessibility-remediation', 'Remediation', [
      dialog('auto-tag', 'Auto Tag', Tag, 'ocr'),
      dialog('create-tags', 'Create Tags', Tags, 'extractText'),
      sidebar('role-map', 'Role Map', Table, 'bookmarks'),
    ]),
    group('accessibility-compliance', 'Compliance', [button('embed-fonts', 'Embed Fonts', FileType, ctx.handlers.onCompress)]),
  ];
}

function helpTab(ctx: RibbonContext): RibbonGroup[] {
  const { button } = builders(ctx, 'help');
  const always = { enabled: true };
  return [
    group('help-help', 'Help', [
      button('user-guide', 'User Guide', BookOpen, ctx.jobs.openUserGuide, {
        ...always,
        tooltip: 'Buka User Guide di browser (' + USER_GUIDE_ADDRESS + ')',
      }),
      button('tour', 'Product Tour', Compass, ctx.jobs.productTour, always),
    ]),
    group('help-product', 'Product', [
      button('updates', 'Check Updates', RefreshCw, ctx.handlers.onCheckUpdate, {
        ...always,
        tooltip: 'Periksa pembaruan versi terbaru dari server VPS',
      }),
      button('about', 'About RovoziRov', Info, ctx.jobs.about, always),
    ]),
  ];
}

const TAB_TABLES: Record<MainRibbonTabId, (ctx: RibbonContext) => RibbonGroup[]> = {
  home: homeTab,
  convert: convertTab,
  review: reviewTab,
  page: pageTab,
  forms: formsTab,
  share: shareTab,
  erase: eraseTab,
  protect: protectTab,
  customize: customizeTab,
  accessibility: accessibilityTab,
  help: helpTab,
};

/** The groups of one ribbon tab. */
export function ribbonTabGroups(tab: MainRibbonTabId, ctx: RibbonContext): RibbonGroup[] {
  return TAB_TABLES[tab](ctx);
}
