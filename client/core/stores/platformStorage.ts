/** Asynchronous string storage; every failure is swallowed. */
export interface PlatformStorage {
  getItem(key: string): Promise<string | null>;
  setItem(key: string, value: string): Promise<void>;
  removeItem(key: string): Promise<void>;
}

function pageLocalStorage(): Storage | undefined {
  try {
    return typeof window === 'undefined' ? undefined : window.localStorage;
  } catch {
    // Access itself throws when storage is disabled.
    return undefined;
  }
}

/** Storage backed by the page's local storage (kept by the host between runs). */
export function createLocalPlatformStorage(backing: () => Storage | undefined = pageLocalStorage): PlatformStorage {
  return {
    async getItem(key) {
      try {
        return backing()?.getItem(key) ?? null;
      } catch {
        return null;
      }
    },
    async setItem(key, value) {
      try {
        backing()?.setItem(key, value);
      } catch {
        // Quota or privacy errors: the in-memory state stays authoritative.
      }
    },
    async removeItem(key) {
      try {
        backing()?.removeItem(key);
      } catch {
        // Ignored like a failed write.
      }
    },
  };
}

/** Backs every persisted store. */
export const platformStorage: PlatformStorage = createLocalPlatformStorage();

/** The plain keys below: same semantics and backing as the stores'. */
export const plainStorage: PlatformStorage = createLocalPlatformStorage();

export const PLAIN_STORAGE_KEYS = {
  pendingDeeplink: '@veltra_academy:pending_deeplink',
  lastConfigCheck: '@veltra_academy:last_config_check',
  notificationPromptDeclinedAt: '@veltra_academy:notification_prompt_declined_at',
  pushToken: '@veltra_academy:push_token',
  sidebarCollapsed: 'sidebar_collapsed',
  themeMode: '@app_theme_mode',
  themeVariant: '@app_theme_variant',
  attentionThreshold: 'attention_threshold',
  ownerGettingStartedDismissed: 'owner-getting-started-dismissed',
  emailVerificationData: '@email_verification_data',
} as const;
