import { create } from 'zustand';

export type ToastType = 'success' | 'error' | 'info';

export interface ToastOptions {
  type: ToastType;
  title: string;
  message?: string;
  /** How long the toast stays, in milliseconds. */
  visibilityTime?: number;
}

export interface Toast extends ToastOptions {
  id: number;
}

export const DEFAULT_TOAST_TIME_MS = 4000;

interface ToastState {
  toasts: Toast[];
  hide: (id: number) => void;
}

export const useToastStore = create<ToastState>()((set, get) => ({
  toasts: [],
  hide: (id) => set({ toasts: get().toasts.filter((toast) => toast.id !== id) }),
}));

let nextId = 1;

export function showToast(options: ToastOptions): number {
  const id = nextId++;
  useToastStore.setState({ toasts: [...useToastStore.getState().toasts, { ...options, id }] });
  setTimeout(() => useToastStore.getState().hide(id), options.visibilityTime ?? DEFAULT_TOAST_TIME_MS);
  return id;
}
