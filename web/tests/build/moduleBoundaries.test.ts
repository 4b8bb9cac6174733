// @vitest-environment node
// The command client is the page's only road to the window: no other folder
// may reach the bridge, so every command keeps its exact argument keys and
// error texts in one place.
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const src = fileURLToPath(new URL('../../src', import.meta.url));

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return /\.(ts|tsx)$/.test(entry.name) ? [path] : [];
  });
}

// How high each folder of src sits. A file may import from its own level or
// below, never from above, so the helpers every feature shares never pull a
// feature (or the window's layout) in with them.
const LEVELS: Record<string, number> = {
  app: 5,
  dialogs: 4,
  exports: 4,
  header: 4,
  panels: 4,
  redaction: 4,
  sidebar: 4,
  split: 4,
  viewer: 4,
  text: 3,
  shared: 2,
  state: 1,
  backend: 0,
  assets: 0,
};
const TOP = 6; // main.tsx and anything else at the root of src

function levelOf(file: string): { folder: string; level: number } {
  const parts = relative(src, file).split(sep);
  if (parts.length === 1) return { folder: parts[0], level: TOP };
  return { folder: parts[0], level: LEVELS[parts[0]] ?? -1 };
}

/** The source files a file imports (types included), resolved. */
function importsOf(file: string): string[] {
  const text = readFileSync(file, 'utf8');
  const specs = [...text.matchAll(/(?:\bfrom|\bimport)\s*\(?\s*['"](\.{1,2}\/[^'"]+)['"]/g)].map((m) => m[1]);
  return specs.flatMap((spec) => {
    const base = resolve(dirname(file), spec);
    const found = [base, `${base}.ts`, `${base}.tsx`, join(base, 'index.ts')].find(
      (candidate) => /\.(ts|tsx)$/.test(candidate) && existsSync(candidate),
    );
    return found ? [found] : [];
  });
}

describe('module boundaries', () => {
  it('every folder of src has a level', () => {
    const unplaced = [...new Set(sourceFiles(src).map((file) => levelOf(file)))]
      .filter(({ level }) => level < 0)
      .map(({ folder }) => folder);
    expect([...new Set(unplaced)]).toEqual([]);
  });

  it('imports run from a level to the same level or below', () => {
    const upward = sourceFiles(src).flatMap((file) =>
      importsOf(file)
        .filter((target) => levelOf(target).level > levelOf(file).level)
        .map((target) => `${relative(src, file)} -> ${relative(src, target)}`),
    );
    expect(upward).toEqual([]);
  });

  it('no file imports a file that imports it back', () => {
    const graph = new Map(sourceFiles(src).map((file) => [file, importsOf(file)]));
    const state = new Map<string, 'open' | 'done'>();
    const cycles: string[] = [];
    const visit = (file: string, path: string[]) => {
      state.set(file, 'open');
      for (const next of graph.get(file) ?? []) {
        if (state.get(next) === 'open') {
          const loop = [...path.slice(path.indexOf(next)), file, next];
          cycles.push(loop.map((entry) => relative(src, entry)).join(' -> '));
        } else if (!state.has(next)) {
          visit(next, [...path, file]);
        }
      }
      state.set(file, 'done');
    };
    for (const file of graph.keys()) if (!state.has(file)) visit(file, []);
    expect(cycles).toEqual([]);
  });

  it('only src/backend reaches the window bridge', () => {
    const offenders = sourceFiles(src)
      .filter((file) => !relative(src, file).startsWith('backend'))
      .filter((file) => {
        const text = readFileSync(file, 'utf8');
        return /__ROVOZIROV__|from ['"][./]*backend\/bridge['"]|\binvoke\s*\(/.test(text);
      })
      .map((file) => relative(src, file));
    expect(offenders).toEqual([]);
  });
});
