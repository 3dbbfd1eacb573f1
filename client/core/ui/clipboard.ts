import { showToast } from '@/core/ui/toastStore';

/** Copies a text and confirms with a toast; a refused clipboard stays silent. */
export async function copyWithToast(text: string, title: string, visibilityTime: number, message?: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    return;
  }
  showToast({ type: 'success', title, message, visibilityTime });
}
