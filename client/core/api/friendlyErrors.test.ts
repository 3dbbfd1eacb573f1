import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  getFriendlyErrorMessage,
  getFriendlyErrorMessageWithContext,
  getMessageForStatusCode,
  isTechnicalMessage,
  translateRateLimitMessage,
} from '@/core/api/friendlyErrors';
import { changeCatalogueLanguage } from '@/core/i18n/i18n';

beforeAll(() => changeCatalogueLanguage('en'));
afterAll(() => changeCatalogueLanguage('fr'));

describe('isTechnicalMessage', () => {
  it.each([
    ['', true],
    ['   ', true],
    [undefined, true],
    ['Request failed with status 404', true],
    ['request failed with status code 500', true],
    ['Network Error', true],
    ['network error', true],
    ['timeout of 30000ms exceeded', true],
    ['connect ECONNREFUSED 127.0.0.1:8787', true],
    ['ERR_NETWORK', true],
    ['read etimedout', true],
    ['Request failed with status 404 because', false],
    ['A Network Error happened', false],
    ['Le cours est complet.', false],
    ['Timeout of the class changed', false],
  ])('%j → %s', (text, technical) => {
    expect(isTechnicalMessage(text)).toBe(technical);
  });
});

describe('getMessageForStatusCode', () => {
  it.each([
    [400, 'The information provided is incorrect. Please check and try again.'],
    [401, 'Session expired. Please log in again.'],
    [403, "You don't have the required permissions for this action."],
    [404, 'The requested item does not exist or is no longer available.'],
    [409, 'This action conflicts with the current state. Please refresh and try again.'],
    [422, 'The provided data is not valid. Please check the fields.'],
    [429, 'Too many requests. Please wait a moment.'],
    [500, 'A technical error occurred. Please try again later.'],
    [502, 'The service is temporarily unavailable. Please try again in a few minutes.'],
    [503, 'The service is temporarily unavailable. Please try again in a few minutes.'],
    [504, 'The service is temporarily unavailable. Please try again in a few minutes.'],
    [402, 'An error occurred. Please try again.'],
    [501, 'An error occurred. Please try again.'],
  ])('%i', (status, text) => {
    expect(getMessageForStatusCode(status)).toBe(text);
  });

  it('follows the interface language', async () => {
    await changeCatalogueLanguage('fr');
    try {
      expect(getMessageForStatusCode(404)).toBe('L’élément demandé n’existe pas ou n’est plus disponible.');
    } finally {
      await changeCatalogueLanguage('en');
    }
  });
});

describe('getFriendlyErrorMessage', () => {
  it.each([
    ['server text wins', 'Cours complet', 'Network Error', 409, 'Cours complet'],
    ['technical server text falls to the status', 'Request failed with status 404', undefined, 404, 'The requested item does not exist or is no longer available.'],
    ['no answer, time-out', undefined, 'timeout of 30000ms exceeded', undefined, 'The request took too long. Please try again.'],
    ['no answer, network', undefined, 'Network Error', undefined, 'Unable to connect to the server. Check your internet connection.'],
    ['no answer, nothing known', undefined, '', undefined, 'Unable to connect to the server. Check your internet connection.'],
  ])('%s', (_label, server, transport, status, text) => {
    expect(getFriendlyErrorMessage(server, transport, status)).toBe(text);
  });
});

describe('getFriendlyErrorMessageWithContext', () => {
  it.each([
    ['login', 401, undefined, 'Incorrect email or password.'],
    ['login', 400, '', 'Incorrect email or password.'],
    ['login', 500, undefined, 'A technical error occurred. Please try again later.'],
    ['joinAcademy', 404, undefined, 'Invalid code. Check the code with your professor.'],
    ['joinAcademy', 409, undefined, 'You are already a member of an academy.'],
    ['signup', 409, undefined, 'An account with this email already exists.'],
    ['signup', 400, undefined, 'The information provided is incorrect.'],
    ['payment', 402, undefined, 'Payment failed. Please check your payment information.'],
    ['payment', 400, undefined, 'Unable to process payment. Please try again.'],
    ['payment', 401, 'Carte refusée', 'Carte refusée'],
    ['unknownContext', 403, undefined, "You don't have the required permissions for this action."],
    ['login', undefined, undefined, 'Unable to connect to the server. Check your internet connection.'],
  ])('%s %s', (context, status, server, text) => {
    expect(getFriendlyErrorMessageWithContext(context, server, undefined, status)).toBe(text);
  });
});

describe('translateRateLimitMessage', () => {
  it.each([
    ['Account locked for 15m', 'Too many attempts. Account locked for 15 minutes.'],
    ['Try again in 14m30s', 'Too many attempts. Account locked for 14 minutes.'],
    ['Locked: 1h', 'Too many attempts. Account locked for 1h.'],
    ['Locked 2h 30m', 'Too many attempts. Account locked for 2h.'],
    ['Locked 0h', 'Too many attempts. Account locked for 0 minutes.'],
    ['Too many attempts', 'Too many attempts. Please wait a few minutes.'],
    [undefined, 'Too many attempts. Please wait a few minutes.'],
  ])('%j', (text, expected) => {
    expect(translateRateLimitMessage(text)).toBe(expected);
  });
});
