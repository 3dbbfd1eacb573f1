import { create } from 'zustand';

interface AgendaAnchorState {
  /** The day the agenda shows (its week or month); null for today. */
  picked: number | null;
  setPicked: (update: number | null | ((previous: number | null) => number | null)) => void;
}

/** The shown period, kept outside the view so it survives the view's remounts (a class page opened and closed, the other sub-tab). */
export const useAgendaAnchor = create<AgendaAnchorState>()((set) => ({
  picked: null,
  setPicked: (update) => set((state) => ({ picked: typeof update === 'function' ? update(state.picked) : update })),
}));
