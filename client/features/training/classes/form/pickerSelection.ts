// Pickers hand their choice back to the form that opened them. A form shown
// as a modal is unmounted while the picker shows (one modal at a time), so it
// parks its values here first and takes them back, with the choice, when it
// is shown again on the same history entry; a form that stays mounted under
// the picker receives the choice as it is made.
import { useEffect, useRef } from 'react';
import { create } from 'zustand';

export type PickerResult = { picker: 'professor'; professorId: number | null } | { picker: 'assistants'; assistantIds: number[] };

interface ParkedForm {
  /** The history entry the form was shown on (the router's location key). */
  entryKey: string;
  values: unknown;
}

interface PickerSelectionState {
  parked: ParkedForm | null;
  result: PickerResult | null;
  /** Called by a form just before it opens a picker. */
  park: (entryKey: string, values: unknown) => void;
  /** Called by a picker when the user chose. */
  choose: (result: PickerResult) => void;
  /** The parked values and the choice made meanwhile, when the form is back on the entry it parked from. */
  peek: <T>(entryKey: string) => { values: T; result: PickerResult | null } | null;
  clear: () => void;
}

export const usePickerSelection = create<PickerSelectionState>()((set, get) => ({
  parked: null,
  result: null,
  park: (entryKey, values) => set({ parked: { entryKey, values }, result: null }),
  choose: (result) => set({ result }),
  peek: <T>(entryKey: string) => {
    const { parked, result } = get();
    return parked && parked.entryKey === entryKey ? { values: parked.values as T, result } : null;
  },
  clear: () => set({ parked: null, result: null }),
}));

/**
 * The form's side: the values it parked (read once, on mount) and every
 * choice made while it stays mounted, each handed over once.
 */
export function usePickerReturn<T>(entryKey: string, onChoice: (result: PickerResult) => void): { values: T; result: PickerResult | null } | null {
  const resumed = useRef<{ values: T; result: PickerResult | null } | null | undefined>(undefined);
  if (resumed.current === undefined) resumed.current = usePickerSelection.getState().peek<T>(entryKey);
  const latest = useRef(onChoice);
  useEffect(() => {
    latest.current = onChoice;
  });
  useEffect(() => {
    if (resumed.current) usePickerSelection.getState().clear();
    return usePickerSelection.subscribe((state) => {
      if (state.result && state.parked?.entryKey === entryKey) {
        const { result } = state;
        usePickerSelection.getState().clear();
        latest.current(result);
      }
    });
  }, [entryKey]);
  return resumed.current;
}
