import { existsSync, mkdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const clientRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const projectRoot = resolve(clientRoot, '..');
export const buildDir = resolve(projectRoot, process.env.VELTRA_BUILD_DIR ?? 'build');
/** The built client; VELTRA_CLIENT_DIST names another build (`vite build --outDir DIR`). */
export const distDir = process.env.VELTRA_CLIENT_DIST ? resolve(process.env.VELTRA_CLIENT_DIST) : join(clientRoot, 'dist');
export const serviceBinary = join(buildDir, 'service', 'veltra-service');
export const hostBinary = join(buildDir, 'host', 'veltra-academy');
export const outputDir = join(clientRoot, 'e2e', 'output');

/** The client's compiled-in service address; browser tests send it to the test service. */
export const COMPILED_API_BASE_URL = 'http://127.0.0.1:8787';

export function requireFile(path: string, hint: string): string {
  if (!existsSync(path)) throw new Error(`${path} is missing: ${hint}`);
  return path;
}

export function screenshotPath(name: string): string {
  mkdirSync(outputDir, { recursive: true });
  return join(outputDir, `${name}.png`);
}
