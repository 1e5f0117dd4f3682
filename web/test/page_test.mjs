// Drives the built page in Debian's chromium and holds it to the command
// line: each listing the page shows must equal what the native tev prints for
// the same files with the same file dates, in the same time zone.
//
// Environment: TEV_SITE (the built site, default build-web/site), TEV_BINARY
// (the native tev, default build/tev), TEV_CHROMIUM (default /usr/bin/chromium),
// TEV_SCREENSHOT (where the screenshot goes, default next to the site).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { after, before, describe, test } from 'node:test';
import { chromium } from 'playwright-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.resolve(process.env.TEV_SITE ?? path.join(root, 'build-web/site'));
const tev = path.resolve(process.env.TEV_BINARY ?? path.join(root, 'build/tev'));
const chromiumPath = process.env.TEV_CHROMIUM ?? '/usr/bin/chromium';
const screenshotPath = path.resolve(process.env.TEV_SCREENSHOT ?? path.join(site, '..', 'web-page.png'));

// Late evening of 4 January in this zone is 5 January in UTC: a date taken in
// the wrong zone, or from the wrong file, shows in "Date Created".
const kTimeZone = 'America/New_York';
const kFileTime = new Date('2026-01-05T03:30:00Z');
const kSizeTargetBytes = 120 * 1000;
const kTimeTargetMs = 1000;

const kContentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
};

// Input sets: the files (from the source tree) and the option sets to run.
const kExamples = [
  { name: 'f2 with side files', options: ['', 'v', 'n', 'p', 'vn'],
    files: ['examples/f2_lead.syx', 'examples/f2_lead.aut', 'examples/f2_lead.txt',
            'examples/f2_lead.rig', 'examples/f2_lead.use'] },
  { name: 'f33 dual chip', options: ['', 'v', 'n', 'p', 'vn'], files: ['examples/f33_dual.syx'] },
  { name: 'u5 user algorithm', options: ['', 'v', 'n', 'p', 'vn'],
    files: ['examples/u5_chorus_echo.syx', 'examples/u5_chorus_echo.lnk'] },
  { name: 'u5 with saved algorithm text', options: ['', 'n'],
    files: ['examples/u5_chorus_echo.syx', 'examples/u5_chorus_echo.lnk',
            'examples/u5_chorus_echo.atx'] },
  { name: 'user algorithm on both chips', options: ['', 'v'],
    files: ['tests/golden/inputs/user_dual.syx', 'tests/golden/inputs/user_dual.lnk'] },
  { name: 'user algorithm without its link table', options: [''],
    files: ['tests/golden/inputs/user_dual.syx'] },
  { name: 'data error', options: ['', 'n'], files: ['tests/golden/inputs/data_error.syx'] },
];

// Copies `files` (source-tree paths, or [name, text] pairs) into a fresh
// directory, all with the same modification time.  Returns their paths.
const stagedDirs = [];
function stage(files) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tev-web-'));
  stagedDirs.push(dir);
  return files.map((file) => {
    const target = Array.isArray(file) ? path.join(dir, file[0])
                                       : path.join(dir, path.basename(file));
    if (Array.isArray(file)) fs.writeFileSync(target, file[1]);
    else fs.copyFileSync(path.join(root, file), target);
    fs.utimesSync(target, kFileTime, kFileTime);
    return target;
  });
}

// The native tev in the staged files' directory, with the page's command
// line: one option group, the dump, then the link table.
function runNative(paths, letters) {
  const names = paths.map((p) => path.basename(p));
  const dump = names.find((n) => !/\.(lnk|aut|txt|rig|use|atx|dat)$/.test(n));
  const args = letters ? [`-${letters}`, dump] : [dump];
  const link = names.find((n) => n.endsWith('.lnk'));
  if (link) args.push(link);
  const run = spawnSync(tev, args, {
    argv0: 'tev', cwd: path.dirname(paths[0]), env: { ...process.env, TZ: kTimeZone },
  });
  assert.equal(run.error, undefined);
  return { status: String(run.status), listing: run.stdout.toString('utf8'), bytes: run.stdout };
}

function serve(dir) {
  const server = http.createServer((request, response) => {
    const urlPath = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = path.join(dir, urlPath === '/' ? 'index.html' : urlPath);
    const type = kContentTypes[path.extname(file)];
    if (!file.startsWith(dir + path.sep) || !type || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': type }).end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

let server, browser, page, pageUrl;
const pageProblems = [];

async function setOptions(letters) {
  for (const letter of 'vnp') await page.setChecked(`#opt-${letter}`, letters.includes(letter));
}

// The page's result once its latest conversion has finished.
async function shownResult() {
  await page.waitForSelector('#listing[data-status]', { state: 'attached' });
  return page.evaluate(() => {
    const listing = document.getElementById('listing');
    return {
      status: listing.dataset.status,
      listing: listing.textContent,
      statusLine: document.getElementById('status').textContent,
    };
  });
}

async function convertInPage(paths, letters) {
  await setOptions(letters);
  await page.setInputFiles('#files', paths);
  return shownResult();
}

async function assertSameAsNative(paths, letters) {
  const shown = await convertInPage(paths, letters);
  const native = runNative(paths, letters);
  assert.equal(shown.listing, native.listing);
  assert.equal(shown.status, native.status);
  return shown;
}

before(async () => {
  server = await serve(site);
  pageUrl = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  const context = await browser.newContext({ timezoneId: kTimeZone, viewport: { width: 1100, height: 860 } });
  page = await context.newPage();
  // Errors of the page and warnings of the loader (a failed streaming
  // compile, for one) fail the run at the end.
  page.on('pageerror', (error) => pageProblems.push(error.message));
  page.on('console', (message) => {
    if (['error', 'warning'].includes(message.type())) pageProblems.push(message.text());
  });
  const started = performance.now();
  await page.goto(pageUrl);
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Choose'));
  console.log(`page loaded and converter ready: ${(performance.now() - started).toFixed(0)} ms`);
});

after(async () => {
  assert.deepEqual(pageProblems, []);
  await browser?.close();
  server?.close();
  for (const dir of stagedDirs) fs.rmSync(dir, { recursive: true, force: true });
});

describe('listings equal the command line', () => {
  for (const example of kExamples) {
    for (const letters of example.options) {
      test(`${example.name}${letters ? ` -${letters}` : ''}`, async () => {
        await assertSameAsNative(stage(example.files), letters);
      });
    }
  }
});

describe('conversions', () => {
  test('an option change converts again', async () => {
    const paths = stage(['examples/f2_lead.syx']);
    await assertSameAsNative(paths, '');
    await page.check('#opt-v');
    const shown = await shownResult();
    assert.equal(shown.listing, runNative(paths, 'v').listing);
  });

  test('each conversion sees only its own files', async () => {
    const withSideFiles = stage(['examples/f2_lead.syx', 'examples/f2_lead.aut',
                                 'examples/f2_lead.rig', ['tev.dat', 'v\n'], ['author.dat', 'Someone\n']]);
    const withDefaults = await assertSameAsNative(withSideFiles, '');
    assert.match(withDefaults.listing, /Author: {8}Example Author/);
    const alone = await assertSameAsNative(stage(['examples/f2_lead.syx']), '');
    assert.doesNotMatch(alone.listing, /Author:/);
  });

  test('several dumps: the chosen one is converted', async () => {
    const paths = stage(['examples/f2_lead.syx', 'examples/f33_dual.syx',
                         'examples/u5_chorus_echo.syx', 'examples/u5_chorus_echo.lnk']);
    const first = await convertInPage(paths, 'n');
    assert.equal(first.listing, runNative([paths[0]], 'n').listing);
    assert.equal(await page.isVisible('#program'), true);
    await page.selectOption('#program', 'u5_chorus_echo.syx');
    const chosen = await shownResult();
    assert.equal(chosen.listing, runNative([paths[2], paths[3]], 'n').listing);
  });

  test('markup in a program name shows as text', async () => {
    const shown = await assertSameAsNative(stage(['tests/golden/inputs/markup_name.syx']), '');
    assert.match(shown.listing, /<b>Lead & Co<\/b>/);
    assert.equal(await page.locator('#listing *').count(), 0);
    assert.equal(await page.locator('b, i, a').count(), 0);
  });

  test('a file that is no dump shows exit status 1', async () => {
    const shown = await assertSameAsNative(stage(['tests/golden/inputs/not_a_dump.syx']), '');
    assert.equal(shown.status, '1');
    assert.match(shown.statusLine, /exit status 1/);
  });

  test('side files alone: no conversion, a message', async () => {
    await page.setInputFiles('#files', stage(['examples/f2_lead.aut']));
    await page.waitForFunction(() => /no program dump|None of these/i
      .test(document.getElementById('status').textContent));
    assert.equal(await page.getAttribute('#listing', 'data-status'), null);
  });

  test('the listing downloads as <name>.tev, byte for byte', async () => {
    const paths = stage(['examples/f2_lead.syx', 'examples/f2_lead.aut', 'examples/f2_lead.use']);
    await convertInPage(paths, '');
    const [download] = await Promise.all([page.waitForEvent('download'),
                                          page.click('#download-listing')]);
    assert.equal(download.suggestedFilename(), 'f2_lead.tev');
    assert.deepEqual(fs.readFileSync(await download.path()), runNative(paths, '').bytes);
  });

  test('dropped files are converted', async () => {
    const paths = stage(['examples/u5_chorus_echo.syx', 'examples/u5_chorus_echo.lnk']);
    await setOptions('');
    const files = paths.map((p) => ({ name: path.basename(p), bytes: [...fs.readFileSync(p)] }));
    await page.evaluate(({ files, modified }) => {
      const transfer = new DataTransfer();
      for (const file of files)
        transfer.items.add(new File([new Uint8Array(file.bytes)], file.name, { lastModified: modified }));
      const zone = document.getElementById('drop-zone');
      zone.dispatchEvent(new DragEvent('dragover', { dataTransfer: transfer, bubbles: true, cancelable: true }));
      zone.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, { files, modified: kFileTime.getTime() });
    const shown = await shownResult();
    assert.equal(shown.listing, runNative(paths, '').listing);
  });

  test('usable from the keyboard', async () => {
    const paths = stage(['examples/f2_lead.syx']);
    await convertInPage(paths, '');
    await page.focus('#files');
    const reached = [];
    for (let i = 0; i < 4; ++i) {
      await page.keyboard.press('Tab');
      reached.push(await page.evaluate(() => document.activeElement.id));
    }
    assert.deepEqual(reached, ['opt-v', 'opt-n', 'opt-p', 'download-listing']);
    await page.focus('#opt-n');
    await page.keyboard.press('Space');
    const shown = await shownResult();
    assert.equal(shown.listing, runNative(paths, 'n').listing);
  });

  test('readable at 400 px wide', async () => {
    await page.setViewportSize({ width: 400, height: 800 });
    try {
      await convertInPage(stage(['examples/f2_lead.syx']), '');
      // Lines wider than the screen scroll inside the listing, not the page.
      const widths = await page.evaluate(() => ({
        page: document.documentElement.scrollWidth,
        listingRight: document.getElementById('listing').getBoundingClientRect().right,
      }));
      assert.ok(widths.page <= 400, `the page is ${widths.page} px wide`);
      assert.ok(widths.listingRight <= 400, `the listing ends at ${widths.listingRight} px`);
    } finally {
      await page.setViewportSize({ width: 1100, height: 860 });
    }
  });
});

describe('measures', () => {
  test('gzipped size of the .wasm and the scripts', () => {
    const gzipped = (name) => zlib.gzipSync(fs.readFileSync(path.join(site, name)), { level: 9 }).length;
    const wasm = gzipped('tev.wasm');
    const scripts = fs.readdirSync(site).filter((n) => n.endsWith('.js'))
      .reduce((sum, name) => sum + gzipped(name), 0);
    console.log(`gzipped: tev.wasm ${wasm} bytes, scripts ${scripts} bytes, together ${wasm + scripts} bytes`);
    assert.ok(wasm + scripts < kSizeTargetBytes);
  });

  test('time from choosing the largest dump to its listing', async () => {
    const dumps = kExamples.flatMap((e) => e.files).filter((f) => f.endsWith('.syx'));
    const largest = dumps.reduce((a, b) => (fs.statSync(path.join(root, b)).size >
                                            fs.statSync(path.join(root, a)).size ? b : a));
    const paths = stage([largest]);
    await setOptions('v');
    await page.evaluate(() => {
      const listing = document.getElementById('listing');
      window.tevTiming = {};
      document.getElementById('files').addEventListener('change', () => {
        window.tevTiming.chosen = performance.now();
      }, { capture: true, once: true });
      new MutationObserver((changes, observer) => {
        if (!listing.hasAttribute('data-status')) return;
        window.tevTiming.shown = performance.now();
        observer.disconnect();
      }).observe(listing, { attributes: true, attributeFilter: ['data-status'] });
    });
    const started = performance.now();
    await page.setInputFiles('#files', paths);
    const shown = await shownResult();
    const roundTrip = performance.now() - started;
    const timing = await page.evaluate(() => window.tevTiming);
    const inPage = timing.shown - timing.chosen;
    console.log(`${path.basename(largest)} -v: listing shown ${inPage.toFixed(1)} ms after the ` +
                `file was chosen (${roundTrip.toFixed(0)} ms including the test's round trip)`);
    assert.equal(shown.listing, runNative(paths, 'v').listing);
    assert.ok(inPage < kTimeTargetMs);
  });

  test('screenshot', async () => {
    await convertInPage(stage(['examples/f2_lead.syx', 'examples/f2_lead.aut', 'examples/f2_lead.txt',
                               'examples/f2_lead.rig', 'examples/f2_lead.use']), '');
    await page.screenshot({ path: screenshotPath });
    console.log(`screenshot: ${screenshotPath}`);
  });
});
