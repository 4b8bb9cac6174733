// The band at the top of the window: the title bar with its quick buttons,
// the tab row with the File menu, and the ribbon body of the chosen tab. The
// header holds no document logic: every button runs a record of the tables
// in ribbonTabs.ts. It lives as long as the page, so its open drop-down, the
// Voice Over flag and the grid check boxes carry over between documents.
import { ChevronDown, Sparkles } from 'lucide-react';
import { useEffect, useMemo, useRef, useState } from 'react';
import iconUrl from '../assets/rovozirov-icon.png';
import { APP_VERSION, openExternalLink, USER_GUIDE_ADDRESS } from '../backend';
import { selectActiveTab, selectCanRedo, selectCanUndo, selectHasActiveTab, selectSelectedAnnotation } from '../state/selectors';
import { appStore, useAppStore } from '../state/store';
import type { ToolId } from '../state/types';
import { readPageTexts } from '../text/pageText';
import { FormatTab } from './FormatTab';
import { formatTabShown, isImageFormat } from './formatTab';
import { createRibbonJobs } from './ribbonActions';
import type { MenuId } from './ribbonModel';
import { Dropdown, GroupView, RibbonButton, type MenuState } from './RibbonParts';
import {
  fileMenuEntries,
  RIBBON_TABS,
  ribbonTabGroups,
  titleBarCommands,
  viewGroup,
  type RibbonContext,
  type RibbonHandlers,
} from './ribbonTabs';
import './header.css';

export type RibbonHeaderProps = RibbonHandlers;

function newId(): string {
  return typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function'
    ? crypto.randomUUID()
    : `mark-${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
}

export function RibbonHeader(handlers: RibbonHeaderProps) {
  const headerRef = useRef<HTMLElement>(null);
  const fileButtonRef = useRef<HTMLButtonElement>(null);
  const [openMenu, setOpenMenu] = useState<MenuId | null>(null);
  const [voiceOn, setVoiceOn] = useState(false);
  const voiceRef = useRef(false);
  const [showGrid, setShowGrid] = useState(false);
  const [snapToGrid, setSnapToGrid] = useState(false);

  const hasDoc = useAppStore(selectHasActiveTab);
  const isDirty = useAppStore((s) => selectActiveTab(s)?.isDirty ?? false);
  const numPages = useAppStore((s) => selectActiveTab(s)?.numPages ?? 0);
  const zoom = useAppStore((s) => selectActiveTab(s)?.zoom ?? 1);
  const activeRibbonTab = useAppStore((s) => s.activeRibbonTab);
  const activeTool = useAppStore((s) => s.activeTool);
  const activeStamp = useAppStore((s) => s.activeStamp);
  const toolColor = useAppStore((s) => s.toolColor);
  const hideComments = useAppStore((s) => s.hideComments);
  const darkMode = useAppStore((s) => s.darkMode);
  const favorites = useAppStore((s) => s.favoriteTools);
  const canUndo = useAppStore(selectCanUndo);
  const canRedo = useAppStore(selectCanRedo);
  const selected = useAppStore(selectSelectedAnnotation);

  const jobs = useMemo(
    () =>
      createRibbonJobs({
        store: appStore,
        readPageTexts,
        speech: () => (typeof speechSynthesis === 'undefined' ? null : speechSynthesis),
        utterance: (text) => new SpeechSynthesisUtterance(text),
        clipboard: () => (typeof navigator !== 'undefined' && navigator.clipboard ? navigator.clipboard : null),
        // The page stays where it is: the window hands a mailto: address the
        // user's click led to over to the desktop's mail program (a browser
        // opens its own), and opens no new windows.
        openMailto: (address) => {
          window.location.href = address;
        },
        openExternalLink,
        userGuideAddress: USER_GUIDE_ADDRESS,
        appVersion: APP_VERSION,
        newId,
        voice: {
          isOn: () => voiceRef.current,
          set: (on) => {
            voiceRef.current = on;
            setVoiceOn(on);
          },
        },
      }),
    [],
  );

  // A press anywhere outside the header closes the open drop-down.
  useEffect(() => {
    if (openMenu === null) return undefined;
    const onPress = (event: MouseEvent) => {
      if (!headerRef.current?.contains(event.target as Node)) setOpenMenu(null);
    };
    document.addEventListener('mousedown', onPress, true);
    return () => document.removeEventListener('mousedown', onPress, true);
  }, [openMenu]);

  const menus: MenuState = { openMenu, closeMenu: () => setOpenMenu(null) };
  const chooseTool = (tool: ToolId) => {
    appStore.getState().setActiveTool(tool);
    setOpenMenu(null);
  };
  const ctx: RibbonContext = {
    hasDoc,
    isDirty,
    numPages,
    zoom,
    activeTool,
    activeStamp,
    toolColor,
    hideComments,
    darkMode,
    canUndo,
    canRedo,
    favorites,
    voiceOn,
    showGrid,
    snapToGrid,
    toggleShowGrid: () => setShowGrid((on) => !on),
    toggleSnapToGrid: () => setSnapToGrid((on) => !on),
    store: appStore.getState(),
    handlers,
    jobs,
    chooseTool,
    toggleMenu: (id) => setOpenMenu((open) => (open === id ? null : id)),
  };

  const selectTab = (id: typeof activeRibbonTab) => {
    setOpenMenu(null);
    appStore.getState().setRibbonTab(id);
  };
  const showFormat = formatTabShown(selected, activeTool, activeRibbonTab);
  const imageFormat = isImageFormat(selected, activeTool);
  const title = titleBarCommands(ctx);
  const [open, save, print, undo, redo, fullScreen, theme] = title;

  return (
    <header ref={headerRef} className="rz-ribbon-header" data-testid="ribbon-header">
      <div className="rz-titlebar">
        <img className="rz-app-logo" src={iconUrl} alt="" draggable={false} />
        <span className="rz-app-title">
          Quorva<span className="rz-accent-text">Pdf</span>
        </span>
        <div className="rz-title-quick">
          <RibbonButton command={open} menus={menus} />
          <span className="rz-title-save">
            <RibbonButton command={save} menus={menus} />
            {isDirty && <span className="rz-title-dirty-dot" />}
          </span>
          <RibbonButton command={print} menus={menus} />
          <span className="rz-title-separator" />
          <RibbonButton command={undo} menus={menus} />
          <RibbonButton command={redo} menus={menus} />
        </div>
        <div className="rz-title-end">
          <RibbonButton command={fullScreen} menus={menus} />
          <RibbonButton command={theme} menus={menus} />
        </div>
      </div>

      <div className="rz-tabrow" role="tablist">
        <button
          ref={fileButtonRef}
          type="button"
          className={`rz-file-button${openMenu === 'fileMenu' ? ' rz-file-button-open' : ''}`}
          data-testid="ribbon-tab-file"
          onClick={() => ctx.toggleMenu('fileMenu')}
        >
          File
          <ChevronDown size={12} />
        </button>
        {openMenu === 'fileMenu' && (
          <Dropdown anchor={fileButtonRef} entries={fileMenuEntries(ctx)} menuId="fileMenu" closeMenu={menus.closeMenu} />
        )}
        {RIBBON_TABS.map((tab) => (
          <button
            key={tab.id}
            type="button"
            role="tab"
            aria-selected={activeRibbonTab === tab.id}
            className={`rz-ribbon-tab${activeRibbonTab === tab.id ? ' rz-ribbon-tab-on' : ''}`}
            data-testid={`ribbon-tab-${tab.id}`}
            onClick={() => selectTab(tab.id)}
          >
            {tab.label}
          </button>
        ))}
        {showFormat && (
          <button
            type="button"
            role="tab"
            aria-selected={activeRibbonTab === 'format'}
            className={`rz-ribbon-tab rz-ribbon-tab-format${activeRibbonTab === 'format' ? ' rz-ribbon-tab-on' : ''}`}
            data-testid="ribbon-tab-format"
            onClick={() => selectTab('format')}
          >
            <Sparkles size={12} />
            {imageFormat ? 'Image Format' : 'Text Format'}
          </button>
        )}
      </div>

      <div className="rz-ribbon-body" data-testid={`ribbon-body-${activeRibbonTab}`}>
        <GroupView group={viewGroup(ctx)} menus={menus} />
        {activeRibbonTab === 'format' ? (
          <FormatTab chooseTool={chooseTool} onInsertImageToPage={handlers.onInsertImageToPage} menus={menus} />
        ) : (
          ribbonTabGroups(activeRibbonTab, ctx).map((group) => <GroupView key={group.id} group={group} menus={menus} />)
        )}
      </div>
    </header>
  );
}
