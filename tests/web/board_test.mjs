// The page drives the real firmware in dronvik-boardsim: the test puts a stand-in for
// navigator.serial into the page (a SerialPort's open, readable and writable streams,
// getInfo, forget and its disconnect event) and carries its bytes to and from the
// simulated board's pseudo-terminal. A sample table run from the page makes the port
// accesses the native program makes on the same board; a board unplugged mid-run ends the
// run safely, and one plugged in again is the card of the next run without a reload.
//   DRONVIK_PAGE=build-web DRONVIK_NATIVE=build/src/app/dronvik node --test tests/web/board_test.mjs
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import readline from 'node:readline';
import tty from 'node:tty';
import {startBrowser, stopBrowser, browser, origin, work, nativeBinary} from './harness.mjs';

const nativeBuild = path.resolve(path.dirname(nativeBinary), '..', '..');
const boardsim = path.join(nativeBuild, 'tools', 'boardsim', 'dronvik-boardsim');
const firmware = path.join(nativeBuild, 'firmware', 'dronvik-board.elf');
const boards = [];

before(startBrowser);

after(async () => {
  for (const board of boards) board.kill();
  await stopBrowser();
});

// The firmware in simulation; its pseudo-terminal's path is its first line.
async function startBoard() {
  const child = spawn(boardsim, [firmware], {stdio: ['ignore', 'pipe', 'inherit']});
  boards.push(child);
  const [pty] = await new Promise((resolve, reject) => {
    const lines = readline.createInterface({input: child.stdout});
    lines.once('line', line => resolve([line.trim()]));
    child.once('exit', code => reject(new Error(`dronvik-boardsim ended (${code})`)));
  });
  return {pty, kill: () => child.kill('SIGKILL')};
}

// A pseudo-terminal's bytes as they come, raw.
function openLine(pty) {
  const fd = fs.openSync(pty, fs.constants.O_RDWR | fs.constants.O_NOCTTY);
  const input = new tty.ReadStream(fd);
  input.setRawMode(true);
  return {input, write: bytes => fs.writeSync(fd, bytes), close: () => input.destroy()};
}

// The stand-in, run in the page before its scripts: ports the user "picks" come from
// requestPort; `granted` ports are the ones an earlier visit picked.
function standInSerial(granted) {
  class StandInPort extends EventTarget {
    getInfo() { return {usbVendorId: 0x2341, usbProductId: 0x0042}; }
    async open(options) {
      if (this.readable) throw new DOMException('The port is already open.', 'InvalidStateError');
      window.serialLog.push(`open ${options.baudRate}`);
      this.readable = new ReadableStream({start: controller => { this.incoming = controller; }});
      this.writable = new WritableStream({
        write: chunk => {
          if (this.unplugged) throw new DOMException('The device has been lost.', 'NetworkError');
          return window.boardWrite(btoa(String.fromCharCode(...chunk)));
        },
      });
    }
    async close() {
      window.serialLog.push('close');
      this.readable = this.writable = null;
    }
    async forget() { window.serialLog.push('forget'); }
    deliver(base64) {
      if (this.readable && !this.unplugged) this.incoming.enqueue(Uint8Array.from(atob(base64), c => c.charCodeAt(0)));
    }
    // The cable pulled: the streams fail and the port says it went.
    unplug() {
      this.unplugged = true;
      this.incoming.error(new DOMException('The device has been lost.', 'NetworkError'));
      this.dispatchEvent(new Event('disconnect'));
    }
  }
  window.serialLog = [];
  const serial = new EventTarget();
  let ports = granted ? [new StandInPort()] : [];
  window.currentPort = ports[0];
  serial.getPorts = async () => ports.slice();
  serial.requestPort = async () => {
    window.serialLog.push('requestPort');
    window.currentPort = new StandInPort();
    ports = [window.currentPort];
    return window.currentPort;
  };
  Object.defineProperty(Navigator.prototype, 'serial', {get: () => serial, configurable: true});
  window.boardDeliver = base64 => window.currentPort && window.currentPort.deliver(base64);
}

// The page with the stand-in, its bytes bridged to whichever board `line()` gives.
async function openPage(context, query, {granted, line}) {
  const page = await context.newPage();
  page.setDefaultTimeout(60000);
  const problems = [];
  page.on('pageerror', error => problems.push(error.message));
  await page.exposeFunction('boardWrite', base64 => { line().write(Buffer.from(base64, 'base64')); });
  await page.evaluateOnNewDocument(standInSerial, granted);
  await page.goto(`${origin}/${query}`);
  return {page, problems};
}

function bridge(page, line) {
  line.input.on('data', chunk => {
    page.evaluate(base64 => window.boardDeliver(base64), chunk.toString('base64')).catch(() => {});
  });
}

// A script beside the page, where the harness serves it.
function scriptFile(name, text) {
  fs.writeFileSync(path.join(work, 'served', name), text);
  return name;
}

const openCrossing = 'Enter\nF2\n"C:\\\\DRONVIK\\\\SEMAFOR\\\\PREHOD.DAT"\nEnter\nEsc\nAlt-F3\n';

function parseTrace(text) {
  return text.trim().split('\n').map(line => {
    const comma = line.indexOf(',');
    return {ms: Number(line.slice(0, comma)), what: line.slice(comma + 1)};
  });
}

test('a sample table run from the page makes the native program\'s accesses on the same board', async () => {
  const script = `${openCrossing}F8\nwait 9000\nSpace\nwait 3000\ntrace trace.csv\nEsc\nEnter\n`;

  const nativeBoard = await startBoard();
  const dir = fs.mkdtempSync(path.join(work, 'native-'));
  fs.writeFileSync(path.join(dir, 'script.txt'), script);
  const native = spawnSync(nativeBinary, ['--headless', '--realtime', '--script', 'script.txt'], {
    cwd: dir, encoding: 'utf8',
    env: {...process.env, DRONVIK_C: path.join(dir, 'C'), DRONVIK_CARD: `board:${nativeBoard.pty}`},
  });
  nativeBoard.kill();
  assert.equal(native.status, 0, native.stderr);
  const expected = parseTrace(fs.readFileSync(path.join(dir, 'trace.csv'), 'utf8'));

  const board = await startBoard();
  const line = openLine(board.pty);
  const context = await browser.createBrowserContext();
  try {
    const name = scriptFile('crossing.txt', script);
    const {page, problems} = await openPage(context, `?scale=1&realtime=1&script=${name}`, {granted: true, line: () => line});
    bridge(page, line);
    await page.waitForFunction(() => document.title.startsWith('dronvik: exit'));
    assert.deepEqual(problems, []);
    assert.equal(await page.title(), 'dronvik: exit 0');
    // The port picked at an earlier visit was opened at the board's speed without asking,
    // and let go as the program ended.
    assert.deepEqual(await page.evaluate(() => window.serialLog), ['open 1000000', 'close']);
    assert.match(await page.$eval('#card', element => element.textContent),
                 /^Kartica: plošča USB \(vezava (card|direct), vdelani program \d+\)$/);
    const got = parseTrace(await page.evaluate(() => Module.dronvikPage.readText('trace.csv')));
    assert.ok(expected.length > 10);
    assert.deepEqual(got.map(access => access.what), expected.map(access => access.what));
    // Times from the run's first access, as the native runs on the board keep them; the
    // page's bytes go through the browser and back, a few milliseconds a round trip.
    const drifts = got.map((access, i) => (access.ms - got[0].ms) - (expected[i].ms - expected[0].ms));
    for (let i = 0; i < got.length; ++i)
      assert.ok(Math.abs(drifts[i]) <= 55, `access ${i} (${got[i].what}) is ${drifts[i]} ms off`);
  } finally {
    line.close();
    board.kill();
    await context.close();
  }
});

test('a board unplugged mid-run ends the run safely, and plugged in again is the next run\'s card', async () => {
  let line = openLine((await startBoard()).pty);
  const context = await browser.createBrowserContext();
  try {
    // The script runs the crossing twice; the test pulls the cable in the first run and
    // plugs a board in again before the second.
    const name = scriptFile('unplug.txt', `${openCrossing}F8\nwait 1000\nscreen running.txt\nwait 3000\n` +
      'screen after.txt\nwait 4000\nAlt-F3\nF8\nwait 2000\nSpace\nwait 5000\ntrace trace.csv\nEsc\nEnter\n');
    const {page, problems} = await openPage(context, `?scale=1&realtime=1&script=${name}`, {granted: true, line: () => line});
    bridge(page, line);
    const exists = file => page.evaluate(at => { try { Module.dronvikPage.readText(at); return true; } catch { return false; } }, file);
    await page.waitForFunction(() => { try { return !!Module.dronvikPage.readText('running.txt'); } catch { return false; } });
    await page.evaluate(() => window.currentPort.unplug());
    line.close();
    // Nothing hangs: the page says so at once, the program ends the run by itself.
    await page.waitForFunction(() => document.getElementById('message').textContent.startsWith('PLOŠČA NE ODGOVARJA'));
    assert.equal(await page.$eval('#card', element => element.textContent), 'Kartica: simulirana');
    await page.waitForFunction(() => { try { return !!Module.dronvikPage.readText('after.txt'); } catch { return false; } });
    const after = await page.evaluate(() => Module.dronvikPage.readText('after.txt'));
    assert.ok(after.includes('C:\\DRONVIK\\SEMAFOR\\PREHOD.DAT( SEMAFOR )'), after);
    assert.equal(await exists('trace.csv'), false);

    // Plugged in again: the button, the port picked, the board the next run's card.
    line = openLine((await startBoard()).pty);
    bridge(page, line);
    // The bar is hidden at the canvas's own size (?scale=1): the button is clicked as a script would.
    await page.$eval('#board', button => button.click());
    await page.waitForFunction(() => document.getElementById('message').textContent.startsWith('Povezana je plošča USB'));
    await page.waitForFunction(() => document.title.startsWith('dronvik: exit'));
    assert.deepEqual(problems, []);
    assert.equal(await page.title(), 'dronvik: exit 0');
    assert.deepEqual(await page.evaluate(() => window.serialLog), ['open 1000000', 'close', 'requestPort', 'open 1000000', 'close']);
    assert.match(await page.$eval('#card', element => element.textContent), /^Kartica: plošča USB/);
    const trace = parseTrace(await page.evaluate(() => Module.dronvikPage.readText('trace.csv'))).map(access => access.what);
    const runs = trace.flatMap((what, at) => what === 'out,0x243,0x80' ? [at] : []);
    assert.equal(runs.length, 2);
    // The first run's end row was tried on the board that went; the second run read the new board's inputs.
    const firstRun = trace.slice(0, runs[1]);
    assert.equal(firstRun.filter(what => what.startsWith('out,0x241,')).at(-1), 'out,0x241,0x00');
    assert.ok(trace.slice(runs[1]).includes('in,0x252,0x00'));
  } finally {
    line.close();
    await context.close();
  }
});

test('without Web Serial the bar says which browsers have it and offers no button', async () => {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(Navigator.prototype, 'serial', {get: () => undefined, configurable: true});
    });
    await page.goto(`${origin}/`);
    await page.waitForFunction(() => document.getElementById('card').textContent !== '');
    assert.equal(await page.$eval('#board', button => button.hidden), true);
    assert.match(await page.$eval('#card', element => element.textContent), /Chrome, Edge in Opera.*Firefox in Safari/);
  } finally {
    await context.close();
  }
});
