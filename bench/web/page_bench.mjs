// The page's speed in headless Chromium: how soon the first frame is on the canvas after
// the page starts loading, and how much of a core the tab takes while the workbench waits.
//   scripts/web.sh && node bench/web/page_bench.mjs   (puppeteer-core from tests/web)
import {spawn} from 'node:child_process';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {createRequire} from 'node:module';

const root = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const require = createRequire(path.join(root, 'tests', 'web', 'package.json'));
const puppeteer = require('puppeteer-core');
const port = 8931;
const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory',
                                 path.join(root, 'build-web')], {stdio: 'ignore'});
await new Promise(resolve => setTimeout(resolve, 500));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: process.getuid() === 0 ? ['--no-sandbox'] : [],
});
try {
  const firstFrames = [];
  for (let run = 0; run < 5; ++run) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(`http://127.0.0.1:${port}/`);
    await page.waitForFunction(() => performance.getEntriesByName('dronvik first frame').length > 0);
    firstFrames.push(await page.evaluate(() => performance.getEntriesByName('dronvik first frame')[0].startTime));
    if (run < 4) await context.close();
    else {
      // The start-up box waits for a key: the tab idles with the program in its event loop.
      const session = await page.createCDPSession();
      await session.send('Performance.enable');
      const busy = async () => (await session.send('Performance.getMetrics')).metrics.find(m => m.name === 'TaskDuration').value;
      await new Promise(resolve => setTimeout(resolve, 2000));
      const before = busy(), start = Date.now();
      const startBusy = await before;
      await new Promise(resolve => setTimeout(resolve, 10000));
      const share = (await busy() - startBusy) / ((Date.now() - start) / 1000);
      console.log(`idle tab: ${(share * 100).toFixed(2)} % of a core (target <= 2 %)`);
    }
  }
  firstFrames.sort((a, b) => a - b);
  console.log(`first frame after the page starts loading: median ${firstFrames[2].toFixed(0)} ms, ` +
              `worst ${firstFrames[4].toFixed(0)} ms of 5 (target <= 1500 ms)`);
} finally {
  await browser.close();
  server.kill();
}
