import { invokeHost } from '@/core/api/hostBridge';

export interface AskOptions {
  title: string;
  kind: 'info' | 'warning' | 'error';
}

/** A native yes/no question; true only when the user confirms. */
export async function ask(message: string, options: AskOptions): Promise<boolean> {
  const answer = await invokeHost('plugin:dialog|ask', { message, title: options.title, kind: options.kind });
  return answer === true;
}
