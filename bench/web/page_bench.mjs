// The page's speed in headless Chromium, served by scripts/serve.py as a static host with
// precompressed files serves it:
// - the first frame on the canvas after the page starts loading, for a new visitor on a
//   modest machine: the CPU slowed 4x, a 10 Mbit/s network with 40 ms latency;
// - how long the program takes to type a 150-row general table and run it on virtual time
//   (the wasm's own speed);
// - how much of a core the tab takes while the workbench waits: at the start-up box, in a
//   table's window with its cursor blinking, and with a stop pending behind a long row.
//   scripts/web.sh && node bench/web/page_bench.mjs   (puppeteer-core from tests/web)
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {createRequire} from 'node:module';

const root = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const require = createRequire(path.join(root, 'tests', 'web', 'package.json'));
const puppeteer = require('puppeteer-core');
const pageDir = path.resolve(process.env.DRONVIK_PAGE || path.join(root, 'build-web'));
const runs = 5;
const slowCpu = 4;
const slowNetwork = {offline: false, latency: 40, downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8};

// The page's files (packed ones too) and the script to play.
const served = fs.mkdtempSync(path.join(os.tmpdir(), 'dronvik-bench-'));
const pageFiles = fs.readdirSync(pageDir).filter(name => /\.(html|js|wasm|data)(\.gz)?$/.test(name));
for (const name of pageFiles)
  fs.symlinkSync(path.join(pageDir, name), path.join(served, name));
const rows = Array.from({length: 150}, () => ['Home', '"1"', ...Array(21).fill('Tab'), '"1"', 'Down']);
fs.writeFileSync(path.join(served, 'run.txt'),
                 ['shot start.png', 'Enter', 'F1', '"BENCH"', 'Enter', ...rows.flat(), 'Alt-F3', 'F8', 'wait 200000', ''].join('\n'));

function startServer() {
  const server = spawn('python3', [path.join(root, 'scripts', 'serve.py'), '--port', '0', served],
                       {stdio: ['ignore', 'pipe', 'ignore']});
  return new Promise((resolve, reject) => {
    let said = '';
    server.stdout.on('data', chunk => {
      said += chunk;
      const match = said.match(/serving (\S+)/);
      if (match) resolve({server, origin: match[1].replace(/\/$/, '')});
    });
    server.on('exit', () => reject(new Error('the page server did not start')));
  });
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const figures = values => `median ${median(values).toFixed(0)} ms, best ${Math.min(...values).toFixed(0)}, ` +
                          `worst ${Math.max(...values).toFixed(0)} of ${values.length}`;

const cpu = (os.cpus()[0] || {model: 'unknown CPU'}).model.trim();
const load = os.loadavg().map(value => value.toFixed(1)).join(' ');

const {server, origin} = await startServer();
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: process.getuid() === 0 ? ['--no-sandbox'] : [],
});
// A new visitor each time: a browser profile of its own, no cache.
async function freshPage(body) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    page.setDefaultTimeout(120000);
    const session = await page.createCDPSession();
    await session.send('Network.enable');
    await session.send('Network.setCacheDisabled', {cacheDisabled: true});
    return await body(page, session);
  } finally {
    await context.close();
  }
}

const firstFrame = page => page.waitForFunction(() => performance.getEntriesByName('dronvik first frame').length > 0)
  .then(() => page.evaluate(() => performance.getEntriesByName('dronvik first frame')[0].startTime));

try {
  console.log(`machine: ${cpu}, ${os.cpus().length} cores, load ${load}; ${await browser.version()}`);
  const packed = pageFiles.filter(name => name.endsWith('.gz'));
  const bytes = names => names.reduce((sum, name) => sum + fs.statSync(path.join(pageDir, name)).size, 0);
  console.log(`page: ${bytes(pageFiles.filter(name => !name.endsWith('.gz')))} bytes, ` +
              `${packed.length ? `${bytes(packed)} bytes gzipped` : 'no .gz files'}`);

  const slow = [], fast = [];
  for (let run = 0; run < runs; ++run) {
    slow.push(await freshPage(async (page, session) => {
      await session.send('Network.emulateNetworkConditions', slowNetwork);
      await session.send('Emulation.setCPUThrottlingRate', {rate: slowCpu});
      await page.goto(`${origin}/`);
      return firstFrame(page);
    }));
    fast.push(await freshPage(async page => {
      await page.goto(`${origin}/`);
      return firstFrame(page);
    }));
  }
  console.log(`first frame, CPU ${slowCpu}x slower, 10 Mbit/s, 40 ms: ${figures(slow)} (target <= 1500 ms)`);
  console.log(`first frame, no throttling: ${figures(fast)}`);

  const played = [];
  for (let run = 0; run < runs; ++run) {
    played.push(await freshPage(async page => {
      await page.goto(`${origin}/?scale=1&script=run.txt`);
      await page.waitForFunction(() => document.title.startsWith('dronvik: exit'));
      return page.evaluate(() => performance.now() - performance.getEntriesByName('dronvik first frame')[0].startTime);
    }));
  }
  console.log(`150 rows typed and run, from the first frame to the end: ${figures(played)}`);

  await freshPage(async (page, session) => {
    await page.goto(`${origin}/`);
    await firstFrame(page);
    await session.send('Performance.enable');
    // The tab's share of a core over ten seconds, after two to settle.
    const busy = async () => (await session.send('Performance.getMetrics')).metrics.find(m => m.name === 'TaskDuration').value;
    const share = async () => {
      await new Promise(resolve => setTimeout(resolve, 2000));
      const start = Date.now(), startBusy = await busy();
      await new Promise(resolve => setTimeout(resolve, 10000));
      return (await busy() - startBusy) / ((Date.now() - start) / 1000);
    };
    const report = (what, value) => console.log(`${what}: ${(value * 100).toFixed(2)} % of a core`);
    const keys = async (...names) => { for (const name of names) await page.keyboard.press(name); };
    // The start-up box waits for a key: the tab idles with the program in its event loop.
    report('idle tab, start-up box (target <= 2 %)', await share());
    // A table of one long row and the end row, run, and a key that asks it to stop.
    await keys('Enter', 'F1');
    await page.keyboard.type('stoj');
    await keys('Enter', 'Home');
    await page.keyboard.type('600');
    report('a table window, cursor blinking', await share());
    await keys('ArrowDown', 'Home', ...Array(27).fill('Tab'));
    await page.keyboard.type('KONEC');
    await keys('ArrowDown');
    await page.keyboard.down('Alt');
    await page.keyboard.press('F3');
    await page.keyboard.up('Alt');
    await keys('F8');
    await new Promise(resolve => setTimeout(resolve, 1000));
    await keys('Space');
    report('a stop pending behind a long row', await share());
  });
} finally {
  await browser.close();
  server.kill();
  fs.rmSync(served, {recursive: true, force: true});
}
