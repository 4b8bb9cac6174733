// Drawing the header's tables: buttons large and small, groups, and the
// drop-downs. No logic of their own beyond opening a drop-down under its
// button.
import { ChevronDown } from 'lucide-react';
import { useLayoutEffect, useRef, useState, type RefObject } from 'react';
import {
  isCheckbox,
  type MenuEntry,
  type MenuId,
  type RibbonCommand,
  type RibbonControl,
  type RibbonGroup,
} from './ribbonModel';

export interface MenuState {
  openMenu: MenuId | null;
  closeMenu(): void;
}

function classes(...names: Array<string | false | undefined>): string {
  return names.filter(Boolean).join(' ');
}

/** A drop-down drawn below its anchor, above everything but dialogs. */
export function Dropdown({
  anchor,
  entries,
  heading,
  menuId,
  closeMenu,
}: {
  anchor: RefObject<HTMLElement>;
  entries: MenuEntry[];
  heading?: string;
  menuId: MenuId;
  closeMenu(): void;
}) {
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null);
  useLayoutEffect(() => {
    const rect = anchor.current?.getBoundingClientRect();
    if (rect) setPlace({ left: rect.left, top: rect.bottom + 2 });
  }, [anchor]);
  return (
    <div
      className="rz-menu"
      role="menu"
      data-testid={`menu-${menuId}`}
      style={place ? { left: place.left, top: place.top } : { visibility: 'hidden' }}
    >
      {heading && <div className="rz-menu-heading">{heading}</div>}
      {entries.map((entry, index) => {
        switch (entry.type) {
          case 'separator':
            return <div key={`sep-${index}`} className="rz-menu-separator" role="separator" />;
          case 'swatches':
            return (
              <div key={entry.id} className="rz-menu-swatches" data-testid={entry.id}>
                {entry.colors.map((color) => (
                  <button
                    key={color}
                    type="button"
                    className={classes('rz-swatch', color.toUpperCase() === entry.selected.toUpperCase() && 'rz-swatch-on')}
                    style={{ background: color }}
                    title={color}
                    data-testid={`${entry.id}-${color.slice(1)}`}
                    onClick={() => entry.pick(color)}
                  />
                ))}
              </div>
            );
          case 'check':
            return (
              <label key={entry.id} className="rz-menu-item rz-menu-check">
                <input type="checkbox" data-testid={entry.id} checked={entry.checked} onChange={entry.toggle} />
                <span>{entry.label}</span>
              </label>
            );
          default: {
            const Icon = entry.icon;
            const enabled = entry.enabled !== false;
            return (
              <button
                key={entry.id}
                type="button"
                role="menuitem"
                className={classes('rz-menu-item', entry.accent && 'rz-menu-item-accent')}
                data-testid={entry.id}
                disabled={!enabled}
                onClick={() => {
                  closeMenu();
                  entry.run?.();
                }}
              >
                <span className="rz-menu-icon">{Icon ? <Icon size={14} /> : null}</span>
                <span className="rz-menu-label">{entry.label}</span>
                {entry.shortcut && <span className="rz-menu-shortcut">{entry.shortcut}</span>}
              </button>
            );
          }
        }
      })}
    </div>
  );
}

export function RibbonButton({ command, menus }: { command: RibbonCommand; menus: MenuState }) {
  const ref = useRef<HTMLButtonElement>(null);
  const Icon = command.icon;
  const small = command.size === 'small';
  const open = command.menu !== undefined && menus.openMenu === command.menu.id;
  return (
    <>
      <button
        ref={ref}
        type="button"
        className={classes(
          small ? 'rz-rb-small' : 'rz-rb-large',
          (command.pressed || open) && 'rz-rb-on',
          command.look === 'danger' && 'rz-rb-danger',
          command.look === 'accent' && 'rz-rb-accent',
        )}
        data-testid={command.id}
        title={small ? undefined : (command.tooltip ?? command.label)}
        aria-pressed={command.pressed ? true : undefined}
        disabled={!command.enabled}
        onClick={() => command.run?.()}
      >
        {Icon && <Icon size={small ? 14 : 20} />}
        <span className="rz-rb-label">{command.label}</span>
        {small && command.chevron && <ChevronDown size={12} className="rz-rb-chevron" />}
      </button>
      {open && command.menu && (
        <Dropdown
          anchor={ref}
          entries={command.menu.entries}
          heading={command.menu.heading}
          menuId={command.menu.id}
          closeMenu={menus.closeMenu}
        />
      )}
    </>
  );
}

/** Large controls stand alone; small ones stack in columns of up to three. */
function columns(controls: RibbonControl[]): Array<{ key: string; small: boolean; items: RibbonControl[] }> {
  const out: Array<{ key: string; small: boolean; items: RibbonControl[] }> = [];
  for (const control of controls) {
    const small = isCheckbox(control) || control.size === 'small';
    const last = out[out.length - 1];
    if (small && last?.small && last.items.length < 3) last.items.push(control);
    else out.push({ key: control.id, small, items: [control] });
  }
  return out;
}

function Control({ control, menus }: { control: RibbonControl; menus: MenuState }) {
  if (isCheckbox(control)) {
    return (
      <label className="rz-rb-check">
        <input
          type="checkbox"
          data-testid={control.id}
          checked={control.checked}
          disabled={!control.enabled}
          onChange={control.toggle}
        />
        <span>{control.label}</span>
      </label>
    );
  }
  return <RibbonButton command={control} menus={menus} />;
}

export function GroupView({ group, menus }: { group: RibbonGroup; menus: MenuState }) {
  return (
    <div className="rz-rgroup" data-testid={`group-${group.id}`}>
      <div className="rz-rgroup-body">
        {columns(group.controls).map((column) =>
          column.small ? (
            <div key={column.key} className="rz-rcolumn">
              {column.items.map((control) => (
                <Control key={control.id} control={control} menus={menus} />
              ))}
            </div>
          ) : (
            <Control key={column.key} control={column.items[0]} menus={menus} />
          ),
        )}
      </div>
      {group.caption && <div className="rz-rgroup-caption">{group.caption}</div>}
    </div>
  );
}
