import { describe, expect, it } from 'vitest';
import {
  createLiveScanChannel,
  liveChannelUrl,
  parseChannelMessage,
  reconnectDelay,
  type ChannelListener,
  type ScanCountEvent,
  type SocketLike,
} from '@/features/training/attendance/liveScanChannel';

class FakeSocket implements SocketLike {
  onopen: ((event: unknown) => void) | null = null;
  onclose: ((event: unknown) => void) | null = null;
  onmessage: ((event: { data: unknown }) => void) | null = null;
  onerror: ((event: unknown) => void) | null = null;
  closedWith: [number | undefined, string | undefined] | null = null;
  constructor(
    readonly url: string,
    readonly protocols: string[],
  ) {}
  close(code?: number, reason?: string) {
    this.closedWith = [code, reason];
  }
  open() {
    this.onopen?.({});
  }
  fail() {
    this.onclose?.({});
  }
  send(payload: unknown) {
    this.onmessage?.({ data: typeof payload === 'string' ? payload : JSON.stringify(payload) });
  }
}

/** A channel over fake sockets and a hand-driven timer list. */
function harness(token: string | null = 'abc') {
  const sockets: FakeSocket[] = [];
  const timers: { run: () => void; ms: number; cancelled: boolean }[] = [];
  const opened: number[] = [];
  let accessToken = token;
  const channel = createLiveScanChannel({
    baseUrl: () => 'https://api.example.com',
    accessToken: () => accessToken,
    createSocket: (url, protocols) => {
      const socket = new FakeSocket(url, protocols);
      sockets.push(socket);
      return socket;
    },
    setTimer: (run, ms) => {
      const timer = { run, ms, cancelled: false };
      timers.push(timer);
      return timer;
    },
    clearTimer: (timer) => {
      (timer as { cancelled: boolean }).cancelled = true;
    },
    onOpen: (classId) => opened.push(classId),
  });
  const pending = () => timers.filter((timer) => !timer.cancelled);
  const fireNext = () => {
    const timer = pending()[0];
    if (!timer) throw new Error('no timer waiting');
    timer.cancelled = true;
    timer.run();
  };
  return { channel, sockets, timers, pending, fireNext, opened, setToken: (next: string | null) => (accessToken = next), last: () => sockets.at(-1)! };
}

const recorder = () => {
  const events: ScanCountEvent[] = [];
  const statuses: string[] = [];
  const listener: ChannelListener = { onEvent: (event) => events.push(event), onStatus: (status) => statuses.push(status) };
  return { events, statuses, listener };
};

const count = (tokenId: number, usageCount: number, classId = 42) => ({
  event: 'qr_scan_count_updated',
  seq: 1,
  data: { classId, tokenId, usageCount, lastScanAt: '2027-01-15T08:00:05.123Z' },
});

describe('live channel address and messages', () => {
  it.each([
    ['https://api.example.com', 'wss://api.example.com/api/classes/42/attendance/ws'],
    ['http://127.0.0.1:8787', 'ws://127.0.0.1:8787/api/classes/42/attendance/ws'],
    ['HTTPS://api.example.com/', 'wss://api.example.com/api/classes/42/attendance/ws'],
  ])('%s gives %s', (base, url) => {
    expect(liveChannelUrl(base, 42)).toBe(url);
  });

  it.each([
    ['a full message', JSON.stringify(count(7, 3)), { event: 'qr_scan_count_updated', data: { classId: 42, tokenId: 7, usageCount: 3, lastScanAt: '2027-01-15T08:00:05.123Z' } }],
    ['missing numbers and time', JSON.stringify({ event: 'qr_scan_count_updated', data: { classId: 42 } }), { event: 'qr_scan_count_updated', data: { classId: 42, tokenId: 0, usageCount: 0, lastScanAt: '' } }],
    ['no data at all', JSON.stringify({ event: 'hello' }), { event: 'hello', data: { classId: 0, tokenId: 0, usageCount: 0, lastScanAt: '' } }],
    ['not JSON', 'qr_scan_count_updated', null],
    ['JSON without an event', JSON.stringify({ data: {} }), null],
    ['a JSON array', '[1,2]', null],
    ['binary data', new ArrayBuffer(4), null],
  ])('%s', (_label, raw, expected) => {
    expect(parseChannelMessage(raw)).toEqual(expected);
  });
});

describe('reconnection', () => {
  it('five failures wait 1, 2, 4, 8 and 16 seconds, then no more attempts', () => {
    const h = harness();
    h.channel.subscribe(42, recorder().listener);
    const delays: number[] = [];
    for (let i = 0; i < 5; i += 1) {
      h.last().fail();
      delays.push(h.pending()[0]!.ms);
      h.fireNext();
    }
    h.last().fail();
    expect(delays).toEqual([1000, 2000, 4000, 8000, 16_000]);
    expect(h.pending()).toEqual([]);
    expect(h.sockets).toHaveLength(6);
  });

  it.each([
    [0, 1000],
    [3, 8000],
    [5, 30_000],
    [9, 30_000],
  ])('attempt %i waits %i ms', (attempt, ms) => {
    expect(reconnectDelay(attempt)).toBe(ms);
  });

  it('a successful open starts the delays again from 1 second', () => {
    const h = harness();
    h.channel.subscribe(42, recorder().listener);
    h.last().fail();
    h.fireNext();
    h.last().fail();
    expect(h.pending()[0]!.ms).toBe(2000);
    h.fireNext();
    h.last().open();
    h.last().fail();
    expect(h.pending()[0]!.ms).toBe(1000);
  });

  it('offers the token current at each attempt as the Bearer sub-protocol, and none without one', () => {
    const h = harness('first');
    h.channel.subscribe(42, recorder().listener);
    h.setToken('renewed');
    h.last().fail();
    h.fireNext();
    h.setToken(null);
    h.last().fail();
    h.fireNext();
    expect(h.sockets.map((socket) => socket.protocols)).toEqual([['Bearer-first'], ['Bearer-renewed'], []]);
    expect(h.sockets[0]!.url).toBe('wss://api.example.com/api/classes/42/attendance/ws');
  });

  it('a retry waiting when the last listener leaves is cancelled', () => {
    const h = harness();
    const leave = h.channel.subscribe(42, recorder().listener);
    h.last().fail();
    leave();
    expect(h.pending()).toEqual([]);
    expect(h.sockets).toHaveLength(1);
  });
});

describe('lifecycle', () => {
  it('one connection for every listener of a class, closed with 1000 when the last one leaves', () => {
    const h = harness();
    const a = recorder();
    const b = recorder();
    const leaveA = h.channel.subscribe(42, a.listener);
    const leaveB = h.channel.subscribe(42, b.listener);
    h.last().open();
    h.last().send(count(7, 1));
    expect(h.sockets).toHaveLength(1);
    expect(a.events.map((event) => event.data.usageCount)).toEqual([1]);
    expect(b.events.map((event) => event.data.usageCount)).toEqual([1]);
    expect(a.statuses).toEqual(['connected']);

    leaveA();
    expect(h.last().closedWith).toBeNull();
    leaveB();
    expect(h.last().closedWith).toEqual([1000, 'Client disconnect']);
    expect(h.channel.classId).toBeNull();
  });

  it('another class closes the current connection first, and the old one no longer reconnects', () => {
    const h = harness();
    h.channel.subscribe(42, recorder().listener);
    const first = h.last();
    h.channel.subscribe(43, recorder().listener);
    expect(first.closedWith).toEqual([1000, 'Client disconnect']);
    expect(h.last().url).toContain('/api/classes/43/');
    first.fail();
    expect(h.pending()).toEqual([]);
    expect(h.channel.classId).toBe(43);
  });

  it('asks for the class attendance after every open and reopen', () => {
    const h = harness();
    h.channel.subscribe(42, recorder().listener);
    h.last().open();
    h.last().fail();
    h.fireNext();
    h.last().open();
    expect(h.opened).toEqual([42, 42]);
  });

  it('skips a lower count of the same code and unreadable messages, and takes a new code from any count', () => {
    const h = harness();
    const r = recorder();
    h.channel.subscribe(42, r.listener);
    h.last().open();
    h.last().send(count(7, 2));
    h.last().send(count(7, 1));
    h.last().send('not json');
    h.last().send(count(7, 3));
    h.last().send(count(8, 0));
    expect(r.events.map((event) => [event.data.tokenId, event.data.usageCount])).toEqual([
      [7, 2],
      [7, 3],
      [8, 0],
    ]);
  });

  it('a screen arriving after the retries gave up connects again', () => {
    const h = harness();
    h.channel.subscribe(42, recorder().listener);
    for (let i = 0; i < 5; i += 1) {
      h.last().fail();
      h.fireNext();
    }
    h.last().fail();
    h.channel.subscribe(42, recorder().listener);
    expect(h.sockets).toHaveLength(7);
    h.last().fail();
    expect(h.pending()[0]!.ms).toBe(1000);
  });
});
