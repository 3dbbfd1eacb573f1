import { invokeHost } from '@/core/api/hostBridge';

/** Restarts the desktop host, which then runs the newly installed version. */
export async function restart(): Promise<void> {
  await invokeHost('plugin:process|restart');
}
