/// <reference types="vitest/config" />
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { runtimeAssets } from './build/runtimeAssets';

const webRoot = fileURLToPath(new URL('.', import.meta.url));

export default defineConfig({
  // Relative addresses: the window serves dist from its own app:// origin.
  base: './',
  plugins: [react(), runtimeAssets(webRoot)],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // The window's web engine is current; pdf.js needs modern syntax anyway.
    target: 'es2022',
    // No inline script anywhere: the window's content security policy forbids it.
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 2048,
  },
  server: { port: 1420, strictPort: true },
  test: {
    environment: 'jsdom',
    include: ['tests/**/*.test.ts', 'tests/**/*.test.tsx'],
    // The default 5 s is too short for a rendered component on a busy CI machine.
    testTimeout: 30000,
  },
});
