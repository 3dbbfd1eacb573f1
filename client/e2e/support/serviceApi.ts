import { DEMO_PASSWORD } from './accounts';

/** Direct calls to the test service, for steps whose screens belong to other areas. */
export interface ServiceSession {
  token: string;
  call<T = unknown>(method: string, path: string, body?: unknown): Promise<{ status: number; data: T }>;
}

export async function serviceSignIn(serviceUrl: string, email: string, password: string = DEMO_PASSWORD): Promise<ServiceSession> {
  const response = await fetch(`${serviceUrl}/api/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ login: email, password }),
  });
  const body = (await response.json()) as { data?: { access_token?: string; token?: string } };
  const token = body.data?.access_token ?? body.data?.token;
  if (!response.ok || !token) throw new Error(`sign-in of ${email} failed: ${response.status}`);
  return {
    token,
    async call<T>(method: string, path: string, payload?: unknown) {
      const separator = path.includes('?') ? '&' : '?';
      const answer = await fetch(`${serviceUrl}${path}${separator}lang=en`, {
        method,
        headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
        body: payload === undefined ? undefined : JSON.stringify(payload),
      });
      const text = await answer.text();
      const parsed = text ? (JSON.parse(text) as { data?: T }) : {};
      return { status: answer.status, data: parsed.data as T };
    },
  };
}
