import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('.', import.meta.url));

/** A catalogue chunk names its language: assets/i18n-fr-common-<hash>.js. */
function chunkFileName(chunk: { facadeModuleId: string | null }): string {
  const language = /[\\/]i18n[\\/]([^\\/]+)[\\/][^\\/]+\.json$/.exec(chunk.facadeModuleId ?? '')?.[1];
  return language ? `assets/i18n-${language}-[name]-[hash].js` : 'assets/[name]-[hash].js';
}

export default defineConfig({
  plugins: [react()],
  resolve: { alias: { '@': root } },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    sourcemap: false,
    // dist/.vite/manifest.json: which chunks each module needs, read by the bundle-size check.
    manifest: true,
    rolldownOptions: { output: { chunkFileNames: chunkFileName } },
  },
  test: {
    environment: 'jsdom',
    include: ['**/*.test.ts', '**/*.test.tsx'],
    exclude: ['node_modules/**', 'dist/**', 'e2e/**'],
    setupFiles: ['tests/loadCatalogue.ts'],
  },
});
