// @vitest-environment node
import { fileURLToPath } from 'node:url';
import { ESLint } from 'eslint';
import { describe, expect, it } from 'vitest';

const clientRoot = fileURLToPath(new URL('../..', import.meta.url));
const eslint = new ESLint({ cwd: clientRoot });

/** The boundary rules that fire for `source` placed at `filePath`. */
async function boundaryErrors(filePath: string, source: string): Promise<string[]> {
  const [result] = await eslint.lintText(`${source}\nexport {};\n`, { filePath });
  return (result?.messages ?? [])
    .filter((message) => message.ruleId === 'no-restricted-imports' || message.ruleId === 'no-restricted-syntax')
    .map((message) => message.ruleId ?? '');
}

describe('import boundaries', () => {
  it.each([
    ['a core module importing a feature', 'core/api/probe.ts', "import '@/features/academy/joinAcademy';"],
    ['a core module importing the shell', 'core/theme/probe.ts', "import '@/core/shell/Sidebar';"],
    ['a core module loading a feature lazily', 'core/ui/probe.ts', "void import('@/features/training/routes');"],
    ['a feature importing the shell', 'features/academy/probe.ts', "import '@/core/shell/RootLayout';"],
    ['a feature importing another feature', 'features/academy/screens/probe.tsx', "import '@/features/accounts/auth/AuthProvider';"],
    ['a feature loading another feature lazily', 'features/training/probe.ts', "void import('@/features/academy/joinAcademy');"],
    ['a relative path out of a feature', 'features/academy/probe.ts', "import '../accounts/validation';"],
  ])('refuses %s', async (_case, filePath, source) => {
    expect(await boundaryErrors(filePath, source)).not.toEqual([]);
  });

  it.each([
    ['the shell importing features', 'core/shell/probe.ts', "import '@/features/academy/joinAcademy';\nvoid import('@/features/training/routes');"],
    ['a feature importing core and itself', 'features/academy/probe.ts', "import '@/core/ui/Button';\nimport '@/features/academy/membership';\nimport './membership';"],
    ['a feature loading its own screen lazily', 'features/training/probe.ts', "void import('@/features/training/screens/GraduationPathsScreen');"],
    ['the entry point importing the shell', 'src/probe.ts', "import '@/core/shell/startApp';"],
  ])('allows %s', async (_case, filePath, source) => {
    expect(await boundaryErrors(filePath, source)).toEqual([]);
  });
});
