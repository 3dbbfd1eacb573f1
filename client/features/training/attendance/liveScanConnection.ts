import { useEffect, useState } from 'react';
import { queryClient } from '@/core/api/queryClient';
import { appSession } from '@/core/api/session';
import { getApiBaseUrl } from '@/core/api/settings';
import { attendanceKeys } from '@/features/training/api/attendanceKeys';
import { createLiveScanChannel } from '@/features/training/attendance/liveScanChannel';

/** The client's one live scan connection. */
const liveScanChannel = createLiveScanChannel({
  baseUrl: getApiBaseUrl,
  accessToken: () => appSession.accessToken,
  onOpen: (classId) => void queryClient.invalidateQueries({ queryKey: attendanceKeys.classAttendance(classId) }),
});

/**
 * The scan count of a class's active code: `initial` until the live channel
 * says otherwise. The channel is open only while `tokenId` is set.
 */
export function useLiveScanCount(classId: number, tokenId: number | null, initial: number): number {
  const [live, setLive] = useState<{ tokenId: number; count: number } | null>(null);
  useEffect(() => {
    if (tokenId === null || classId <= 0) return undefined;
    return liveScanChannel.subscribe(classId, {
      onEvent: (event) => {
        if (event.event !== 'qr_scan_count_updated' || event.data.classId !== classId) return;
        setLive({ tokenId: event.data.tokenId, count: event.data.usageCount });
      },
    });
  }, [classId, tokenId]);
  // A count of another code (an older one, or a newer one not read yet) is not this code's.
  return live && live.tokenId === tokenId ? live.count : initial;
}
