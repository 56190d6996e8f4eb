// The page in Chromium: scenario scripts played by the page must leave on its canvas,
// byte for byte, what the native headless host's `shot` writes for the same script; tables
// typed in the page survive a reload and download as the native program writes them;
// uploads are checked.
//   DRONVIK_PAGE=build-web DRONVIK_NATIVE=build/src/app/dronvik node --test tests/web/page_test.mjs
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import {decodePng} from './png.mjs';
import {startBrowser, stopBrowser, origin, work, pageDir, scenarioDir, runNative, inFreshContext, playInPage, sampleTable,
        openWorkbench, filesListed, dropFile, waitForMessage, typeScenario} from './harness.mjs';

before(startBrowser);
after(stopBrowser);

async function pageShot(page, name) {
  const shot = await page.evaluate(key => {
    const kept = Module.dronvikPage.shots[key];
    if (!kept) return null;
    let text = '';
    for (let at = 0; at < kept.rgb.length; at += 0x8000)
      text += String.fromCharCode.apply(null, kept.rgb.subarray(at, at + 0x8000));
    return {width: kept.width, height: kept.height, rgb: btoa(text)};
  }, name);
  return shot && {...shot, rgb: Buffer.from(shot.rgb, 'base64')};
}

function firstDifference(a, b) {
  for (let i = 0; i < Math.min(a.length, b.length); ++i) if (a[i] !== b[i]) return i;
  return a.length === b.length ? -1 : Math.min(a.length, b.length);
}

function assertSamePixels(actual, expected, what) {
  assert.ok(actual, `${what}: the page kept no such shot`);
  assert.deepEqual([actual.width, actual.height], [expected.width, expected.height], `${what}: size`);
  const at = firstDifference(actual.rgb, expected.rgb);
  const pixel = Math.floor(at / 3);
  assert.equal(at, -1, `${what}: pixel ${pixel % expected.width},${Math.floor(pixel / expected.width)} differs`);
}

const scenarios = {
  startup: 'the start-up box',
  table: 'a table typed and saved',
  refusal: 'the refusal of F8 before a table is open',
  general: 'a general run',
  traffic: 'a traffic-light run',
  measurement: 'a measurement run',
  panel: 'the card panel played with during a run',
};

for (const [scenario, what] of Object.entries(scenarios)) {
  test(`${what}: the canvas shows what the native shot shows`, async () => {
    const native = runNative(scenario);
    assert.equal(native.code, 0, native.stderr);
    assert.ok(native.shots.length > 0);
    await inFreshContext(async context => {
      const {page, code} = await playInPage(context, scenario);
      assert.equal(code, native.code);
      for (const name of native.shots)
        assertSamePixels(await pageShot(page, name), decodePng(fs.readFileSync(path.join(native.dir, name))), name);
      // What the page shows at the end is the last shot, at its own size at the top left.
      const last = decodePng(fs.readFileSync(path.join(native.dir, native.shots.at(-1))));
      const shown = decodePng(Buffer.from(await page.screenshot({clip: {x: 0, y: 0, width: last.width, height: last.height}})));
      assertSamePixels(shown, last, 'the canvas on the page');
      // And nothing else: the page around it is black.
      const whole = decodePng(Buffer.from(await page.screenshot()));
      for (let y = 0; y < whole.height; ++y) {
        for (let x = y < last.height ? last.width : 0; x < whole.width; ++x) {
          const at = (y * whole.width + x) * 3;
          assert.ok(!(whole.rgb[at] | whole.rgb[at + 1] | whole.rgb[at + 2]), `the page shows something at ${x},${y}`);
        }
      }
    });
  });
}


// One request as a browser sends it, the body as it came over the wire.
function rawGet(url, acceptEncoding) {
  return new Promise((resolve, reject) => {
    const headers = acceptEncoding === undefined ? {} : {'Accept-Encoding': acceptEncoding};
    http.get(url, {headers}, response => {
      const chunks = [];
      response.on('data', chunk => chunks.push(chunk));
      response.on('end', () => resolve({headers: response.headers, body: Buffer.concat(chunks)}));
    }).on('error', reject);
  });
}

test('the server listens on loopback and sends a file\'s gzipped copy only to a client that accepts gzip', async () => {
  assert.match(origin, /^http:\/\/127\.0\.0\.1:/);
  const wasm = fs.readFileSync(path.join(pageDir, 'dronvik.wasm'));
  const packed = fs.readFileSync(path.join(pageDir, 'dronvik.wasm.gz'));
  assert.deepEqual(zlib.gunzipSync(packed), wasm);
  const cases = [
    ['gzip, deflate, br', true],
    ['*', true],
    ['br;q=1.0, gzip;q=0.5', true],
    ['gzip;q=0', false],
    ['identity', false],
    [undefined, false],
  ];
  for (const [acceptEncoding, gzipped] of cases) {
    const {headers, body} = await rawGet(`${origin}/dronvik.wasm`, acceptEncoding);
    const what = `Accept-Encoding: ${acceptEncoding}`;
    assert.equal(headers['content-type'], 'application/wasm', what);
    assert.equal(headers['content-encoding'], gzipped ? 'gzip' : undefined, what);
    assert.equal(headers.vary, 'Accept-Encoding', what);
    assert.equal(Number(headers['content-length']), body.length, what);
    assert.deepEqual(body, gzipped ? packed : wasm, what);
  }
  // A file with no packed copy, or with one older than itself (an earlier build's), comes
  // as it is.
  const served = path.join(work, 'served');
  fs.writeFileSync(path.join(served, 'stale.txt.gz'), zlib.gzipSync('old'));
  fs.writeFileSync(path.join(served, 'stale.txt'), 'new');
  fs.utimesSync(path.join(served, 'stale.txt.gz'), new Date(2000, 0, 1), new Date(2000, 0, 1));
  for (const [file, bytes] of [['scenarios/startup.txt', fs.readFileSync(path.join(scenarioDir, 'startup.txt'))],
                               ['stale.txt', Buffer.from('new')]]) {
    const {headers, body} = await rawGet(`${origin}/${file}`, 'gzip');
    assert.equal(headers['content-encoding'], undefined, file);
    assert.deepEqual(body, bytes, file);
  }
});

test('a table typed in the page is kept across a reload and downloads as the native program wrote it', async () => {
  const native = runNative('table');
  await inFreshContext(async context => {
    const {page} = await openWorkbench(context);
    await typeScenario(page, 'table');
    await page.waitForFunction(() => [...document.querySelectorAll('#files option')].some(option => option.value === 'PROBA.DAT'));
    // Leaving after changes not downloaded asks once (a reminder to keep a copy): yes.
    page.once('dialog', dialog => dialog.accept());
    await page.reload();
    await page.waitForFunction(() => document.querySelectorAll('#files option').length > 1);
    assert.ok((await filesListed(page)).includes('PROBA.DAT'));
    const downloads = fs.mkdtempSync(path.join(work, 'downloads-'));
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads, browserContextId: context.id});
    await page.select('#files', 'PROBA.DAT');
    await page.click('#download');
    const file = path.join(downloads, 'PROBA.DAT');
    for (let tries = 0; tries < 200 && !fs.existsSync(file); ++tries) await new Promise(resolve => setTimeout(resolve, 50));
    assert.deepEqual(fs.readFileSync(file), fs.readFileSync(path.join(native.dir, 'C', 'DRONVIK', 'TABELA', 'PROBA.DAT')));
  });
});

test('an upload is stored only when it is a table of the chosen folder\'s kind', async () => {
  await inFreshContext(async context => {
    const {page, problems} = await openWorkbench(context);
    const refusals = [
      ['a traffic-light table', 'KRIZ.DAT', sampleTable('SEMAFOR')],
      ['no table at all', 'SLIKA.DAT', Buffer.from('\x89PNG not a table')],
      ['an empty file', 'PRAZNA.DAT', Buffer.alloc(0)],
      ['a name DOS could not give', 'PREDOLGO_IME.DAT', sampleTable('TABELA')],
    ];
    for (const [what, name, bytes] of refusals) {
      const before = await page.$eval('#message', element => element.textContent);
      await dropFile(page, name, bytes);
      const message = await waitForMessage(page, before);
      assert.match(message, /ni /, `${what}: ${message}`);
      assert.ok(!(await filesListed(page)).includes(name.toUpperCase()), `${what} was stored`);
    }
    // A table of the folder's kind, chosen with the button, is stored under its name in
    // capitals, the code page's letters too.
    const upload = path.join(work, 'šola.dat');
    fs.writeFileSync(upload, sampleTable('TABELA'));
    const before = await page.$eval('#message', element => element.textContent);
    await (await page.$('#file')).uploadFile(upload);
    assert.equal(await waitForMessage(page, before), 'ŠOLA.DAT je v mapi TABELA.');
    assert.ok((await filesListed(page)).includes('ŠOLA.DAT'));
    assert.deepEqual(problems, []);
  });
});

test('a full browser storage gives the program\'s disk error', async () => {
  await inFreshContext(async context => {
    const {page} = await openWorkbench(context);
    // The browser's word on the room left: none.
    await page.evaluateOnNewDocument(() => {
      navigator.storage.estimate = () => Promise.resolve({usage: 5000, quota: 5000});
    });
    await page.goto(`${origin}/?scale=1&script=scenarios/full.txt`);
    await page.waitForFunction(() => document.title.startsWith('dronvik: exit'));
    const screen = await page.evaluate(() => Module.dronvikPage.readText('full.txt'));
    assert.match(screen, /Napaka pri inicializaciji datoteke/);
    // An upload is refused as well, and leaves nothing behind.
    await page.goto(`${origin}/`);
    await page.waitForFunction(() => document.querySelectorAll('#files option').length > 1);
    const before = await page.$eval('#message', element => element.textContent);
    await dropFile(page, 'VELIKA.DAT', sampleTable('TABELA'));
    assert.match(await waitForMessage(page, before), /polna/);
    assert.ok(!(await filesListed(page)).includes('VELIKA.DAT'));
  });
});

test('the mouse and the keyboard reach the program: a click closes the start-up box, keys name and save a table', async () => {
  await inFreshContext(async context => {
    const {page, problems} = await openWorkbench(context);
    // The OK button of the start-up box, text cell 39,14 of the 640x400 screen.
    await page.waitForFunction(() => Module.dronvikPage.counts.presents > 0);
    const box = await page.evaluate(() => Module.dronvikPage.screenArea());
    await page.mouse.click(box.x + (39 * 8 + 4) * box.width / 640, box.y + (14 * 16 + 8) * box.height / 400);
    await page.keyboard.press('F1');
    await page.keyboard.type('kljuc');
    await page.keyboard.press('Enter');
    await page.keyboard.type('2.5');
    await page.keyboard.down('Alt');
    await page.keyboard.press('F3');
    await page.keyboard.up('Alt');
    await page.waitForFunction(() => [...document.querySelectorAll('#files option')].some(option => option.value === 'KLJUC.DAT'));
    assert.deepEqual(problems, []);
  });
});

test('a row error sounds its 220 Hz tone through WebAudio until the tone is over', async () => {
  await inFreshContext(async context => {
    const page = await context.newPage();
    page.setDefaultTimeout(60000);
    // Every oscillator the page starts and stops, as the speaker's log.
    await page.evaluateOnNewDocument(() => {
      window.toneLog = [];
      window.AudioContext = class extends window.AudioContext {
        createOscillator() {
          const oscillator = super.createOscillator();
          const start = oscillator.start.bind(oscillator), stop = oscillator.stop.bind(oscillator);
          oscillator.start = () => { window.toneLog.push(`${oscillator.type} ${oscillator.frequency.value} Hz`); start(); };
          oscillator.stop = () => { window.toneLog.push('silence'); stop(); };
          return oscillator;
        }
      };
    });
    await page.goto(`${origin}/`);
    await page.waitForFunction(() => document.querySelectorAll('#files option').length > 1);
    const keys = async (...names) => { for (const name of names) await page.keyboard.press(name); };
    const tabs = count => Array(count).fill('Tab');
    await keys('Enter', 'F1');
    await page.keyboard.type('ton');
    await keys('Enter', 'Home');
    await page.keyboard.type('1');
    await keys(...tabs(3));
    await page.keyboard.type('11');  // V3 takes one character: the row is wrong
    await keys('ArrowDown', 'Home', ...tabs(19));
    await page.keyboard.type('KONEC');
    await keys('ArrowDown');
    await page.keyboard.down('Alt');
    await page.keyboard.press('F3');
    await page.keyboard.up('Alt');
    await keys('F8');
    await page.waitForFunction(() => window.toneLog.includes('silence'));
    assert.deepEqual(await page.evaluate(() => window.toneLog), ['square 220 Hz', 'silence']);
  });
});
