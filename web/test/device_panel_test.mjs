// The device panel: its capture and pacing (midi_transfer.js) alone, then the
// built page in Debian's chromium with a simulated Web MIDI access object
// (one input port the test plays bytes into, one output port that records
// each message sent with its timestamp), held to the native tev: what the
// page shows of a receive is what tev prints for the bytes received, and
// what it sends is what tev --set writes.  Last, pages without Web MIDI and
// with access refused.
//
// Environment: TEV_SITE (the built site, default build-web/site), TEV_BINARY
// (the native tev, default build/tev), TEV_CHROMIUM (default /usr/bin/chromium).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { chromium } from 'playwright-core';
import { DumpCapture, cableMs, findProgramDumps, kMaxBankBytes, msLeft } from '../midi_transfer.js';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.resolve(process.env.TEV_SITE ?? path.join(root, 'build-web/site'));
const tev = path.resolve(process.env.TEV_BINARY ?? path.join(root, 'build/tev'));
const chromiumPath = process.env.TEV_CHROMIUM ?? '/usr/bin/chromium';
const kTimeZone = 'America/New_York';

const readSource = (file) => fs.readFileSync(path.join(root, file));
const f2 = readSource('examples/f2_lead.syx');
const f33 = readSource('examples/f33_dual.syx');
const u5 = readSource('examples/u5_chorus_echo.syx');
// Messages a device or a keyboard sends besides dumps: active sensing and
// timing clock (realtime), a control change, a note, an identity reply.
const kActiveSensing = [0xfe];
const kClock = [0xf8];
const kControlChange = [0xb0, 0x07, 0x64];
const kNoteOn = [0x90, 0x3c, 0x40];
const kIdentityReply = [0xf0, 0x7e, 0x00, 0x06, 0x02, 0x00, 0x00, 0x11, 0x00, 0x01, 0xf7];

// Feeds `events` to a fresh capture and finishes it.
function capture(events) {
  const dumps = new DumpCapture();
  for (const event of events) dumps.take(Uint8Array.from(event));
  dumps.finish();
  return dumps;
}

describe('capture and pacing', () => {
  const cut = (dump, length) => [...dump.subarray(0, length)];
  const cases = [
    { name: 'a dump between and among realtime bytes',
      events: [kActiveSensing, [...f2.subarray(0, 100), 0xfe, 0xf8, ...f2.subarray(100)], kActiveSensing],
      kept: [f2], cutShort: 0 },
    { name: 'a dump in pieces, realtime bytes between them',
      events: [cut(f2, 3), kClock, [...f2.subarray(3, 6)], kActiveSensing, [...f2.subarray(6)]],
      kept: [f2], cutShort: 0 },
    { name: 'three dumps among other messages',
      events: [kIdentityReply, [...f2], kControlChange, [...f33], kNoteOn, kIdentityReply, [...u5]],
      kept: [f2, f33, u5], cutShort: 0 },
    { name: 'a dump without its 0xF7 at the end', events: [[...f2.subarray(0, -1)]], kept: [], cutShort: 1 },
    { name: 'a dump cut short by the next one', events: [cut(f33, 50), [...f2]], kept: [f2], cutShort: 1 },
    { name: 'a dump cut short by a control change',
      events: [cut(f33, 50), kControlChange, [...f33.subarray(50)], [...u5]], kept: [u5], cutShort: 1 },
    { name: 'a short message cut short is no dump', events: [[0xf0, 0x00, 0x00], [...u5]], kept: [u5], cutShort: 0 },
    { name: 'data bytes outside a message', events: [[0x41, 0x42, 0xf7, 0x10], [...u5], [0x00]], kept: [u5],
      cutShort: 0 },
  ];
  for (const { name, events, kept, cutShort } of cases) {
    test(name, () => {
      const dumps = capture(events);
      assert.deepEqual(Buffer.from(dumps.bytes), Buffer.concat(kept));
      assert.deepEqual([dumps.count, dumps.cutShort, dumps.isFull], [kept.length, cutShort, false]);
    });
  }

  test('a stream past the bank limit keeps the dumps that fit and holds no more than the limit', () => {
    const dumps = new DumpCapture();
    const sent = Math.ceil((kMaxBankBytes + 10 * f2.length) / f2.length);
    let taken = 0;
    for (; taken < sent && !dumps.isFull; ++taken) dumps.take(f2);
    const fitting = Math.floor(kMaxBankBytes / f2.length);
    assert.equal(taken, fitting + 1);
    assert.equal(dumps.count, fitting);
    assert.equal(dumps.bytes.length, fitting * f2.length);
    assert.ok(dumps.heldBytes <= kMaxBankBytes);
    dumps.take(f2);
    assert.equal(dumps.count, fitting);
  });

  test('a flood of other messages costs no memory', () => {
    const dumps = new DumpCapture();
    const longOther = Uint8Array.from([0xf0, 0x43, 0x10, 0x4c, 0x00, 0x00, 0x00, ...new Array(60000).fill(1), 0xf7]);
    for (let i = 0; i < 1000; ++i) {
      assert.equal(dumps.take(longOther), false, 'other messages keep no receive going');
      dumps.take(Uint8Array.from([...kControlChange, ...kNoteOn, ...kActiveSensing]));
    }
    assert.equal(dumps.take(u5), true);
    dumps.finish();
    assert.deepEqual(Buffer.from(dumps.bytes), u5);
    assert.equal(dumps.heldBytes, 1 << 16);
  });

  test('the program dumps of files, as the converter cuts them', () => {
    const leading = Buffer.from([0xf0, 0, 0, 0x11, 0, 0x10, 0, 0, 0, 0xf7]);
    const bank = Buffer.concat([leading, f2, Buffer.from(kIdentityReply), f33, u5.subarray(0, 40), u5]);
    const found = findProgramDumps(bank);
    assert.deepEqual(found.map((d) => [Buffer.from(d.bytes), d.isTruncated]),
                     [[f2, false], [f33, false], [u5.subarray(0, 40), true], [u5, false]]);
    const hex = Buffer.from([...f2].map((b) => b.toString(16).padStart(2, '0')).join(' ').replace(/(.{48}) /g, '$1\r\n'));
    assert.deepEqual(findProgramDumps(hex).map((d) => Buffer.from(d.bytes)), [f2]);
    for (const other of ['F0 41 4', 'F0 41 42 zz', '', 'hello']) assert.deepEqual(findProgramDumps(Buffer.from(other)), []);
  });

  test('pacing: a message\'s time on the cable at 3,125 bytes a second, and 100 ms after it', () => {
    assert.equal(cableMs(3125), 1100);
    assert.equal(cableMs(0), 100);
    assert.equal(msLeft([3125, 625, 3125], 1), 200 + 100 + 1000);
    assert.equal(msLeft([3125], 0), 1000);
    assert.equal(msLeft([3125], 1), 0);
  });
});

// ---------------------------------------------------------------------------
// The page

// Runs in the page before its scripts: `kind` "ports" installs a simulated
// MIDI access with one input and one output port (window.simulatedMidi),
// "absent" takes Web MIDI away, "refused" refuses access.
function installMidi(kind) {
  if (kind === 'absent') {
    delete Navigator.prototype.requestMIDIAccess;
    return;
  }
  if (kind === 'refused') {
    navigator.requestMIDIAccess = () => Promise.reject(new DOMException('Permission denied by the owner', 'NotAllowedError'));
    return;
  }
  const access = { inputs: new Map(), outputs: new Map(), onstatechange: null };
  const input = { id: 'qmx-in', name: 'QMX-7400 MIDI Out', type: 'input', state: 'connected', onmidimessage: null };
  const sends = [];
  const output = {
    id: 'qmx-out', name: 'QMX-7400 MIDI In', type: 'output', state: 'connected',
    // After this many messages the port goes away (a cable pulled).
    sendsBeforeUnplug: Infinity,
    send(data, timestamp) {
      if (this.state !== 'connected') throw new DOMException('The port is disconnected.', 'InvalidStateError');
      sends.push({ data: Array.from(data), timestamp, calledAt: performance.now() });
      if (sends.length >= this.sendsBeforeUnplug) setTimeout(() => window.simulatedMidi.plug(this, false), 0);
    },
  };
  access.inputs.set(input.id, input);
  access.outputs.set(output.id, output);
  window.simulatedMidi = {
    input, output, sends, requests: [],
    fire: (bytes) => input.onmidimessage?.({ data: Uint8Array.from(bytes), timeStamp: performance.now() }),
    plug(port, isConnected) {
      port.state = isConnected ? 'connected' : 'disconnected';
      access.onstatechange?.({ port });
    },
  };
  navigator.requestMIDIAccess = (options) => {
    window.simulatedMidi.requests.push(options);
    return Promise.resolve(access);
  };
}

const kContentTypes = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
                        '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm' };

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

const stagedDirs = [];
// The native tev over `bytes` saved as `name` with the date `time` (ms).
// `more` are further files ([name, bytes]) named after it.
function runNative(name, bytes, time, args = [], more = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tev-device-'));
  stagedDirs.push(dir);
  for (const [fileName, content] of [[name, bytes], ...more]) {
    fs.writeFileSync(path.join(dir, fileName), content);
    fs.utimesSync(path.join(dir, fileName), new Date(time), new Date(time));
  }
  const run = spawnSync(tev, [...args, name, ...more.map(([fileName]) => fileName)],
                        { argv0: 'tev', cwd: dir, env: { ...process.env, TZ: kTimeZone } });
  assert.equal(run.error, undefined);
  return { status: String(run.status), text: run.stdout.toString('utf8'), bytes: run.stdout };
}

let server, browser, pageUrl;
const pageProblems = [];

before(async () => {
  server = await serve(site);
  pageUrl = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
});

after(async () => {
  assert.deepEqual(pageProblems, []);
  await browser?.close();
  server?.close();
  for (const dir of stagedDirs) fs.rmSync(dir, { recursive: true, force: true });
});

// A fresh page with Web MIDI as `kind` says, the converter ready and the
// device panel opened.
async function openPage(kind) {
  const context = await browser.newContext({ timezoneId: kTimeZone, acceptDownloads: true });
  const page = await context.newPage();
  page.on('pageerror', (error) => pageProblems.push(error.message));
  // A receive over kept changes or another received dump asks first: yes.
  page.on('dialog', (dialog) => dialog.accept());
  page.on('console', (message) => {
    if (['error', 'warning'].includes(message.type())) pageProblems.push(message.text());
  });
  await page.addInitScript(installMidi, kind);
  await page.goto(pageUrl);
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Choose'));
  await page.click('#device-summary');
  await page.waitForSelector('#device-note', { state: 'hidden' });
  return page;
}

const deviceStatus = (page) => page.textContent('#device-status');

// Clicks Receive, plays `events` (arrays of bytes) into the input port and
// waits until the receive has ended (at most `timeout` ms).
async function receive(page, events, timeout = 10000) {
  await page.click('#device-receive');
  await page.waitForFunction(() => /^Waiting for a program dump/.test(document.getElementById('device-status').textContent));
  await page.evaluate((all) => all.forEach((bytes) => window.simulatedMidi.fire(bytes)), events);
  await page.waitForSelector('#device-stop', { state: 'hidden', timeout });
  return deviceStatus(page);
}

// The listing once its conversion has finished, and the received file.
async function shownReceived(page) {
  await page.waitForSelector('#listing[data-status]', { state: 'attached', timeout: 60000 });
  return page.evaluate(() => ({
    listing: document.getElementById('listing').textContent,
    status: document.getElementById('listing').dataset.status,
    statusLine: document.getElementById('status').textContent,
    fileList: document.getElementById('file-list').textContent,
    lastModified: document.getElementById('files').files[0]?.lastModified,
  }));
}

// Clicks Send and waits for its end; returns the messages the output port
// took and the panel's status.
async function send(page, timeout = 10000) {
  const before = await page.evaluate(() => window.simulatedMidi.sends.length);
  await page.click('#device-send');
  await page.waitForSelector('#device-stop', { state: 'hidden', timeout });
  const sends = await page.evaluate((from) => window.simulatedMidi.sends.slice(from), before);
  return { sends, messages: sends.map((s) => Buffer.from(s.data)), status: await deviceStatus(page) };
}

async function download(page, selector) {
  const [file] = await Promise.all([page.waitForEvent('download'), page.click(selector)]);
  return fs.readFileSync(await file.path());
}

// Each message left no sooner than the one before it had taken the cable
// and the pause after it, and no later than needed; none was handed to the
// browser long before its time.
function assertPaced(sends) {
  for (let i = 1; i < sends.length; ++i) {
    const previousLeft = Math.max(sends[i - 1].timestamp, sends[i - 1].calledAt);
    const gap = sends[i].timestamp - previousLeft;
    assert.ok(Math.abs(gap - cableMs(sends[i - 1].data.length)) < 1, `gap ${gap} ms after message ${i}`);
    assert.ok(sends[i].calledAt > sends[i].timestamp - 50, `message ${i + 1} was queued early`);
  }
}

describe('the page with a MIDI port', () => {
  let page;
  before(async () => {
    page = await openPage('ports');
  });
  after(() => page?.context().close());

  test('the panel asks for System Exclusive access and offers the ports', async () => {
    assert.deepEqual(await page.evaluate(() => window.simulatedMidi.requests), [{ sysex: true }]);
    assert.equal(await page.textContent('#device-input'), 'QMX-7400 MIDI Out');
    assert.equal(await page.textContent('#device-output'), 'QMX-7400 MIDI In');
    assert.equal(await page.isVisible('#device-whole-bank'), false);
  });

  test('receive a program among other messages, list it, edit it, send it back byte for byte', async () => {
    const status = await receive(page, [kActiveSensing, kControlChange, [...f2.subarray(0, 120)], kActiveSensing,
                                        [...f2.subarray(120)], kActiveSensing, kIdentityReply]);
    assert.equal(status, `Received 1 program dump (${f2.length} bytes) from QMX-7400 MIDI Out, shown as received.syx.`);
    const shown = await shownReceived(page);
    assert.equal(shown.fileList, 'received.syx (program dump)');
    const native = runNative('received.syx', f2, shown.lastModified);
    assert.equal(shown.listing, native.text);
    assert.equal(shown.status, native.status);
    assert.deepEqual(await download(page, '#download-json'),
                     runNative('received.syx', f2, shown.lastModified, ['--json']).bytes);
    // The received dump is saved as it came.
    assert.equal(await page.textContent('#download-dump'), 'Save received.syx');
    assert.deepEqual(await download(page, '#download-dump'), f2);

    // Unedited, the program goes back as it came.
    assert.deepEqual((await send(page)).messages, [f2]);

    await page.click('#listing .value[data-target="Dly2 Delay"]');
    await page.fill('#choice-entry', '0.500');
    await page.click('#choice-set');
    await page.waitForSelector('#edits', { state: 'visible' });
    await shownReceived(page);
    const edited = runNative('received.syx', f2, shown.lastModified, ['--set', 'Dly2 Delay=0.500']).bytes;
    assert.deepEqual(await download(page, '#download-edited'), edited);
    const sent = await send(page);
    assert.deepEqual(sent.messages, [edited]);
    assert.equal(sent.status, `Sent 1 program dump (${edited.length} bytes) to QMX-7400 MIDI In.`);
  });

  test('several dumps become a bank; the program shown, then the whole bank go back paced', async () => {
    const status = await receive(page, [[...f2], kIdentityReply, kClock, [...f33], kNoteOn, [...u5], kActiveSensing]);
    assert.match(status, /^Received 3 program dumps \(722 bytes\) from QMX-7400 MIDI Out, shown as received-bank\.syx\.$/);
    const bank = Buffer.concat([f2, f33, u5]);
    const shown = await shownReceived(page);
    assert.equal(shown.fileList, 'received-bank.syx (program dump)');
    assert.match(shown.statusLine, /program 1 of 3/);
    const contents = await page.$$eval('#bank-program [role="option"]', (all) => all.map((o) => o.textContent));
    const nativeList = runNative('received-bank.syx', bank, shown.lastModified, ['--list']).text.split('\n');
    assert.deepEqual(contents, nativeList.slice(1, 4));

    // A change kept for the first program...
    await page.click('#listing .value[data-target="Dly2 Delay"]');
    await page.fill('#choice-entry', '0.300');
    await page.click('#choice-set');
    await page.waitForSelector('#edits', { state: 'visible' });
    const editedFirst = await download(page, '#download-edited');

    await page.click('#bank-program-1');
    await page.waitForFunction(() => /program 2 of 3/.test(document.getElementById('status').textContent));
    assert.deepEqual((await send(page)).messages, [f33]);

    // ...goes with the whole bank, as does a change to the program shown.
    await page.click('#listing .value[data-target="Dly2A Delay"]');
    await page.fill('#choice-entry', '0.200');
    await page.click('#choice-set');
    await page.waitForSelector('#edits', { state: 'visible' });
    const edited = await download(page, '#download-edited');
    assert.notDeepEqual(edited, f33);
    await page.check('#device-whole-bank');
    // What the panel says while it sends, and its progress bar then.
    await page.evaluate(() => {
      window.sayings = [];
      const status = document.getElementById('device-status');
      new MutationObserver(() => window.sayings.push([status.textContent, document.getElementById('device-progress').value]))
        .observe(status, { childList: true, characterData: true, subtree: true });
    });
    await page.click('#device-send');
    await page.waitForSelector('#device-stop', { state: 'hidden' });
    const sayings = await page.evaluate(() => window.sayings);
    assert.ok(sayings.some(([text, value]) =>
      /^Sending to QMX-7400 MIDI In: 1 of 3 program dumps sent, 1 s left…$/.test(text) && value === 1), sayings.join('\n'));
    const sends = (await page.evaluate(() => window.simulatedMidi.sends)).slice(-3);
    assert.deepEqual(sends.map((s) => Buffer.from(s.data)), [editedFirst, edited, u5]);
    assertPaced(sends);
    assert.match(await deviceStatus(page), /^Sent 3 program dumps \(\d+ bytes\) to QMX-7400 MIDI In\.$/);
    await page.uncheck('#device-whole-bank');

    // The whole edited bank saved: what `tev --set --program` writes, one
    // program after the other.
    const firstDone = runNative('received-bank.syx', bank, shown.lastModified,
                                ['--set', 'Dly2 Delay=0.300', '--program', '1']).bytes;
    const bothDone = runNative('received-bank.syx', firstDone, shown.lastModified,
                               ['--set', 'Dly2A Delay=0.200', '--program', '2']).bytes;
    assert.equal(await page.textContent('#download-edited-bank'), 'Save the edited bank (received-bank-edited.syx)');
    assert.deepEqual(await download(page, '#download-edited-bank'), bothDone);
  });

  test('a dump cut short is reported and not loaded', async () => {
    const before = await shownReceived(page);
    // Then silence...
    assert.equal(await receive(page, [[...f33.subarray(0, -1)], kActiveSensing]),
                 '1 program dump came cut short (no 0xF7 at the end) and is left out. ' +
                 'No complete program dump came from QMX-7400 MIDI Out.');
    // ...or Stop.
    await page.click('#device-receive');
    await page.evaluate((bytes) => window.simulatedMidi.fire(bytes), [...f33.subarray(0, 100)]);
    await page.click('#device-stop');
    assert.match(await deviceStatus(page), /^1 program dump came cut short/);
    assert.equal((await shownReceived(page)).lastModified, before.lastModified, 'nothing new was loaded');

    // A complete one after one cut short is loaded, and the other reported.
    assert.equal(await receive(page, [[...f33.subarray(0, 100)], [...u5]]),
                 `Received 1 program dump (${u5.length} bytes) from QMX-7400 MIDI Out, shown as received.syx. ` +
                 '1 program dump came cut short (no 0xF7 at the end) and is left out.');
  });

  test('a program on a user algorithm received alone is listed once its link table is added', async () => {
    await receive(page, [[...u5]]);
    const alone = await shownReceived(page);
    assert.match(await page.textContent('#hints'), /add the U5 link table/);
    await page.setInputFiles('#files', { name: 'u5_chorus_echo.lnk', mimeType: 'application/octet-stream',
                                         buffer: readSource('examples/u5_chorus_echo.lnk') });
    await page.waitForFunction(() => document.getElementById('file-list').textContent.includes('.lnk'));
    const shown = await shownReceived(page);
    assert.equal(shown.fileList, 'received.syx (program dump)u5_chorus_echo.lnk (link table)');
    assert.equal(shown.listing, runNative('received.syx', u5, alone.lastModified, [],
                                          [['u5_chorus_echo.lnk', readSource('examples/u5_chorus_echo.lnk')]]).text);
    assert.equal(shown.status, '0');
    assert.deepEqual(await download(page, '#download-dump'), u5);
  });

  test('an input port that goes away mid-dump', async () => {
    await page.click('#device-receive');
    await page.evaluate((bytes) => {
      window.simulatedMidi.fire(bytes);
      window.simulatedMidi.plug(window.simulatedMidi.input, false);
    }, [...f2.subarray(0, 100)]);
    await page.waitForSelector('#device-stop', { state: 'hidden' });
    assert.match(await deviceStatus(page), /^QMX-7400 MIDI Out went away while receiving\. 1 program dump came cut short/);
    assert.equal(await page.textContent('#device-input'), 'none connected');
    assert.equal(await page.isDisabled('#device-receive'), true);
    await page.evaluate(() => window.simulatedMidi.plug(window.simulatedMidi.input, true));
    assert.equal(await page.isEnabled('#device-receive'), true);
  });

  test('an output port that goes away mid-bank', async () => {
    await receive(page, [[...f2], [...f33], [...u5]]);
    await shownReceived(page);
    await page.check('#device-whole-bank');
    await page.evaluate(() => { window.simulatedMidi.output.sendsBeforeUnplug = window.simulatedMidi.sends.length + 1; });
    const sent = await send(page);
    assert.deepEqual(sent.messages, [f2]);
    assert.equal(sent.status, 'QMX-7400 MIDI In went away after 1 of 3 program dumps were sent.');
    await page.evaluate(() => {
      window.simulatedMidi.output.sendsBeforeUnplug = Infinity;
      window.simulatedMidi.plug(window.simulatedMidi.output, true);
    });
    await page.uncheck('#device-whole-bank');
  });

  test('a flood of other messages around a dump: the dump is loaded, the receive ends', async () => {
    await page.click('#device-receive');
    // Other messages keep coming, 100 every 10 ms, before the dump and for
    // long after it: they neither fill the memory nor keep the receive going.
    const started = performance.now();
    await page.evaluate(({ dump, others }) => {
      const flood = () => { for (let i = 0; i < 100; ++i) window.simulatedMidi.fire(others[i % others.length]); };
      for (let i = 0; i < 200; ++i) flood();
      window.simulatedMidi.fire(dump);
      window.flood = setInterval(flood, 10);
    }, { dump: [...u5], others: [kControlChange, kNoteOn, kIdentityReply, kActiveSensing, kClock] });
    await page.waitForSelector('#device-stop', { state: 'hidden', timeout: 10000 });
    await page.evaluate(() => clearInterval(window.flood));
    assert.ok(performance.now() - started < 5000);
    assert.equal(await deviceStatus(page),
                 `Received 1 program dump (${u5.length} bytes) from QMX-7400 MIDI Out, shown as received.syx.`);
    const shown = await shownReceived(page);
    assert.equal(shown.listing, runNative('received.syx', u5, shown.lastModified).text);
  });

  test('a stream past 16 MiB stops at the bank limit', async () => {
    const started = performance.now();
    await page.click('#device-receive');
    // 70,000 dumps, 18.6 MB, and active sensing between them.
    await page.evaluate((dump) => {
      const bytes = Uint8Array.from(dump);
      for (let count = 0; count < 70000; ++count) {
        window.simulatedMidi.fire(bytes);
        window.simulatedMidi.fire([0xfe]);
      }
    }, [...f2]);
    await page.waitForSelector('#device-stop', { state: 'hidden' });
    const fitting = Math.floor(kMaxBankBytes / f2.length);
    assert.equal(await deviceStatus(page),
                 `Received ${fitting.toLocaleString('en')} program dumps (${(fitting * f2.length).toLocaleString('en')} ` +
                 'bytes) from QMX-7400 MIDI Out, shown as received-bank.syx. Receiving stopped at the 16 MiB a bank ' +
                 'may hold: later dumps were not kept.');
    const shown = await shownReceived(page);
    assert.equal(shown.statusLine, `received-bank.syx, program 1 of ${fitting}: listed.`);
    console.log(`${fitting} dumps received to the limit, their bank shown, in ` +
                `${((performance.now() - started) / 1000).toFixed(1)} s`);
  });
});

describe('pages without the device', () => {
  for (const { kind, note } of [
    { kind: 'absent', note: /^This browser offers no Web MIDI, .* needs a Chromium-based browser/ },
    { kind: 'refused', note: /^The browser refused this page access to MIDI devices \(Permission denied by the owner\)/ },
  ]) {
    test(`Web MIDI ${kind}: the panel says why, and the rest of the page works`, async () => {
      const page = await openPage(kind);
      try {
        assert.match((await page.textContent(`#device-${kind === 'absent' ? 'no-midi' : 'refused'}`))
          .replace(/\s+/g, ' '), note);
        assert.equal(await page.isVisible('#device-receive'), false);
        await page.setInputFiles('#files', { name: 'f2_lead.syx', mimeType: 'application/octet-stream', buffer: f2 });
        const shown = await shownReceived(page);
        assert.equal(shown.listing, runNative('f2_lead.syx', f2, shown.lastModified).text);
      } finally {
        await page.context().close();
      }
    });
  }
});
