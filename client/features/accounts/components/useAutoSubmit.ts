import { useEffect, useRef } from 'react';

/** Submits once the code is complete and nothing is running, after `delayMs`. */
export function useAutoSubmit(code: string, length: number, busy: boolean, submit: () => void, delayMs: number): void {
  const latest = useRef(submit);
  useEffect(() => {
    latest.current = submit;
  });
  useEffect(() => {
    if (code.length !== length || busy) return;
    const timer = setTimeout(() => latest.current(), delayMs);
    return () => clearTimeout(timer);
  }, [code, length, busy, delayMs]);
}
