// Research posts and education content against sim: lists, details with sanitised bodies, PDF reports in the
// viewer, premium locks, and the education tabs.
import { expect, test, type Locator, type Page } from '../support/test';
import { openSignedIn, routeAllToSim, startMarketSim, type DemoUser } from '../support/market';
import { DEMO_USERS, type Sim } from '../support/sim';
import { apiToken } from '../support/workspaces';
import { expectFrameContained } from '../support/frames';
import { FULL_CHROMIUM } from '../support/browsers';

// The report is drawn by the full browser's PDF viewer, which the headless shell does not have.
test.use({ launchOptions: FULL_CHROMIUM });

let sim: Sim;

test.afterEach(async () => {
  await sim?.stop();
});

const topBar = (page: Page) => page.getByTestId('top-bar');

async function openWidget(page: Page, user: DemoUser, label: string): Promise<Locator> {
  sim = await startMarketSim();
  await routeAllToSim(page.context(), sim);
  // Outside pages are recorded, not opened.
  await page.addInitScript(() => {
    const w = window as unknown as { __opened: string[] };
    w.__opened = [];
    window.open = (url?: string | URL) => (w.__opened.push(String(url)), null);
  });
  postQueries.length = 0;
  page.on('request', (r) => {
    const url = new URL(r.url());
    if (url.pathname.endsWith('/analytics/research/post')) postQueries.push(url.searchParams);
  });
  await openSignedIn(page, sim, user);
  await page.setViewportSize({ width: 1600, height: 900 });
  await topBar(page).getByTestId('workspace-picker-button').click();
  await page.getByTestId('blank-space-card').click();
  await expect(page.getByTestId('workspace-empty')).toBeVisible();
  await topBar(page).getByTestId('add-widget-button').click();
  await page.getByTestId('add-widget-panel').getByRole('button', { name: label, exact: true }).click();
  return page.getByTestId('widget-frame').first();
}

const postQueries: URLSearchParams[] = [];

const opened = (page: Page) => page.evaluate(() => (window as unknown as { __opened: string[] }).__opened);

test('research posts: tabs, search, paging, a sanitised detail with its PDF report, and locks', async ({ page }) => {
  test.setTimeout(120_000);
  const widget = await openWidget(page, DEMO_USERS.user, 'Research');
  const browser = widget.getByTestId('research-browser');
  const posts = browser.getByTestId('research-post');
  await expect(posts.first()).toBeVisible();
  await expect(browser.getByRole('tab')).toHaveText(['All', 'Market Outlook', 'Company Update', 'Sector Analysis', 'Technical Analysis']);

  // A small picture that fails gives way to the full one.
  await expect(browser.locator('[data-id="7280"]').getByTestId('research-post-picture')).toHaveAttribute('src', /pic-3\.svg$/);

  // The end of the list loads the next page from the last id, until a short page.
  const list = browser.getByTestId('research-post-list');
  await list.hover();
  await expect(async () => {
    await page.mouse.wheel(0, 2000);
    await expect(posts.last()).toHaveAttribute('data-id', '7180', { timeout: 500 });
  }).toPass();
  await page.waitForTimeout(300);
  expect(postQueries.map((q) => q.get('c'))).toEqual([null, '7260', '7210']);
  expect(postQueries[0]!.get('category')).toBe('0');

  postQueries.length = 0;
  await browser.getByRole('tab', { name: 'Company Update' }).click();
  await expect(posts.first()).toHaveAttribute('data-id', '7290');
  await browser.getByTestId('research-search').fill('banking');
  await expect(browser.getByTestId('research-empty')).toHaveText('No Research Available');
  await browser.getByRole('tab', { name: 'All' }).click();
  await expect(posts).toHaveCount(1);
  expect(postQueries.map((q) => [q.get('category'), q.get('q')])).toEqual([['2', null], ['2', 'banking'], ['0', 'banking']]);
  await browser.getByTestId('research-search').fill('');
  await expect(posts.first()).toHaveAttribute('data-id', '7300');

  // A detail: the body without its scripts and handlers, links opening outside, and the report in the viewer.
  await posts.first().click();
  const view = browser.getByTestId('research-post-view');
  await expect(view.getByTestId('research-detail-title')).toHaveText('IHSG Weekly Outlook: consolidation ahead of the rate decision');
  const content = view.getByTestId('research-content');
  await expect(content.locator('table td').first()).toHaveText('Support');
  await expect(content.locator('script, iframe, [onclick], [onerror]')).toHaveCount(0);
  await content.getByText('Stay disciplined with your stop loss.').click();
  // A link whose script address was taken out is plain text, not drawn as a link.
  const dead = content.getByText('Do not click');
  await expect(dead).not.toHaveAttribute('href');
  await expect(dead).not.toHaveCSS('text-decoration-line', 'underline');
  await dead.click();
  const link = content.getByRole('link', { name: 'research site' });
  await expect(link).toHaveAttribute('target', '_blank');
  await expect(link).toHaveAttribute('rel', /noopener/);
  await link.click();
  expect(await opened(page)).toEqual(['https://research.vantrel.invalid/calendar']);
  expect(await page.evaluate(() => Object.keys(window).filter((k) => k.startsWith('__research')))).toEqual([]);
  await expect(view.getByTestId('research-ideas').getByTestId('trading-idea-card')).toHaveCount(2);

  await view.getByRole('button', { name: 'See PDF Report' }).click();
  const dialog = page.getByRole('dialog').filter({ has: page.getByTestId('embed-viewer') });
  await expect(dialog).toContainText('IHSG Weekly Outlook');
  const src = (await dialog.getByTestId('embed-frame').getAttribute('src'))!;
  expect(src).toMatch(/^http:\/\/127\.0\.0\.1:\d+\/__sim\/media\/research\/report\/7300\.pdf#toolbar=0&navpanes=0&scrollbar=0$/);
  const pdf = await page.request.get(src.split('#')[0]!);
  expect(pdf.headers()['content-type']).toBe('application/pdf');
  expect((await pdf.body()).subarray(0, 5).toString()).toBe('%PDF-');
  // The frame draws the report: the browser's PDF viewer runs in it, where a refused frame shows an error page.
  await expect.poll(() => page.frames().map((f) => f.url().split(':')[0]).filter((s) => s === 'chrome-extension' || s === 'chrome-error')).toEqual(['chrome-extension']);
  // The whole dialog stays on screen, at the small window size too.
  for (const size of [{ width: 1600, height: 900 }, { width: 1024, height: 720 }]) {
    await page.setViewportSize(size);
    await expect(async () => {
      const box = (await dialog.boundingBox())!;
      expect(box.y).toBeGreaterThanOrEqual(0);
      expect(box.y + box.height).toBeLessThanOrEqual(size.height);
    }).toPass();
  }
  await page.setViewportSize({ width: 1600, height: 900 });
  await page.keyboard.press('Escape');
  await expect(dialog).toBeHidden();
  await view.getByRole('button', { name: 'Back' }).click();
  await expect(view).toBeHidden();
  await expect(posts.first()).toHaveAttribute('data-id', '7300');

  // No report, and a report address of another scheme: the button stays disabled.
  for (const [id, search] of [['7280', 'Banking sector'], ['7250', 'Consumer staples']] as const) {
    await browser.getByTestId('research-search').fill(search);
    await browser.locator(`[data-testid="research-post"][data-id="${id}"]`).click();
    await expect(view.getByTestId('research-detail-title')).not.toBeEmpty();
    await expect(view.getByRole('button', { name: 'See PDF Report' })).toBeDisabled();
    await view.getByRole('button', { name: 'Back' }).click();
  }

  // A premium post for a plain user: the lock with its amount, and no report button.
  await browser.getByTestId('research-search').fill('deep dive');
  await browser.locator('[data-testid="research-post"][data-id="7270"]').click();
  await expect(view.getByTestId('premium-lock-text')).toHaveText(
    'Increase your transaction value to Rp 5,000,000 to unlock premium contents and deeper research insights.',
  );
  await expect(view.getByRole('button', { name: 'See PDF Report' })).toHaveCount(0);
  await expect(page.locator('[role="alert"]')).toHaveCount(0);
});

test('a premium post opens for a premium customer', async ({ page }) => {
  const widget = await openWidget(page, DEMO_USERS.fastTradeVip, 'Research');
  await widget.locator('[data-testid="research-post"][data-id="7270"]').click();
  const view = widget.getByTestId('research-post-view');
  await expect(view.getByTestId('research-detail-title')).toHaveText('Premium: BKNU deep dive and valuation model');
  await expect(view.getByTestId('premium-badge')).toBeVisible();
  await expect(view.getByRole('button', { name: 'See PDF Report' })).toBeEnabled();
});

test('education: articles by category, videos and their locks, events and classes', async ({ page }) => {
  const widget = await openWidget(page, DEMO_USERS.user, 'Educational');
  const browser = widget.getByTestId('education-browser');
  await expect(browser).toHaveAttribute('data-size', 'sm');
  await expect(browser.getByRole('tab')).toHaveText(['Article', 'Video', 'Events & Classes']);
  const caption = browser.getByTestId('education-caption');
  const cards = browser.getByTestId('education-category');
  const articles = browser.getByTestId('research-post');

  await expect(articles.first()).toHaveAttribute('data-id', '5100');
  await expect(caption).toHaveText('All Articles');
  await cards.filter({ hasText: 'Fundamental Analysis' }).click();
  await expect(caption).toHaveText('Fundamental Analysis');
  await expect(articles.first()).toHaveAttribute('data-id', '5090');
  await cards.filter({ hasText: 'Fundamental Analysis' }).click();
  await expect(caption).toHaveText('All Articles');
  await expect(articles.first()).toHaveAttribute('data-id', '5100');
  // A premium article is locked; another opens in the post view.
  await browser.locator('[data-testid="research-post"][data-id="5080"]').click();
  await expect(browser.getByTestId('premium-lock-text')).toContainText('Rp 5,000,000');
  await browser.getByRole('button', { name: 'Back' }).click();
  await articles.first().click();
  await expect(browser.getByTestId('research-content')).toContainText('One lot is 100 shares.');
  await expect(browser.getByTestId('research-content').locator('script')).toHaveCount(0);
  await browser.getByRole('button', { name: 'Back' }).click();

  await browser.getByRole('tab', { name: 'Video' }).click();
  await expect(caption).toHaveText('All Videos');
  const videos = browser.getByTestId('education-video');
  await expect(videos).toHaveCount(5);
  await browser.getByTestId('education-videos').evaluate((el) => el.scrollTo(0, el.scrollHeight));
  await expect(videos).toHaveCount(7);
  const locked = videos.filter({ hasText: 'Pro series: reading the order book' });
  await expect(locked.getByTestId('video-lock')).toContainText('Increase your transaction value to unlock');
  await locked.click();
  await expect(page.getByRole('status').filter({ hasText: 'Premium content, please increase your transaction value to unlock' })).toBeVisible();
  await expect(page.getByRole('dialog')).toHaveCount(0);
  await videos.filter({ hasText: 'Candlestick patterns in five minutes' }).click();
  const frame = page.getByRole('dialog').getByTestId('embed-frame');
  await expect(frame).toHaveAttribute('src', /\/__sim\/media\/research\/video\/6090\?lang=id&modestbranding=1&rel=0&showinfo=0&controls=1$/);
  await expect(page.frameLocator('[data-testid="embed-frame"]').locator('[data-video-player]')).toContainText('Candlestick patterns');
  await expectFrameContained(page, (await (await frame.elementHandle())!.contentFrame())!);
  await page.keyboard.press('Escape');

  await browser.getByRole('tab', { name: 'Events & Classes' }).click();
  await expect(caption).toHaveText('Upcoming Events & Classes');
  const events = browser.getByTestId('education-class');
  await expect(events).toHaveCount(5);
  const soon = events.filter({ hasText: 'Dividend investing evening' });
  await expect(soon.getByTestId('class-main')).toBeDisabled();
  await soon.getByTestId('class-calendar').click();
  await events.filter({ hasText: 'Stock investing for beginners' }).getByTestId('class-main').click();
  await events.filter({ hasText: 'Technical analysis bootcamp' }).getByTestId('class-period').waitFor();
  // Addresses of other schemes open nothing.
  await expect(events.filter({ hasText: 'Reading financial statements' }).getByTestId('class-main')).toBeDisabled();
  await expect(events.filter({ hasText: 'Reading financial statements' }).getByTestId('class-calendar')).toBeDisabled();
  await events.filter({ hasText: 'Masterclass' }).getByTestId('class-main').click();
  await expect(page.getByRole('status').filter({ hasText: 'Premium content, please increase your transaction value to unlock' }).first()).toBeVisible();
  expect(await opened(page)).toEqual([
    'https://calendar.vantrel.invalid/add?event=104',
    'https://events.vantrel.invalid/webinar/beginners',
  ]);
});

test('the education widget sets its columns by its width: 900, 640 and 500 px', async ({ page }) => {
  sim = await startMarketSim();
  await routeAllToSim(page.context(), sim);
  // One saved workspace of three education widgets side by side, opened at sign-in.
  const token = await apiToken(sim);
  const widths = [900, 640, 500];
  let x = 16;
  const widgets = widths.map((w, i) => {
    const widget = { id: `5b9d6f0e-1c2a-4e3b-8f4d-00000000010${i}`, name: 'education', x, y: 16, w, h: 520, z: 10 + i, data: {} };
    x += w + 16;
    return widget;
  });
  const saved = await fetch(`${sim.baseUrl}/api/workspace/workspaces`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-HEADER': 't', Authorization: `Bearer ${token}` },
    body: JSON.stringify({ name: 'Learn', widgets }),
  });
  expect(saved.status).toBe(200);
  await openSignedIn(page, sim);
  await page.setViewportSize({ width: 2200, height: 900 });

  const columns = (grid: Locator) => grid.locator('> div.grid').evaluate((el) => getComputedStyle(el).gridTemplateColumns.split(' ').length);
  const browsers = page.getByTestId('education-browser');
  await expect(browsers).toHaveCount(3);
  const expected = [
    { size: 'lg', videos: 3, events: 4 },
    { size: 'md', videos: 2, events: 3 },
    { size: 'sm', videos: 1, events: 2 },
  ];
  for (const [i, want] of expected.entries()) {
    const browser = browsers.nth(i);
    await expect(browser).toHaveAttribute('data-size', want.size);
    await browser.getByRole('tab', { name: 'Video' }).click();
    await expect(browser.getByTestId('education-video').first()).toBeVisible();
    expect(await columns(browser.getByTestId('education-videos'))).toBe(want.videos);
    await browser.getByRole('tab', { name: 'Events & Classes' }).click();
    await expect(browser.getByTestId('education-class').first()).toBeVisible();
    expect(await columns(browser.getByTestId('education-classes'))).toBe(want.events);
  }
});
