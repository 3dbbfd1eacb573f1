import { afterEach, describe, expect, it } from 'vitest';
import { ApiClient } from '@/core/api/apiClient';
import { useAlertStore } from '@/core/ui/alertStore';
import { mutationErrorText, showMutationError } from '@/core/ui/mutationError';
import { useToastStore } from '@/core/ui/toastStore';
import type { Reply } from '@/tests/testServer';
import { withTestServer } from '@/tests/serverSetup';

const server = withTestServer({ language: 'en' });
const client = new ApiClient({ timeoutMs: 200 });

/** The error a real failed write rejects with, as the API client builds it. */
async function failureOf(reply: Reply): Promise<unknown> {
  server.route('POST', '/api/things', () => reply);
  try {
    await client.post('/api/things', { name: '' });
  } catch (error) {
    return error;
  }
  throw new Error('expected the write to fail');
}

afterEach(() => {
  useToastStore.setState({ toasts: [] });
  useAlertStore.setState({ queue: [] });
});

describe('the text of a failed write', () => {
  it.each([
    [
      'a refused form: the message, then each field message once',
      { status: 422, body: { message: 'Invalid data', errors: { name: ['Name is required'], email: ['Email is taken', 'Name is required'] } } },
      'Invalid data\nName is required\nEmail is taken',
    ],
    ['a refused form whose details are a code, not field messages', { status: 403, body: { message: '', errors: { code: 'academy_subscription_required' } } }, "You don't have the required permissions for this action."],
    ['a 403 without text', { status: 403, body: {} }, "You don't have the required permissions for this action."],
    ['a 403 with the service’s own text', { status: 403, body: { message: 'Réservé au propriétaire' } }, 'Réservé au propriétaire'],
    ['a transport text from the service', { status: 500, body: { message: 'Request failed with status 500' } }, 'A technical error occurred. Please try again later.'],
    ['no answer at all', { drop: true }, 'Unable to connect to the server. Check your internet connection.'],
    ['an answer that never ends', { stallBody: true }, 'The request took too long. Please try again.'],
  ])('%s', async (_label, reply, text) => {
    expect(mutationErrorText(await failureOf(reply))).toBe(text);
  });

  it.each([
    ['an exception of the screen', new Error('member required')],
    ['nothing', undefined],
  ])('%s has no text of its own', (_label, error) => {
    expect(mutationErrorText(error)).toBeUndefined();
  });
});

describe('showing a failed write', () => {
  it('as an error toast titled for the action, with the service’s text', async () => {
    showMutationError(await failureOf({ status: 409, body: { message: 'Already graduated' } }), { title: 'Unable to add graduation' });

    expect(useToastStore.getState().toasts).toMatchObject([{ type: 'error', title: 'Unable to add graduation', message: 'Already graduated' }]);
  });

  it.each([
    ['a service failure keeps its text', { status: 404, body: {} }, 'The requested item does not exist or is no longer available.'],
    ['a failure without text takes the fallback', undefined, 'Unable to create the path'],
  ])('as an alert with one OK button: %s', async (_label, reply, message) => {
    const error = reply ? await failureOf(reply) : new Error('boom');

    showMutationError(error, { title: 'Error', fallback: 'Unable to create the path', as: 'alert' });

    expect(useAlertStore.getState().queue).toMatchObject([{ title: 'Error', message, buttons: [{ text: 'OK' }] }]);
    expect(useToastStore.getState().toasts).toEqual([]);
  });

  it('a toast without any text shows its title alone', () => {
    showMutationError(new Error('boom'), { title: 'Unable to delete graduation' });

    expect(useToastStore.getState().toasts).toMatchObject([{ title: 'Unable to delete graduation', message: undefined }]);
  });
});
