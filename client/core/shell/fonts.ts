import { captureWarning } from '@/core/shell/crashReporting';
import { loadIconSprite } from '@/core/ui/iconSprite';

const FACES = ['16px Lexend_400Regular', '16px Lexend_500Medium', '16px Lexend_600SemiBold', '16px Lexend_700Bold'];

/**
 * Loads the text faces and the icon set. Never rejects: a failure is reported
 * as a warning and screens draw with fallback fonts.
 */
export async function loadFonts(): Promise<void> {
  try {
    await Promise.all([...FACES.map((face) => document.fonts.load(face)), loadIconSprite()]);
  } catch (error) {
    const text = error instanceof Error ? error.message : String(error);
    console.warn('Font loading failed on web', text);
    captureWarning('Font loading failed on web', { error: text });
  }
}
