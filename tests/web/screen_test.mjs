// The page's screen in Chromium: the canvas fills the page in device pixels at every size
// and scale and is drawn as the native window draws, sharp; the keyboard comes back to the
// screen after the bar and reaches the bar by a key; the canvas, the file list and the
// message line are named; pages that cannot run say why; an idle page draws only changes.
//   DRONVIK_PAGE=build-web node --test tests/web/screen_test.mjs
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import {inFreshContext, origin, pageDir, startBrowser, stopBrowser} from './harness.mjs';
import {decodePng} from './png.mjs';

before(startBrowser);
after(stopBrowser);

// The workbench in a profile of its own, on a screen of that size, once the program has
// drawn the canvas at its present size.
function withWorkbench(viewport, body) {
  return inFreshContext(async context => {
    const page = await context.newPage();
    page.setDefaultTimeout(60000);
    const problems = [];
    page.on('pageerror', error => problems.push(error.message));
    if (viewport) await page.setViewport(viewport);
    await page.goto(`${origin}/`);
    await page.waitForFunction(() => document.querySelectorAll('#files option').length > 1);
    await settled(page);
    await body(page);
    assert.deepEqual(problems, []);
  });
}

// Waits until the program has drawn the canvas at the size it has now.
async function settled(page) {
  await page.waitForFunction(() => {
    const canvas = document.getElementById('screen');
    return Module.dronvikPage.counts.drawnAt === `${canvas.width}x${canvas.height}`;
  });
  await page.evaluate(() => new Promise(resolve => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

// The canvas's own pixels and its place on the page.
async function canvasPixels(page) {
  const canvas = await page.evaluate(() => {
    const element = document.getElementById('screen');
    const {left, top, width, height} = element.getBoundingClientRect();
    const data = element.getContext('2d').getImageData(0, 0, element.width, element.height).data;
    let text = '';
    for (let at = 0; at < data.length; at += 0x8000) text += String.fromCharCode.apply(null, data.subarray(at, at + 0x8000));
    return {width: element.width, height: element.height, box: {left, top, width, height}, rgba: btoa(text)};
  });
  return {...canvas, rgba: Buffer.from(canvas.rgba, 'base64')};
}

const palette = new Set(['000000', '0000aa', '00aa00', '00aaaa', 'aa0000', 'aa00aa', 'aa5500', 'aaaaaa',
                         '555555', '5555ff', '55ff55', '55ffff', 'ff5555', 'ff55ff', 'ffff55', 'ffffff']);
const hex = (bytes, at) => [0, 1, 2].map(i => bytes[at + i].toString(16).padStart(2, '0')).join('');

// Where the picture lies on the canvas: the screen is the text desktop's area (grey menu
// bar on top, status line at the bottom); the panel's blue title runs from its right edge
// to the panel's right edge.
function pictureOn(canvas) {
  const lit = (x, y) => {
    const at = (y * canvas.width + x) * 4;
    return canvas.rgba[at] | canvas.rgba[at + 1] | canvas.rgba[at + 2];
  };
  let left = canvas.width, right = -1, top = canvas.height, bottom = -1;
  for (let y = 0; y < canvas.height; y += 1)
    for (let x = 0; x < canvas.width; x += 1)
      if (lit(x, y)) {
        left = Math.min(left, x);
        right = Math.max(right, x);
        top = Math.min(top, y);
        bottom = Math.max(bottom, y);
      }
  const height = bottom - top + 1;
  const screenWidth = Math.floor(height * 4 / 3);
  const blueAt = (left + screenWidth + 2 + (top + 1) * canvas.width) * 4;
  return {left, top, width: right - left + 1, height, screenWidth,
          panelTitle: hex(canvas.rgba, blueAt)};
}

const screens = [
  {what: 'a 1366x768 laptop', width: 1366, height: 768, deviceScaleFactor: 1},
  {what: 'a 1366x768 Chromebook at 125 %', width: 1366, height: 768, deviceScaleFactor: 1.25},
  {what: 'a 1366x768 screen at 150 %', width: 1366, height: 768, deviceScaleFactor: 1.5},
  {what: 'a full HD screen', width: 1920, height: 1080, deviceScaleFactor: 1},
  {what: 'a phone held upright', width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
  {what: 'a phone turned', width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
];

for (const {what, ...viewport} of screens) {
  test(`on ${what} the picture fills the page in device pixels, 4:3 with the panel beside it, sharp`, async () => {
    await withWorkbench(viewport, async page => {
      let canvas = await canvasPixels(page);
      const scale = viewport.deviceScaleFactor;
      // The canvas has one pixel per device pixel of its place, from a whole device pixel
      // on, and its place is the page below the bar (but for a few device pixels that align it).
      const whole = value => Math.abs(value - Math.round(value)) < 1e-6;
      assert.ok(whole(canvas.box.width * scale) && canvas.width === Math.round(canvas.box.width * scale),
                `canvas ${canvas.width} for ${canvas.box.width} px`);
      assert.ok(whole(canvas.box.height * scale) && canvas.height === Math.round(canvas.box.height * scale),
                `canvas ${canvas.height} for ${canvas.box.height} px`);
      assert.ok(whole(canvas.box.left * scale) && whole(canvas.box.top * scale), `canvas at ${canvas.box.left},${canvas.box.top}`);
      const bar = await page.$eval('#bar', element => element.getBoundingClientRect().bottom);
      assert.ok(canvas.box.left < 4 && canvas.box.left + canvas.box.width > viewport.width - 4, 'across the page');
      assert.ok(canvas.box.top - bar < 4 && canvas.box.top + canvas.box.height > viewport.height - 4, 'down to its bottom');

      // As large as fits, centred: it touches both sides or both the top and the bottom.
      const picture = pictureOn(canvas);
      const panelUnits = 224;
      assert.ok(Math.abs(picture.width / picture.height - (640 + panelUnits) / 480) < 0.01,
                `picture ${picture.width}x${picture.height}`);
      const fillsWidth = picture.left === 0 && picture.width === canvas.width;
      const fillsHeight = picture.top === 0 && picture.height === canvas.height;
      assert.ok(fillsWidth || fillsHeight, `picture at ${picture.left},${picture.top} ${picture.width}x${picture.height}`);
      assert.ok(Math.abs(picture.left - (canvas.width - picture.left - picture.width)) <= 1, 'centred across');
      assert.ok(Math.abs(picture.top - (canvas.height - picture.top - picture.height)) <= 1, 'centred down');
      assert.equal(picture.panelTitle, '0000aa', 'the panel stands right of the 4:3 screen');

      // The browser shows the canvas pixel for pixel: a screenshot has its very pixels (taken
      // again if the canvas changed meanwhile: the cursor blinks).
      let shot;
      for (let tries = 0; tries < 5; ++tries) {
        shot = decodePng(Buffer.from(await page.screenshot()));
        const again = await canvasPixels(page);
        if (again.width === canvas.width && again.height === canvas.height && again.rgba.equals(canvas.rgba)) break;
        canvas = again;
      }
      const top = Math.round(canvas.box.top * scale), left = Math.round(canvas.box.left * scale);
      let differing = 0;
      for (let y = 0; y < canvas.height; y += 3)
        for (let x = 0; x < canvas.width; x += 3) {
          const from = (y * canvas.width + x) * 4, to = ((top + y) * shot.width + left + x) * 3;
          if (canvas.rgba[from] !== shot.rgb[to] || canvas.rgba[from + 1] !== shot.rgb[to + 1] ||
              canvas.rgba[from + 2] !== shot.rgb[to + 2]) ++differing;
        }
      assert.equal(differing, 0, 'pixels the browser resampled');

      // Held upright, a phone suggests turning it; turned, it does not.
      const advice = await page.$eval('#turn', element => getComputedStyle(element).display !== 'none');
      assert.equal(advice, viewport.width < viewport.height && viewport.width <= 600);
    });
  });
}

test('at a whole multiple of its size every pixel of the picture is one of the 16 colours', async () => {
  // The bar's height at that width first, then a page below it exactly twice the picture's size.
  await withWorkbench({width: 640 + 224, height: 800, deviceScaleFactor: 2}, async page => {
    const bar = await page.$eval('#bar', element => element.getBoundingClientRect().height);
    await page.setViewport({width: 640 + 224, height: Math.ceil(bar) + 480, deviceScaleFactor: 2});
    await page.waitForFunction(() => document.getElementById('screen').height < 1000);
    await settled(page);
    const canvas = await canvasPixels(page);
    assert.equal(canvas.width, 2 * 864);
    assert.ok(canvas.height >= 960 && canvas.height < 962, `canvas height ${canvas.height}`);
    const off = new Set();
    for (let at = 0; at < canvas.rgba.length; at += 4) if (!palette.has(hex(canvas.rgba, at))) off.add(hex(canvas.rgba, at));
    assert.deepEqual([...off], []);
  });
});

test('Ctrl-+, Ctrl-- and Ctrl-0 are left to the browser, other Ctrl keys go to the program', async () => {
  await withWorkbench(null, async page => {
    const taken = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      return [['+', 'Equal'], ['-', 'Minus'], ['0', 'Digit0'], ['+', 'NumpadAdd'], ['r', 'KeyR']].map(([key, code]) => {
        const event = new KeyboardEvent('keydown', {key, code, ctrlKey: true, bubbles: true, cancelable: true});
        canvas.dispatchEvent(event);
        return event.defaultPrevented;
      });
    });
    assert.deepEqual(taken, [false, false, false, false, true]);
  });
});

test('after every action in the bar the keyboard is the screen\'s again', async () => {
  await withWorkbench(null, async page => {
    const focused = () => page.evaluate(() => document.activeElement && document.activeElement.id);
    await page.select('#folder', 'SEMAFOR');
    assert.equal(await focused(), 'screen', 'after choosing a folder');
    await page.select('#folder', 'TABELA');
    const first = await page.$eval('#files', list => list.options[1].value);
    await page.select('#files', first);
    assert.equal(await focused(), 'screen', 'after choosing a file');
    await page.click('#download');
    assert.equal(await focused(), 'screen', 'after a button');
    // And the keys reach the program: F1 opens the new-table prompt.
    const before = await page.evaluate(() => Module.dronvikPage.counts.presents);
    await page.keyboard.press('Enter');
    await page.keyboard.press('F1');
    await page.waitForFunction(count => Module.dronvikPage.counts.presents > count, {}, before);
  });
});

test('the canvas, the file list and the message line are named, and Ctrl-F10 goes to the bar and back', async () => {
  await withWorkbench(null, async page => {
    const snapshot = await page.accessibility.snapshot({interestingOnly: false});
    const named = [];
    (function walk(node) {
      if (node.name) named.push(`${node.role}: ${node.name}`);
      for (const child of node.children || []) walk(child);
    })(snapshot);
    assert.ok(named.some(entry => /^application: Zaslon delovne postaje Dronvik/.test(entry)), named.join('\n'));
    assert.ok(named.some(entry => /^combobox: Datoteke v izbrani mapi/.test(entry)), named.join('\n'));
    assert.equal(await page.$eval('#message', line => line.getAttribute('aria-live')), 'polite');
    assert.match(await page.$eval('#keys', help => help.textContent), /Ctrl-F10/);

    const focused = () => page.evaluate(() => document.activeElement && document.activeElement.id);
    const queued = () => page.evaluate(() => Module.dronvikPage.events.length);
    await page.keyboard.down('Control');
    await page.keyboard.press('F10');
    await page.keyboard.up('Control');
    assert.equal(await focused(), 'folder');
    // In the bar the keys are the bar's: Tab walks it and nothing reaches the program.
    await page.keyboard.press('Tab');
    assert.equal(await focused(), 'upload');
    assert.equal(await queued(), 0);
    await page.keyboard.down('Control');
    await page.keyboard.press('F10');
    await page.keyboard.up('Control');
    assert.equal(await focused(), 'screen');
    await page.keyboard.down('Control');
    await page.keyboard.press('F10');
    await page.keyboard.up('Control');
    await page.keyboard.press('Escape');
    assert.equal(await focused(), 'screen');
  });
});

test('an idle workbench draws its panel only when the panel changes', async () => {
  await withWorkbench(null, async page => {
    // A new table's window: its cursor blinks, nothing else changes.
    await page.keyboard.press('Enter');
    await page.keyboard.press('F1');
    await page.keyboard.type('mir');
    await page.keyboard.press('Enter');
    const counts = () => page.evaluate(() => ({...Module.dronvikPage.counts}));
    const start = await counts();
    await page.waitForFunction(count => Module.dronvikPage.counts.presents >= count + 4, {}, start.presents);
    assert.equal((await counts()).panelDraws, start.panelDraws, 'panel drawn while nothing on it changed');
    // An input switch clicked on the panel is drawn.
    const area = await page.evaluate(() => Module.dronvikPage.screenArea());
    const unit = area.height / 480;
    await page.mouse.click(area.x + area.width + 20 * unit, area.y + 40 * unit);
    await page.waitForFunction(count => Module.dronvikPage.counts.panelDraws > count, {}, start.panelDraws);
  });
});

test('a page that cannot run the workbench says so in Slovene and what to do', async () => {
  await inFreshContext(async context => {
    const page = await context.newPage();
    const shown = () => page.evaluate(() => [...document.querySelectorAll('.failure')]
      .filter(box => box.offsetParent !== null || getComputedStyle(box).position === 'fixed' && !box.hidden)
      .map(box => box.innerText).join('\n'));
    // Opened from the disk.
    await page.goto(`file://${path.join(pageDir, 'index.html')}`);
    assert.match(await shown(), /kot datoteka[\s\S]*scripts\/web\.sh --serve[\s\S]*http:\/\/127\.0\.0\.1:8000/);
    // Without WebAssembly.
    await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
    await page.goto(`${origin}/`);
    const noWasm = await shown();
    assert.match(noWasm, /ne zna izvajati WebAssembly[\s\S]*novejšem/);
    assert.doesNotMatch(noWasm, /osvežitev strani ga/i);
    // Without JavaScript.
    const plain = await context.newPage();
    await plain.setJavaScriptEnabled(false);
    await plain.goto(`${origin}/`);
    assert.match(await plain.evaluate(() => document.body.innerText), /potrebuje JavaScript[\s\S]*Vklopi JavaScript/);
  });
});
