// A member finds where a demo class meets and asks for directions: the class
// page's location card, and the maps search it opens, served here by the
// service's local stand-in (the dev-maps setting).
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { DEMO_ACCOUNTS, signIn } from './support/accounts';
import { startAppEnvironment, type AppEnvironment } from './support/environment';
import { screenshotPath } from './support/paths';
import { serviceSignIn } from './support/serviceApi';

interface AddressRecord {
  id: number;
  name: string;
  formatted_address: string | null;
  description: string | null;
  is_primary: boolean;
}

describe('directions to a class, as a student', () => {
  let env: AppEnvironment;
  let page: Page;
  let annex: AddressRecord;

  before(async () => {
    env = await startAppEnvironment({ serviceSettings: { VELTRA_DEV_MAPS: 'true', VELTRA_MAPS_SEARCH_URL: '/api/dev/maps/search/' } });
    const student = await serviceSignIn(env.service.url, DEMO_ACCOUNTS.student1);
    const academies = await student.call<{ id: number; name: string }[]>('GET', '/api/academies');
    const academyId = academies.data.find((academy) => academy.name === 'Veltra Demo Academy')?.id ?? 0;
    assert.ok(academyId > 0);
    const addresses = await student.call<AddressRecord[]>('GET', `/api/academies/${academyId}/addresses`);
    assert.equal(addresses.status, 200, JSON.stringify(addresses));
    const found = addresses.data.find((address) => !address.is_primary);
    assert.ok(found?.formatted_address, JSON.stringify(addresses.data));
    annex = found;
    page = await env.newPage({ path: '/login', width: 1400, height: 900 });
    await signIn(page, DEMO_ACCOUNTS.student1);
  });
  after(async () => {
    await env?.close();
  });

  it('opens a class from next week, shows its place and opens the maps search for it', async () => {
    const agenda = page.getByTestId('agenda');
    await agenda.waitFor();
    if ((await agenda.getAttribute('data-mode')) !== 'week') await page.getByTestId('agenda-mode-week').click();
    await page.locator('[data-testid="agenda"][data-mode="week"]').waitFor();
    await page.getByTestId('agenda-next').click();
    // The kids' classes meet in the annex room.
    await page.getByTestId('week-grid').getByRole('button', { name: /Kids/ }).first().click();
    await page.getByTestId('class-page').waitFor();

    const card = page.getByTestId('class-page-location');
    await card.waitFor();
    assert.equal((await card.getByRole('heading').textContent())?.trim(), annex.name);
    assert.equal(await card.getByTestId('class-page-formatted-address').textContent(), annex.formatted_address);
    assert.ok(annex.description);
    await card.getByText(annex.description).waitFor();
    await page.screenshot({ path: screenshotPath('classes-directions-card') });

    const popup = page.waitForEvent('popup');
    await card.getByRole('button', { name: 'Directions' }).click();
    const maps = await popup;
    await maps.waitForLoadState();
    const search = new URL(maps.url());
    assert.equal(search.pathname, '/api/dev/maps/search/');
    assert.equal(search.searchParams.get('api'), '1');
    assert.equal(search.searchParams.get('query'), annex.formatted_address);
    assert.equal(await maps.locator('#query').textContent(), annex.formatted_address);
    // The stand-in logs the search once.
    const logged = env.service.output().split('\n').filter((line) => line.includes('dev-maps: search for'));
    assert.equal(logged.length, 1, logged.join('\n'));
    assert.ok(logged[0]?.includes(`"${annex.formatted_address}"`), logged.join('\n'));
    await maps.close();
  });
});
