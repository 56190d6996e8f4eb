// What the page tests share: the page and the scenarios served on the loopback, one
// headless Chromium, the native program for comparison, and helpers that drive the page.
import assert from 'node:assert/strict';
import {spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import puppeteer from 'puppeteer-core';

export const here = path.dirname(fileURLToPath(import.meta.url));
export const pageDir = path.resolve(process.env.DRONVIK_PAGE || 'build-web');
export const nativeBinary = path.resolve(process.env.DRONVIK_NATIVE || 'build/src/app/dronvik');
export const scenarioDir = path.join(here, 'scenarios');
export const work = fs.mkdtempSync(path.join(os.tmpdir(), 'dronvik-page-'));
let server;
export let browser, origin;

async function serve() {
  // The page's files, packed ones too, and the scenarios side by side, as a static host
  // with precompressed files would have them.
  const served = path.join(work, 'served');
  fs.mkdirSync(served);
  for (const name of fs.readdirSync(pageDir).filter(name => /\.(html|js|wasm|data)(\.gz)?$/.test(name)))
    fs.symlinkSync(path.join(pageDir, name), path.join(served, name));
  fs.symlinkSync(scenarioDir, path.join(served, 'scenarios'));
  server = spawn('python3', [path.join(here, '..', '..', 'scripts', 'serve.py'), '--port', '0', served],
                 {stdio: ['ignore', 'pipe', 'ignore']});
  origin = await new Promise((resolve, reject) => {
    let said = '';
    server.stdout.on('data', chunk => {
      said += chunk;
      const match = said.match(/serving (http:\S+)\//);
      if (match) resolve(match[1]);
    });
    server.on('exit', () => reject(new Error('the page server did not start')));
  });
}

export async function startBrowser() {
  await serve();
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
  });
}

export async function stopBrowser() {
  if (browser) await browser.close();
  if (server) server.kill();
  fs.rmSync(work, {recursive: true, force: true});
}

// The scenario on the native headless host, in a folder of its own with a new drive C:.
export function runNative(scenario) {
  const dir = fs.mkdtempSync(path.join(work, `${scenario}-native-`));
  const result = spawnSync(nativeBinary, ['--headless', '--script', path.join(scenarioDir, `${scenario}.txt`)],
                           {cwd: dir, env: {...process.env, DRONVIK_C: path.join(dir, 'C')}, encoding: 'utf8'});
  assert.equal(result.error, undefined);
  // The shots in the order the script takes them.
  const shots = fs.readFileSync(path.join(scenarioDir, `${scenario}.txt`), 'utf8').split('\n')
    .map(line => line.match(/^(?:panel-)?shot (.+)$/)).filter(Boolean).map(match => match[1].trim());
  for (const name of shots) assert.ok(fs.existsSync(path.join(dir, name)), `the native host wrote no ${name}`);
  return {dir, code: result.status, stderr: result.stderr, shots};
}

// A browser profile of its own, as a new visitor has it; closed whatever happens.
export async function inFreshContext(body) {
  const context = await browser.createBrowserContext();
  try {
    return await body(context);
  } finally {
    await context.close();
  }
}

export async function openPage(context, query) {
  const page = await context.newPage();
  page.setDefaultTimeout(60000);
  const problems = [];
  page.on('pageerror', error => problems.push(error.message));
  await page.goto(`${origin}/${query}`);
  return {page, problems};
}

// Plays a scenario in the page and waits for its end; the exit code it reports.
export async function playInPage(context, scenario) {
  const {page, problems} = await openPage(context, `?scale=1&script=scenarios/${scenario}.txt`);
  await page.waitForFunction(() => document.title.startsWith('dronvik: exit'));
  assert.deepEqual(problems, []);
  const code = Number((await page.title()).replace('dronvik: exit ', ''));
  return {page, code};
}

// A sample table of a kind, as the native build made it.
export const sampleTable = kind => {
  const folder = path.join(path.dirname(nativeBinary), '..', '..', 'share', kind);
  return fs.readFileSync(path.join(folder, fs.readdirSync(folder).find(name => name.endsWith('.DAT'))));
};

// The page as a user has it, with the program started and its files listed.
export async function openWorkbench(context) {
  const {page, problems} = await openPage(context, '');
  await page.waitForFunction(() => document.querySelectorAll('#files option').length > 1);
  return {page, problems};
}

export async function filesListed(page) {
  return page.$$eval('#files option', options => options.slice(1).map(option => option.value));
}

// A file dropped on the page, as from a file manager.
export function dropFile(page, name, bytes) {
  return page.evaluate((fileName, base64) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([Uint8Array.from(atob(base64), c => c.charCodeAt(0))], fileName));
    document.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
  }, name, bytes.toString('base64'));
}

export async function waitForMessage(page, before) {
  await page.waitForFunction(text => document.getElementById('message').textContent !== text, {}, before);
  return page.$eval('#message', element => element.textContent);
}

// The script's names of keys as the browser names them.
const browserKeys = {Down: 'ArrowDown', Up: 'ArrowUp', Left: 'ArrowLeft', Right: 'ArrowRight', PgUp: 'PageUp',
                     PgDn: 'PageDown', Esc: 'Escape', Ins: 'Insert', Del: 'Delete'};
const modifierKeys = {Alt: 'Alt', Ctrl: 'Control', Shift: 'Shift'};

// Keys in the script's names (`Alt-F3`, `Down`) pressed on the page, one after the other.
export async function pressKeys(page, ...names) {
  for (const name of names) {
    const parts = name.split('-');
    const key = parts.pop();
    for (const modifier of parts) await page.keyboard.down(modifierKeys[modifier]);
    await page.keyboard.press(browserKeys[key] || key);
    for (const modifier of parts.reverse()) await page.keyboard.up(modifierKeys[modifier]);
  }
}

// A scenario's keys and texts typed into the live page, as a user would; its shots and
// screens are left out.
export async function typeScenario(page, scenario) {
  for (const line of fs.readFileSync(path.join(scenarioDir, `${scenario}.txt`), 'utf8').split('\n')) {
    const item = line.trim();
    if (!item || item.startsWith('#') || /^(shot|screen|panel-shot) /.test(item)) continue;
    if (item.startsWith('"')) await page.keyboard.type(JSON.parse(item));
    else await pressKeys(page, item);
  }
}
