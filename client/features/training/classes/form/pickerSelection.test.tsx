import { act, renderHook } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { usePickerReturn, usePickerSelection } from '@/features/training/classes/form/pickerSelection';

const store = () => usePickerSelection.getState();

beforeEach(() => store().clear());

describe('a picker hands its choice back to the form that opened it', () => {
  it('to a form shown again on its history entry: the parked values with the choice, once', () => {
    store().park('entry-1', { title: 'No-gi' });
    store().choose({ picker: 'professor', professorId: 8 });
    const onChoice = vi.fn();
    const first = renderHook(() => usePickerReturn<{ title: string }>('entry-1', onChoice));
    expect(first.result.current).toEqual({ values: { title: 'No-gi' }, result: { picker: 'professor', professorId: 8 } });
    expect(onChoice).not.toHaveBeenCalled();
    first.unmount();
    // Taken: showing the entry again starts from the form's own values.
    expect(renderHook(() => usePickerReturn('entry-1', onChoice)).result.current).toBeNull();
  });

  it('to a form that stayed mounted under the picker: the choice as it is made', () => {
    const onChoice = vi.fn();
    const { result } = renderHook(() => usePickerReturn('entry-2', onChoice));
    expect(result.current).toBeNull();
    act(() => store().park('entry-2', { title: 'Kids' }));
    act(() => store().choose({ picker: 'assistants', assistantIds: [3, 4] }));
    expect(onChoice).toHaveBeenCalledExactlyOnceWith({ picker: 'assistants', assistantIds: [3, 4] });
    expect(store().parked).toBeNull();
  });

  it('never to a form on another history entry', () => {
    store().park('entry-3', { title: 'Open mat' });
    const onChoice = vi.fn();
    const { result } = renderHook(() => usePickerReturn('entry-4', onChoice));
    act(() => store().choose({ picker: 'professor', professorId: null }));
    expect(result.current).toBeNull();
    expect(onChoice).not.toHaveBeenCalled();
  });
});
