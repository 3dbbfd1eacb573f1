import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startAppEnvironment, type AppEnvironment } from './support/environment';
import { screenshotPath } from './support/paths';

describe('service configuration overlays', () => {
  let env: AppEnvironment;

  before(async () => {
    env = await startAppEnvironment({
      serviceSettings: {
        VELTRA_MAINTENANCE: 'true',
        VELTRA_MAINTENANCE_MESSAGE: 'Back at noon',
        VELTRA_ANDROID_LAST_MANDATORY_VERSION: '9.0.0',
      },
    });
  });

  after(async () => {
    await env?.close();
  });

  it('shows the maintenance overlay over the sign-in screen, with the service message', async () => {
    const page = await env.newPage({ width: 1280, path: '/login' });
    const overlay = page.getByTestId('maintenance-overlay');
    await overlay.waitFor();
    assert.match((await overlay.textContent()) ?? '', /Back at noon/);
    // Maintenance wins over the mandatory update.
    assert.equal(await page.getByTestId('mandatory-update-overlay').count(), 0);
    // The sign-in screen loads on its own, possibly after the overlay: wait for it to be there.
    await page.locator('input[name="email"]').waitFor({ state: 'attached' });
    assert.equal(await page.locator('input[name="email"]').count(), 1);
    // The overlay covers the form: what sits under the middle of the window is the overlay.
    await page.waitForTimeout(400);
    const covered = await page.evaluate(() =>
      Boolean(document.elementFromPoint(innerWidth / 2, innerHeight / 2)?.closest('[data-testid="maintenance-overlay"]')),
    );
    assert.ok(covered);
    await page.screenshot({ path: screenshotPath('shell-maintenance') });
  });
});
