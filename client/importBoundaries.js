// Who may import whom. core/shell is the application layer: start-up,
// providers, route assembly and layouts; it alone may import features. The
// rest of core/ imports no feature and not the shell. A feature imports core/
// (never core/shell) and its own folder, never another feature: what two
// features share moves to core/, or the shell passes it in.
import { readdirSync } from 'node:fs';

const features = readdirSync(new URL('./features', import.meta.url), { withFileTypes: true })
  .filter((entry) => entry.isDirectory())
  .map((entry) => entry.name);

// Relative paths could step around the rules below; other folders are reached through `@/`.
const parentPath = { regex: '^\\.\\./', message: 'Import other folders through `@/`, so the layer rules can see the path.' };
const shellPath = { regex: '^@/core/shell(/|$)', message: 'Only the application layer (core/shell) and src/ may import core/shell.' };

/** The same rules for `import()`; `no-restricted-imports` sees only static imports. */
function dynamicImportRule(regex, message) {
  return { selector: `ImportExpression[source.value=/${regex}/]`, message };
}

export const importBoundaries = [
  {
    files: ['core/**/*.{ts,tsx}'],
    ignores: ['core/shell/**'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            parentPath,
            shellPath,
            { regex: '^@/features(/|$)', message: 'core/ imports no feature; the shell wires features in (a route, a provider, a parameter).' },
          ],
        },
      ],
      'no-restricted-syntax': [
        'error',
        dynamicImportRule('^@.features.', 'core/ imports no feature.'),
        dynamicImportRule('^@.core.shell.', 'Only the application layer may import core/shell.'),
      ],
    },
  },
  ...features.map((feature) => ({
    files: [`features/${feature}/**/*.{ts,tsx}`],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            parentPath,
            shellPath,
            {
              regex: `^@/features/(?!${feature}/)`,
              message: `features/${feature} imports no other feature: move the shared piece to core/, or let the shell pass it in.`,
            },
          ],
        },
      ],
      'no-restricted-syntax': [
        'error',
        dynamicImportRule(`^@.features.(?!${feature}.)`, `features/${feature} imports no other feature.`),
        dynamicImportRule('^@.core.shell.', 'Only the application layer may import core/shell.'),
      ],
    },
  })),
];
