// Versions of a document that are an earlier version with pages turned, and
// the turns the viewer adds to the pages of a document it keeps open. A turn
// changes nothing but the pages' /Rotate, so the viewer draws the document it
// already has with the pages turned instead of opening and decoding the new
// bytes again (for a scan, a second decoding of every picture shown).
import type { PDFDocumentProxy } from 'pdfjs-dist';

interface TurnRecord {
  /** The version turned; held weakly: the record must not keep an old version alive. */
  from: WeakRef<Uint8Array>;
  pages: readonly number[];
  /** Clockwise, a multiple of 90 in 0..270. */
  degrees: number;
  /** Whether the turned version begins with every byte of `from` (an update written after it). */
  extendsFrom: boolean;
}

const records = new WeakMap<Uint8Array, TurnRecord>();

export const quarterTurns = (degrees: number) => (((Math.round(degrees / 90) * 90) % 360) + 360) % 360;

/**
 * Records that `bytes` are `from` with `pages` turned by `degrees`, and
 * whether they begin with `from`'s bytes. Angles that are no multiple of 90
 * are not recorded: such bytes are read like any other.
 */
export function noteTurn(bytes: Uint8Array, from: Uint8Array, pages: readonly number[], degrees: number, extendsFrom: boolean): void {
  if (bytes === from || degrees % 90 !== 0 || pages.length === 0) return;
  records.set(bytes, { from: new WeakRef(from), pages: [...pages], degrees: quarterTurns(degrees), extendsFrom });
}

/** Page number to the extra clockwise turn (90, 180 or 270); pages not named are not turned. */
export type PageTurns = ReadonlyMap<number, number>;

export const NO_TURNS: PageTurns = new Map();

export interface KnownVersion {
  turns: PageTurns;
  /** Whether the version begins with every byte of the version the document was opened from. */
  extendsBase: boolean;
}

/** The longest chain of turns followed back to a known version. */
const MAX_CHAIN = 200;

/**
 * How `bytes` differ from the document opened: followed back through
 * recorded turns to a version in `known` (the opened bytes among them). Null
 * when the chain breaks (an edit other than a turn, or a version gone).
 * Every version passed on the way is added to `known`.
 */
export function resolveTurns(bytes: Uint8Array, known: WeakMap<Uint8Array, KnownVersion>, pageCount: number): KnownVersion | null {
  const chain: { bytes: Uint8Array; record: TurnRecord }[] = [];
  let at: Uint8Array | undefined = bytes;
  let found = known.get(at);
  while (!found) {
    if (chain.length >= MAX_CHAIN) return null;
    const record = records.get(at);
    const from = record?.from.deref();
    if (!record || !from) return null;
    if (record.pages.some((page) => !Number.isInteger(page) || page < 1 || page > pageCount)) return null;
    chain.push({ bytes: at, record });
    at = from;
    found = known.get(at);
  }
  let version = found;
  for (let i = chain.length - 1; i >= 0; i--) {
    const { bytes: step, record } = chain[i];
    const turns = new Map(version.turns);
    for (const page of record.pages) {
      const turn = ((turns.get(page) ?? 0) + record.degrees) % 360;
      if (turn === 0) turns.delete(page);
      else turns.set(page, turn);
    }
    version = { turns, extendsBase: version.extendsBase && record.extendsFrom };
    known.set(step, version);
  }
  return version;
}

/** The pages whose turn differs between the two. */
export function turnedBetween(a: PageTurns, b: PageTurns): number[] {
  const pages = new Set([...a.keys(), ...b.keys()]);
  return [...pages].filter((page) => (a.get(page) ?? 0) !== (b.get(page) ?? 0)).sort((x, y) => x - y);
}

// The turns shown for each open document, read by every page drawn from it.
const shown = new WeakMap<PDFDocumentProxy, PageTurns>();
const listeners = new WeakMap<PDFDocumentProxy, Set<() => void>>();

export function setShownTurns(doc: PDFDocumentProxy, turns: PageTurns): void {
  if ((shown.get(doc) ?? NO_TURNS) === turns) return;
  shown.set(doc, turns);
  for (const listener of [...(listeners.get(doc) ?? [])]) listener();
}

/** The extra turn `doc`'s page is drawn with (0 for none). */
export function shownTurn(doc: PDFDocumentProxy | null, pageNumber: number): number {
  return (doc && shown.get(doc)?.get(pageNumber)) || 0;
}

export function subscribeTurns(doc: PDFDocumentProxy | null, listener: () => void): () => void {
  if (!doc) return () => {};
  let set = listeners.get(doc);
  if (!set) listeners.set(doc, (set = new Set()));
  set.add(listener);
  return () => set.delete(listener);
}

/** The rotation a page is shown with: its own, plus the extra turn. */
export const shownRotation = (page: { rotate: number }, turn: number) => (page.rotate + turn) % 360;

/** A /Rotate value as readers take it: a quarter turn in 0..270, anything else upright. */
export const readRotation = (value: number) => (value % 90 !== 0 ? 0 : ((value % 360) + 360) % 360);

/**
 * The rotation the updates written after a document (`updates`: the bytes
 * appended to it) give each named page object, as readers take it: from the
 * last writing of the object there. Undefined for a page not written there;
 * null for one written without a /Rotate of its own (its rotation is then
 * not read here).
 */
export function rotationsWritten(updates: Uint8Array, refs: readonly { num: number; gen: number }[]): (number | null | undefined)[] {
  const text = new TextDecoder('latin1').decode(updates);
  return refs.map(({ num, gen }) => {
    const object = new RegExp(`(?:^|[^0-9])${num}\\s+${gen}\\s+obj\\b([\\s\\S]*?)\\bendobj`, 'g');
    let body: string | undefined;
    for (let match = object.exec(text); match; match = object.exec(text)) body = match[1];
    if (body === undefined) return undefined;
    const rotate = /\/Rotate\s+([+-]?\d+)(?![\d.])/.exec(body);
    return rotate ? readRotation(Number(rotate[1])) : null;
  });
}
