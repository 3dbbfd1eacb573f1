import { createJSONStorage, type PersistOptions } from 'zustand/middleware';
import { platformStorage, type PlatformStorage } from '@/core/stores/platformStorage';

export const STORE_VERSION = 0;

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/**
 * Persist options shared by every store: the record `{state, version}` under
 * `name`, written on every change, restored once at creation.
 * `persistedKeys` lists the fields that are saved and may be restored.
 */
export function persistOptions<S, K extends keyof S>(
  name: string,
  persistedKeys: readonly K[],
  extra: Partial<PersistOptions<S, Pick<S, K>>> & { backing?: () => PlatformStorage } = {},
): PersistOptions<S, Pick<S, K>> & Required<Pick<PersistOptions<S, Pick<S, K>>, 'merge'>> {
  const { backing = () => platformStorage, ...rest } = extra;
  return {
    name,
    version: STORE_VERSION,
    storage: createJSONStorage(backing),
    partialize: (state) => {
      const saved = {} as Pick<S, K>;
      for (const key of persistedKeys) saved[key] = state[key];
      return saved;
    },
    // A record of another version is ignored: the defaults stay.
    migrate: (_state, version) => {
      console.warn(`[Storage] Ignoring "${name}" saved with version ${version}`);
      return undefined as unknown as Pick<S, K>;
    },
    // Shallow merge of the saved fields over the defaults; anything that is
    // not a saved field of this store is dropped.
    merge: (persisted, current) => {
      if (!isPlainObject(persisted)) return current;
      const merged = { ...current };
      for (const key of persistedKeys) {
        if (Object.prototype.hasOwnProperty.call(persisted, key)) {
          merged[key] = persisted[key as string] as S[K];
        }
      }
      return merged;
    },
    ...rest,
  };
}
