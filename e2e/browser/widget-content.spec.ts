// Each trade and market kind added from the catalogue draws what sim holds, not only its frame.
import { expect, test, type Locator, type Page } from '../support/test';
import { MARKET_STATUS, openSignedIn, unlockTrading } from '../support/market';
import { DEMO_USERS, useRoutedSim } from '../support/sim';
import { buyAtOffer } from '../support/trading';

const sim = useRoutedSim({ marketStatus: MARKET_STATUS.FIRST_SESSION, extraArgs: ['--market-interval', '0'] });
const USER = DEMO_USERS.user;

interface SimPosition {
  code: string;
  total: number;
}
interface SimOrder {
  code: string;
  status: string;
}
const account = async () =>
  (await sim.control<{ positions: SimPosition[]; orders: SimOrder[] }>('GET', `/portfolio/state?username=${USER.username}`)).body.data!;

interface Kind {
  label: string;
  /** What the kind must show, given what sim holds. */
  drawn: (frame: Locator, page: Page) => Promise<void>;
}

const KINDS: Kind[] = [
  {
    label: 'Portfolio',
    drawn: async (frame) => {
      const { positions } = await account();
      const rows = frame.getByTestId('position-row');
      await expect(rows).toHaveCount(positions.length);
      for (const p of positions) await expect(frame.locator(`[data-testid="position-row"][data-code="${p.code}"]`)).toContainText(String(p.total / 100));
      await expect(frame.getByTestId('summary-card').first()).toContainText(/\d/);
    },
  },
  {
    label: 'History',
    drawn: async (frame) => {
      await expect(frame.getByTestId('history-panel')).toHaveAttribute('data-tab', 'realized');
      // budi's generated past holds realized trades: month rows with their results and the stocks under them.
      await expect(frame.getByTestId('realized-group').first()).toContainText(/Rp [\d,]+\.\d{2}/);
      await expect(frame.getByTestId('realized-row').first()).toHaveAttribute('data-code', /^[A-Z]{4}/);
      await expect(frame.getByTestId('realized-total')).toHaveText(/Rp [\d,]+\.\d{2}/);
    },
  },
  {
    label: 'Order Activity',
    drawn: async (frame) => {
      const { orders } = await account();
      expect(orders.length).toBeGreaterThan(0);
      const rows = frame.getByTestId('order-row');
      await expect(rows).toHaveCount(orders.length);
      await expect(rows.first()).toContainText('BKNU');
      await expect(rows.first().getByTestId('order-status')).toHaveText(orders[0]!.status);
      // Under the list, the day's done orders.
      await expect(frame.getByTestId('done-row').first()).toContainText('BKNU');
    },
  },
  {
    label: 'Broker Summary',
    drawn: async (frame) => {
      await expect(frame.getByTestId('broker-summary')).toHaveAttribute('data-code', 'ANTM');
      const rows = frame.getByTestId('broker-summary-row');
      await expect(rows.first()).toBeVisible();
      await expect(rows.first().getByTestId('broker-code').first()).toHaveText(/^[A-Z]{2}$/);
      await expect(rows.first()).toContainText(/\d/);
    },
  },
  {
    label: 'Index',
    drawn: async (frame) => {
      await expect(frame.getByTestId('market-overview')).toHaveAttribute('data-tab', 'index');
      const rows = frame.getByTestId('index-row');
      await expect.poll(() => rows.count()).toBeGreaterThan(1);
      await expect(rows.first()).toHaveAttribute('data-code', /\S/);
      await expect(rows.first().getByTestId('index-price')).toContainText(/\d[\d,]*\.\d{2}/);
    },
  },
];

test.beforeEach(async ({ page }) => {
  // A filled buy, so the order views have a day to show.
  await buyAtOffer(sim, 'BKNU', 1, USER);
  await openSignedIn(page, sim, USER);
  await page.setViewportSize({ width: 1600, height: 900 });
  await unlockTrading(page, USER);
  const top = page.getByTestId('top-bar');
  await top.getByTestId('workspace-picker-button').click();
  await page.getByTestId('blank-space-card').click();
  await expect(page.getByTestId('workspace-empty')).toBeVisible();
});

for (const kind of KINDS) {
  test(`the ${kind.label} widget draws its content`, async ({ page }) => {
    await page.getByTestId('top-bar').getByTestId('add-widget-button').click();
    await page.getByTestId('add-widget-panel').getByRole('button', { name: kind.label, exact: true }).click();
    const frame = page.getByTestId('widget-frame');
    await expect(frame).toHaveCount(1);
    await kind.drawn(frame.first(), page);
  });
}
