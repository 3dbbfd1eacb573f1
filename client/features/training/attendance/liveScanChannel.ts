// One live connection for the whole client, following the check-in count of
// one class at a time. Screens subscribe and unsubscribe; the connection
// lives while somebody listens and reconnects with a growing delay.

export interface ScanCountEvent {
  event: string;
  data: { classId: number; tokenId: number; usageCount: number; lastScanAt: string };
}

export type ChannelStatus = 'connected' | 'disconnected';

export interface ChannelListener {
  onEvent?: (event: ScanCountEvent) => void;
  onStatus?: (status: ChannelStatus) => void;
}

/** The part of the browser's WebSocket the channel uses. */
export interface SocketLike {
  onopen: ((event: unknown) => void) | null;
  onclose: ((event: unknown) => void) | null;
  onmessage: ((event: { data: unknown }) => void) | null;
  onerror: ((event: unknown) => void) | null;
  close(code?: number, reason?: string): void;
}

export interface ChannelOptions {
  baseUrl: () => string;
  /** The session's access token, read again at each attempt. */
  accessToken: () => string | null;
  createSocket?: (url: string, protocols: string[]) => SocketLike;
  setTimer?: (run: () => void, ms: number) => unknown;
  clearTimer?: (timer: unknown) => void;
  /** Called after every successful (re)open, to read what was missed meanwhile. */
  onOpen?: (classId: number) => void;
}

export const MAX_RECONNECT_ATTEMPTS = 5;
const BASE_DELAY_MS = 1000;
const MAX_DELAY_MS = 30_000;

/** The wait before reconnect attempt `attempt` (0 for the first). */
export function reconnectDelay(attempt: number): number {
  return Math.min(BASE_DELAY_MS * 2 ** attempt, MAX_DELAY_MS);
}

/** The WebSocket address of a class's live count on the service at `baseUrl`. */
export function liveChannelUrl(baseUrl: string, classId: number): string {
  const socketBase = baseUrl.replace(/^http(s?):/i, (_whole, secure: string) => (secure ? 'wss:' : 'ws:')).replace(/\/+$/, '');
  return `${socketBase}/api/classes/${classId}/attendance/ws`;
}

const numberOr0 = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

/** A text message as an event; null for anything that is not a JSON object with an `event`. */
export function parseChannelMessage(raw: unknown): ScanCountEvent | null {
  if (typeof raw !== 'string') return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(raw);
  } catch {
    return null;
  }
  if (typeof parsed !== 'object' || parsed === null) return null;
  const record = parsed as Record<string, unknown>;
  if (typeof record.event !== 'string') return null;
  const data = (typeof record.data === 'object' && record.data !== null ? record.data : {}) as Record<string, unknown>;
  return {
    event: record.event,
    data: {
      classId: numberOr0(data.classId),
      tokenId: numberOr0(data.tokenId),
      usageCount: numberOr0(data.usageCount),
      lastScanAt: typeof data.lastScanAt === 'string' ? data.lastScanAt : '',
    },
  };
}

export interface LiveScanChannel {
  /** Follows `classId` (closing another class's connection first); returns the way out. */
  subscribe(classId: number, listener: ChannelListener): () => void;
  /** The class followed now, if any. */
  readonly classId: number | null;
}

export function createLiveScanChannel(options: ChannelOptions): LiveScanChannel {
  const createSocket = options.createSocket ?? ((url, protocols) => new WebSocket(url, protocols) as unknown as SocketLike);
  const setTimer = options.setTimer ?? ((run, ms) => setTimeout(run, ms));
  const clearTimer = options.clearTimer ?? ((timer) => clearTimeout(timer as ReturnType<typeof setTimeout>));
  const listeners = new Set<ChannelListener>();
  let classId: number | null = null;
  let socket: SocketLike | null = null;
  let attempt = 0;
  let timer: unknown = null;
  // The highest count seen per code: a late, lower count of the same code is stale.
  let lastCount: { tokenId: number; usageCount: number } | null = null;

  const tell = (status: ChannelStatus) => listeners.forEach((listener) => listener.onStatus?.(status));

  const cancelTimer = () => {
    if (timer !== null) clearTimer(timer);
    timer = null;
  };

  const dropSocket = () => {
    const current = socket;
    socket = null;
    if (current) {
      current.onopen = null;
      current.onclose = null;
      current.onmessage = null;
      current.onerror = null;
      current.close(1000, 'Client disconnect');
    }
  };

  const connect = (wanted: number) => {
    const token = options.accessToken();
    const opened = createSocket(liveChannelUrl(options.baseUrl(), wanted), token ? [`Bearer-${token}`] : []);
    socket = opened;
    opened.onopen = () => {
      attempt = 0;
      tell('connected');
      options.onOpen?.(wanted);
    };
    opened.onmessage = (message) => {
      const event = parseChannelMessage(message.data);
      if (!event) return;
      if (event.event === 'qr_scan_count_updated') {
        const { tokenId, usageCount } = event.data;
        if (lastCount && lastCount.tokenId === tokenId && usageCount < lastCount.usageCount) return;
        lastCount = { tokenId, usageCount };
      }
      listeners.forEach((listener) => listener.onEvent?.(event));
    };
    opened.onclose = () => {
      if (socket !== opened) return;
      socket = null;
      tell('disconnected');
      if (classId !== wanted || listeners.size === 0 || attempt >= MAX_RECONNECT_ATTEMPTS) return;
      const delay = reconnectDelay(attempt);
      attempt += 1;
      timer = setTimer(() => {
        timer = null;
        if (classId === wanted && listeners.size > 0 && socket === null) connect(wanted);
      }, delay);
    };
  };

  const stop = () => {
    cancelTimer();
    dropSocket();
    classId = null;
    attempt = 0;
    lastCount = null;
  };

  return {
    get classId() {
      return classId;
    },
    subscribe(wanted, listener) {
      if (classId !== wanted) {
        stop();
        classId = wanted;
      }
      listeners.add(listener);
      if (socket === null && timer === null) {
        // A screen that arrives after the retries gave up starts them afresh.
        attempt = 0;
        connect(wanted);
      }
      return () => {
        listeners.delete(listener);
        if (listeners.size === 0) stop();
      };
    },
  };
}
