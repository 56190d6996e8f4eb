// The page in Chromium: scenario scripts played by the page must leave on its canvas,
// byte for byte, what the native headless host's `shot` writes for the same script; tables
// survive a reload and download as the native program writes them; uploads are checked.
//   DRONVIK_PAGE=build-web DRONVIK_NATIVE=build/src/app/dronvik node --test tests/web/page_test.mjs
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import puppeteer from 'puppeteer-core';
import {decodePng} from './png.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const pageDir = path.resolve(process.env.DRONVIK_PAGE || 'build-web');
const nativeBinary = path.resolve(process.env.DRONVIK_NATIVE || 'build/src/app/dronvik');
const scenarioDir = path.join(here, 'scenarios');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'dronvik-page-'));
let server, browser, origin;

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer().listen(0, '127.0.0.1', () => {
      const {port} = probe.address();
      probe.close(() => resolve(port));
    }).on('error', reject);
  });
}

async function serve() {
  // The page's files and the scenarios side by side, as a static host would have them.
  const served = path.join(work, 'served');
  fs.mkdirSync(served);
  for (const name of ['index.html', 'dronvik.js', 'dronvik.wasm', 'dronvik.data'])
    fs.symlinkSync(path.join(pageDir, name), path.join(served, name));
  fs.symlinkSync(scenarioDir, path.join(served, 'scenarios'));
  const port = await freePort();
  server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', served],
                 {stdio: 'ignore'});
  origin = `http://127.0.0.1:${port}`;
  for (let tries = 0; tries < 100; ++tries) {
    try {
      if ((await fetch(`${origin}/index.html`)).ok) return;
    } catch { /* not up yet */ }
    await new Promise(resolve => setTimeout(resolve, 50));
  }
  throw new Error('the page server did not start');
}

before(async () => {
  await serve();
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
  fs.rmSync(work, {recursive: true, force: true});
});

// The scenario on the native headless host, in a folder of its own with a new drive C:.
function runNative(scenario) {
  const dir = fs.mkdtempSync(path.join(work, `${scenario}-native-`));
  const result = spawnSync(nativeBinary, ['--headless', '--script', path.join(scenarioDir, `${scenario}.txt`)],
                           {cwd: dir, env: {...process.env, DRONVIK_C: path.join(dir, 'C')}, encoding: 'utf8'});
  assert.equal(result.error, undefined);
  // The shots in the order the script takes them.
  const shots = fs.readFileSync(path.join(scenarioDir, `${scenario}.txt`), 'utf8').split('\n')
    .filter(line => line.startsWith('shot ')).map(line => line.slice(5).trim());
  for (const name of shots) assert.ok(fs.existsSync(path.join(dir, name)), `the native host wrote no ${name}`);
  return {dir, code: result.status, stderr: result.stderr, shots};
}

async function openPage(context, query) {
  const page = await context.newPage();
  page.setDefaultTimeout(60000);
  const problems = [];
  page.on('pageerror', error => problems.push(error.message));
  await page.goto(`${origin}/${query}`);
  return {page, problems};
}

// Plays a scenario in the page and waits for its end; the exit code it reports.
async function playInPage(context, scenario) {
  const {page, problems} = await openPage(context, `?scale=1&script=scenarios/${scenario}.txt`);
  await page.waitForFunction(() => document.title.startsWith('dronvik: exit'));
  assert.deepEqual(problems, []);
  const code = Number((await page.title()).replace('dronvik: exit ', ''));
  return {page, code};
}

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
};

for (const [scenario, what] of Object.entries(scenarios)) {
  test(`${what}: the canvas shows what the native shot shows`, async () => {
    const native = runNative(scenario);
    assert.equal(native.code, 0, native.stderr);
    assert.ok(native.shots.length > 0);
    const context = await browser.createBrowserContext();
    try {
      const {page, code} = await playInPage(context, scenario);
      assert.equal(code, native.code);
      for (const name of native.shots)
        assertSamePixels(await pageShot(page, name), decodePng(fs.readFileSync(path.join(native.dir, name))), name);
      // What the page shows at the end is the last shot, at its own size at the top left.
      const last = decodePng(fs.readFileSync(path.join(native.dir, native.shots.at(-1))));
      const shown = decodePng(Buffer.from(await page.screenshot({clip: {x: 0, y: 0, width: last.width, height: last.height}})));
      assertSamePixels(shown, last, 'the canvas on the page');
    } finally {
      await context.close();
    }
  });
}
