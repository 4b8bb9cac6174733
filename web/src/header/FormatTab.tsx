// The contextual Format tab: size, opacity and rotation of a picture, or
// font, style, colour and alignment of everything else. A slider drag is one
// undo step: the mark follows the slider live and the step is recorded when
// the gesture ends (release, or each keyboard change).
import {
  AlignCenter,
  AlignLeft,
  AlignRight,
  Bold,
  Check,
  ImagePlus,
  Italic,
  RotateCw,
  Trash2,
  Type,
  Underline,
} from 'lucide-react';
import { useEffect, useRef, type ReactNode } from 'react';
import type { AnnotationItem } from '../backend/records';
import { selectSelectedAnnotation } from '../state/selectors';
import { appStore, useAppStore } from '../state/store';
import type { TextAlign, ToolId } from '../state/types';
import { FONT_FAMILIES, fontCssStack, normalizeFontFamily } from '../text/fonts';
import {
  FONT_SIZES,
  IMAGE_SLIDERS,
  isImageFormat,
  nextRotation,
  sliderValue,
  TEXT_SWATCHES,
  type SliderSpec,
} from './formatTab';
import { GroupView, RibbonButton, type MenuState } from './RibbonParts';
import type { RibbonCommand, RibbonGroup } from './ribbonModel';

export interface FormatTabProps {
  chooseTool(tool: ToolId): void;
  onInsertImageToPage?(): void;
  menus: MenuState;
}

const actions = () => appStore.getState();

function command(id: string, label: string, icon: RibbonCommand['icon'], run: () => void, extra: Partial<RibbonCommand> = {}): RibbonCommand {
  return { id: `format-${id}`, label, icon, run, enabled: true, ...extra };
}

function Slider({ spec, selected }: { spec: SliderSpec; selected: AnnotationItem | null }) {
  const ref = useRef<HTMLInputElement>(null);
  const value = sliderValue(spec, selected);
  useEffect(() => {
    const input = ref.current;
    if (!input) return undefined;
    // The native change event comes once per gesture: at release, or per key press.
    const commit = () => actions().commitAnnotations();
    input.addEventListener('change', commit);
    return () => input.removeEventListener('change', commit);
  }, []);
  return (
    <label className="rz-format-slider">
      <span className="rz-format-slider-label">{spec.label}</span>
      <input
        ref={ref}
        type="range"
        min={spec.min}
        max={spec.max}
        step={1}
        value={value}
        disabled={!selected}
        data-testid={`format-${spec.id}`}
        onChange={(event) => {
          if (selected) actions().updateAnnotationLive(selected.id, { [spec.id]: Number(event.currentTarget.value) / 100 });
        }}
        onPointerDown={() => {
          // A release outside the slider still ends the gesture.
          window.addEventListener('pointerup', () => actions().commitAnnotations(), { once: true });
        }}
        onBlur={() => actions().commitAnnotations()}
      />
      <span className="rz-format-slider-value rz-mono">{value}%</span>
    </label>
  );
}

function ImageFormat({ selected, props }: { selected: AnnotationItem | null; props: FormatTabProps }) {
  const done = useDone(props);
  const pictureActions: RibbonGroup = {
    id: 'format-picture',
    caption: 'Picture Actions',
    controls: [
      command('add-image', 'Add Image', ImagePlus, () => props.onInsertImageToPage?.()),
      ...(selected ? [deleteCommand(selected)] : []),
      command('done', 'Done', Check, done),
    ],
  };
  const rotate = command(
    'rotate',
    'Rotate 90°',
    RotateCw,
    () => selected && actions().updateAnnotation(selected.id, { rotation: nextRotation(selected.rotation) }),
    { enabled: selected !== null },
  );
  return (
    <>
      <PlainGroup id="format-size" caption="Size">
        <div className="rz-format-sliders">
          {IMAGE_SLIDERS.slice(0, 2).map((spec) => (
            <Slider key={spec.id} spec={spec} selected={selected} />
          ))}
        </div>
      </PlainGroup>
      <PlainGroup id="format-adjust" caption="Adjust & Rotate">
        <div className="rz-format-sliders">
          <Slider spec={IMAGE_SLIDERS[2]} selected={selected} />
        </div>
        <RibbonButton command={rotate} menus={props.menus} />
      </PlainGroup>
      <GroupView group={pictureActions} menus={props.menus} />
    </>
  );
}

/** A group whose controls are not buttons of a table. */
function PlainGroup({ id, caption, children }: { id: string; caption: string; children: ReactNode }) {
  return (
    <div className="rz-rgroup" data-testid={`group-${id}`}>
      <div className="rz-rgroup-body">{children}</div>
      <div className="rz-rgroup-caption">{caption}</div>
    </div>
  );
}

function deleteCommand(selected: AnnotationItem): RibbonCommand {
  return command(
    'delete',
    'Delete',
    Trash2,
    () => {
      actions().removeAnnotation(selected.id);
      actions().setSelectedAnnotationId(null);
    },
    { look: 'danger' },
  );
}

function useDone(props: FormatTabProps) {
  return () => {
    actions().setSelectedAnnotationId(null);
    props.chooseTool('select');
    actions().setRibbonTab('home');
  };
}

function TextFormat({ selected, props }: { selected: AnnotationItem | null; props: FormatTabProps }) {
  const fontFamily = useAppStore((s) => s.fontFamily);
  const fontSize = useAppStore((s) => s.fontSize);
  const fontBold = useAppStore((s) => s.fontBold);
  const fontItalic = useAppStore((s) => s.fontItalic);
  const fontUnderline = useAppStore((s) => s.fontUnderline);
  const toolColor = useAppStore((s) => s.toolColor);
  const textAlign = useAppStore((s) => s.textAlign);
  const activeTool = useAppStore((s) => s.activeTool);
  const done = useDone(props);

  const family = normalizeFontFamily(selected?.fontFamily ?? fontFamily);
  const size = Math.round(selected?.fontSize ?? fontSize);
  const color = selected?.color ?? toolColor;
  const align = (selected?.textAlign ?? textAlign) as TextAlign;
  // A choice made with a selection becomes the default for new text too.
  const update = (partial: Partial<AnnotationItem>) => selected && actions().updateAnnotation(selected.id, partial);
  const setColor = (value: string) => {
    actions().setToolColor(value);
    update({ color: value });
  };
  const style = (flag: 'bold' | 'italic' | 'underline', fallback: boolean, toggle: () => void) => ({
    pressed: selected ? selected[flag] === true : fallback,
    // With a selection only that mark changes; the default for new text stays.
    run: () => (selected ? update({ [flag]: !(selected[flag] === true) }) : toggle()),
  });

  const alignment: RibbonGroup = {
    id: 'format-alignment',
    caption: 'Alignment',
    controls: (
      [
        ['left', 'Left', AlignLeft],
        ['center', 'Center', AlignCenter],
        ['right', 'Right', AlignRight],
      ] as const
    ).map(([value, label, icon]) =>
      command(`align-${value}`, label, icon, () => {
        actions().setTextAlign(value);
        update({ textAlign: value });
      }, { pressed: align === value }),
    ),
  };
  const textActions: RibbonGroup = {
    id: 'format-text-actions',
    caption: 'Text Actions',
    controls: [
      command('new-text', 'New Text', Type, () => props.chooseTool('text'), { pressed: activeTool === 'text' }),
      ...(selected ? [deleteCommand(selected)] : []),
      command('done', 'Done', Check, done),
    ],
  };
  const toggles = [
    command('bold', 'Bold', Bold, () => {}, { size: 'small', ...style('bold', fontBold, () => actions().toggleFontBold()) }),
    command('italic', 'Italic', Italic, () => {}, { size: 'small', ...style('italic', fontItalic, () => actions().toggleFontItalic()) }),
    command('underline', 'Underline', Underline, () => {}, {
      size: 'small',
      ...style('underline', fontUnderline, () => actions().toggleFontUnderline()),
    }),
  ];

  return (
    <>
      <PlainGroup id="format-font" caption="Font">
        <div className="rz-format-font">
          <div className="rz-format-font-row">
            <select
              className="rz-format-select"
              data-testid="format-font-family"
              value={family}
              style={{ fontFamily: fontCssStack(family) }}
              onChange={(event) => {
                actions().setFontFamily(event.currentTarget.value);
                update({ fontFamily: event.currentTarget.value });
              }}
            >
              {FONT_FAMILIES.map((name) => (
                <option key={name} value={name} style={{ fontFamily: fontCssStack(name) }}>
                  {name}
                </option>
              ))}
            </select>
            <select
              className="rz-format-select rz-format-size"
              data-testid="format-font-size"
              value={size}
              onChange={(event) => {
                const value = Number(event.currentTarget.value);
                actions().setFontSize(value);
                update({ fontSize: value });
              }}
            >
              {!(FONT_SIZES as readonly number[]).includes(size) && (
                // A size set elsewhere is shown as it is, but not offered.
                <option value={size} disabled>
                  {size} pt
                </option>
              )}
              {FONT_SIZES.map((value) => (
                <option key={value} value={value}>
                  {value} pt
                </option>
              ))}
            </select>
          </div>
          <div className="rz-format-font-row">
            {toggles.map((toggle) => {
              const Icon = toggle.icon!;
              return (
                <button
                  key={toggle.id}
                  type="button"
                  className={`rz-format-toggle${toggle.pressed ? ' rz-rb-on' : ''}`}
                  title={toggle.label}
                  aria-pressed={toggle.pressed}
                  data-testid={toggle.id}
                  onClick={toggle.run}
                >
                  <Icon size={14} />
                </button>
              );
            })}
            <input
              type="color"
              className="rz-format-color"
              title="Text Color"
              data-testid="format-color"
              value={color.toLowerCase()}
              onChange={(event) => setColor(event.currentTarget.value.toUpperCase())}
            />
            {TEXT_SWATCHES.map((swatch) => (
              <button
                key={swatch}
                type="button"
                className={`rz-swatch rz-swatch-small${swatch.toUpperCase() === color.toUpperCase() ? ' rz-swatch-on' : ''}`}
                style={{ background: swatch }}
                title={swatch}
                data-testid={`format-swatch-${swatch.slice(1)}`}
                onClick={() => setColor(swatch)}
              />
            ))}
          </div>
        </div>
      </PlainGroup>
      <GroupView group={alignment} menus={props.menus} />
      <GroupView group={textActions} menus={props.menus} />
    </>
  );
}

export function FormatTab(props: FormatTabProps) {
  const selected = useAppStore(selectSelectedAnnotation);
  const activeTool = useAppStore((s) => s.activeTool);
  return (
    <div className="rz-format-tab" data-testid={isImageFormat(selected, activeTool) ? 'format-image' : 'format-text'}>
      {isImageFormat(selected, activeTool) ? (
        <ImageFormat selected={selected} props={props} />
      ) : (
        <TextFormat selected={selected} props={props} />
      )}
    </div>
  );
}
