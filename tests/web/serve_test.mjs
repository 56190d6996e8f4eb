// The class server with the real page in Chromium: the teacher logs in, makes a class and
// its assignment; a student joins, types a table and hands it in with "Oddaj"; the
// teacher's page shows the verdict, and the stored bytes are the typed table's.
//   DRONVIK_PAGE=build-web DRONVIK_NATIVE=build/src/app/dronvik node --test tests/web/serve_test.mjs
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const pageDir = path.resolve(process.env.DRONVIK_PAGE || 'build-web');
const nativeBinary = path.resolve(process.env.DRONVIK_NATIVE || 'build/src/app/dronvik');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'dronvik-serve-page-'));
const password = 'geslo učitelja';
let server, browser, origin;

// The server on a free loopback port; resolved once it says where.
function startServer() {
  server = spawn(nativeBinary, ['serve', '--data', path.join(work, 'data'), '--page', pageDir,
                                '--bind', '127.0.0.1', '--port', '0'], {stdio: ['pipe', 'pipe', 'inherit']});
  server.stdin.end(`${password}\n`);
  return new Promise((resolve, reject) => {
    let output = '';
    server.stdout.on('data', chunk => {
      output += chunk;
      const found = output.match(/students: (http:\/\/127\.0\.0\.1:\d+)\//);
      if (found) resolve(found[1]);
    });
    server.on('exit', code => reject(new Error(`dronvik serve ended with ${code}: ${output}`)));
  });
}

before(async () => {
  origin = await startServer();
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill('SIGTERM');
  fs.rmSync(work, {recursive: true, force: true});
});

// A table file made by the native program from its text form.
function tableFile(name, text) {
  const textPath = path.join(work, `${name}.txt`), filePath = path.join(work, name);
  fs.writeFileSync(textPath, text);
  const made = spawnSync(nativeBinary, ['load', textPath, filePath], {encoding: 'utf8'});
  assert.equal(made.status, 0, made.stderr);
  return filePath;
}

async function newPage(context) {
  const page = await context.newPage();
  page.setDefaultTimeout(60000);
  const problems = [];
  page.on('pageerror', error => problems.push(error.message));
  return {page, problems};
}

async function teacherMakesAClass(context, reference) {
  const {page, problems} = await newPage(context);
  await page.goto(`${origin}/teacher`);
  await page.type('input[name=password]', password);
  await Promise.all([page.waitForNavigation(), page.click('button')]);
  await page.type('input[name=name]', '3.B');
  await Promise.all([page.waitForNavigation(), page.click('form[action="/teacher/class"] button')]);
  const code = await page.$eval('code', element => element.textContent);
  await page.type('input[name=title]', 'Ena vrstica');
  await (await page.$('input[name=reference]')).uploadFile(reference);
  await Promise.all([page.waitForNavigation(), page.click('form[action="/teacher/assignment"] button')]);
  assert.match(await page.content(), /Ena vrstica/);
  return {page, problems, code};
}

test('a student joins, types a table, hands it in with Oddaj, and the teacher sees its verdict', async () => {
  // The reference: one row of 2.5 s, as the student will type it.
  const columns = ['ČAS', 'V1', 'V2', 'V3', 'V4', 'V5', 'V6', 'V7', 'V8', 'ADvh', 'Sp', 'Zg', 'M1', 'M2', 'M3', 'R1', 'R2',
                   'R3', 'R4', 'KOMENTAR', 'DAiz', 'Vred', ...Array.from({length: 12}, (_, i) => `I${i + 1}`)];
  const row = ['2.5', ...Array(columns.length - 1).fill('')];
  const reference = tableFile('REF.DAT', `dronvik TABELA\n${columns.join(' | ')}\n${row.join(' | ')}\n`);
  const teacherContext = await browser.createBrowserContext(), studentContext = await browser.createBrowserContext();
  try {
    const teacher = await teacherMakesAClass(teacherContext, reference);

    const {page, problems} = await newPage(studentContext);
    await page.goto(`${origin}/`);
    await page.waitForSelector('#class-code');
    await page.type('#class-code', teacher.code);
    await page.type('#student-name', 'Ana Novak');
    await page.click('#join');
    await page.waitForSelector('#handin');
    assert.match(await page.$eval('#student', element => element.textContent), /Ana Novak \(3\.B\)/);
    // The workbench: past the start-up box, a new general table with one row of 2.5 s.
    await page.waitForFunction(() => document.querySelectorAll('#files option').length > 1);
    await page.focus('#screen');
    for (const key of ['Enter', 'F1']) await page.keyboard.press(key);
    await page.keyboard.type('oddaja');
    await page.keyboard.press('Enter');
    await page.keyboard.type('2.5');  // the cursor stays in the row: Oddaj has it written
    await page.waitForFunction(() => UTF8ToString(_dronvik_active_table()).endsWith('/ODDAJA.DAT'));
    await page.click('#handin');
    await page.waitForFunction(() => /ODDAJA\.DAT je oddana/.test(document.getElementById('message').textContent));
    const typed = await page.evaluate(() => btoa(String.fromCharCode(...FS.readFile(UTF8ToString(_dronvik_active_table())))));

    // The teacher's list updates by itself and shows the verdict.
    await teacher.page.goto(`${origin}/teacher`);
    await Promise.all([teacher.page.waitForNavigation(), teacher.page.click('ul a')]);
    await teacher.page.waitForFunction(() => {
      const cell = document.querySelector('#list td[data-state]');
      return cell && cell.dataset.state !== 'waiting';
    });
    const row = await teacher.page.$eval('#list tr', element => element.textContent);
    assert.match(row, /Ana Novak/);
    assert.match(row, /ODDAJA\.DAT/);
    assert.match(row, /ujema se/);
    const stored = await teacher.page.evaluate(async () => {
      const link = document.querySelector('#list a[href^="/teacher/handin"]');
      const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
      return btoa(String.fromCharCode(...bytes));
    });
    assert.equal(stored, typed);
    assert.deepEqual(problems, []);
    assert.deepEqual(teacher.problems, []);
    await page.screenshot({path: path.join(os.tmpdir(), 'dronvik-serve-student.png')});
    await teacher.page.screenshot({path: path.join(os.tmpdir(), 'dronvik-serve-teacher.png')});
  } finally {
    await teacherContext.close();
    await studentContext.close();
  }
});
