// @vitest-environment node
// The command client is the page's only road to the window: no other folder
// may reach the bridge, so every command keeps its exact argument keys and
// error texts in one place.
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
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

describe('module boundaries', () => {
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
