// Students' tables in the page: one tab at a time has drive C:, every change is stored file
// by file at once (a tab closed or crashed keeps it), uploads ask before replacing and never
// pull a table from under the program, a script plays on a drive of its own, all tables
// download as one .zip, and the end of the program says so.
//   DRONVIK_PAGE=build-web DRONVIK_NATIVE=build/src/app/dronvik node --test tests/web/store_test.mjs
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {startBrowser, stopBrowser, origin, work, inFreshContext, openPage, openWorkbench, filesListed, dropFile,
        waitForMessage, sampleTable, pressKeys} from './harness.mjs';

before(startBrowser);
after(stopBrowser);

const tableFolder = '/C/DRONVIK/TABELA';

async function waitForListed(page, name) {
  await page.waitForFunction(file => [...document.querySelectorAll('#files option')].some(option => option.value === file),
                             {}, name);
}

// A general table opened under `name` (created when new) with the start-up box closed before.
async function openTable(page, name) {
  await pressKeys(page, 'F1');
  await page.keyboard.type(name);
  await pressKeys(page, 'Enter');
  await waitForListed(page, `${name}.DAT`);
}

function fileSize(page, file) {
  return page.evaluate(at => { try { return FS.stat(at).size; } catch (error) { return -1; } }, file);
}

function fileBytes(page, file) {
  return page.evaluate(at => btoa(String.fromCharCode(...FS.readFile(at))), file).then(text => Buffer.from(text, 'base64'));
}

async function notice(page) {
  await page.waitForSelector('.notice');
  return page.$eval('.notice p', line => line.textContent);
}

function clickNoticeButton(page, label) {
  return page.evaluate(text => [...document.querySelectorAll('.notice button')].find(button => button.textContent === text).click(),
                       label);
}

async function answerQuestion(page, label) {
  await page.waitForSelector('dialog.question[open]');
  const question = await page.$eval('dialog.question p', line => line.textContent);
  await page.evaluate(text => [...document.querySelectorAll('dialog.question button')].find(button => button.textContent === text).click(),
                      label);
  return question;
}

// The workbench with a new general table open under `name` and `text` typed into its first
// row; the size of the table as it was opened (its header).
async function typeIntoNewTable(context, name, text) {
  const opened = await openWorkbench(context);
  await pressKeys(opened.page, 'Enter');
  await openTable(opened.page, name);
  const headerOnly = await fileSize(opened.page, `${tableFolder}/${name}.DAT`);
  await opened.page.keyboard.type(text);
  return {...opened, headerOnly};
}

// Closing the tab asks first: the browser's question, answered "stay", and the page's line
// that says why.
async function closeButStay(page) {
  const asked = new Promise(resolve => page.once('dialog', dialog => {
    resolve(dialog.type());
    dialog.dismiss();
  }));
  await page.close({runBeforeUnload: true});
  assert.equal(await asked, 'beforeunload');
  return page.$eval('#message', line => line.textContent);
}

// The first reload after changes asks whether to leave (the reminder to download them): yes.
async function reloadAfterReminder(page) {
  page.once('dialog', dialog => dialog.accept());
  await page.reload();
  await page.waitForFunction(() => document.querySelectorAll('#files option').length > 1);
}

test('one tab at a time has drive C:: the second offers to take over, the first stores the row being typed and stops', async () => {
  await inFreshContext(async context => {
    const first = await typeIntoNewTable(context, 'TABA', '1.5');  // a row being typed, never left
    const {headerOnly} = first;

    // Each step is in the tab in front, as the student switches to it.
    const second = await openPage(context, '');
    assert.match(await notice(second.page), /že odprta v drugem zavihku/);
    assert.equal(await second.page.$$eval('#files option', options => options.length), 1, 'the second tab loaded the drive');

    await clickNoticeButton(second.page, 'Prevzemi tukaj');
    await waitForListed(second.page, 'TABA.DAT');
    assert.ok(await fileSize(second.page, `${tableFolder}/TABA.DAT`) > headerOnly, 'the row being typed was not handed over');
    assert.equal(await second.page.$('.notice'), null);
    await pressKeys(second.page, 'Enter');
    await openTable(second.page, 'TABB');
    await pressKeys(second.page, 'Alt-F3');

    await first.page.bringToFront();
    assert.match(await notice(first.page), /zdaj odprta v drugem zavihku, zato je tukaj ustavljena/);
    // The first tab asks for it back: it reloads and takes over at once, with both tables.
    await clickNoticeButton(first.page, 'Nadaljuj v tem zavihku');
    await first.page.waitForFunction(() => document.querySelectorAll('#files option').length > 1);
    assert.ok((await filesListed(first.page)).includes('TABA.DAT'));
    assert.ok((await filesListed(first.page)).includes('TABB.DAT'));
    await second.page.bringToFront();
    assert.match(await notice(second.page), /ustavljena/);
    assert.deepEqual([...first.problems, ...second.problems], []);
  });
});

// The size of a file as the page stored it.
function storedSize(page, file) {
  return page.evaluate(at => new Promise((resolve, reject) => {
    const request = indexedDB.open('/C', 21);
    request.onsuccess = () => {
      const read = request.result.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').get(at);
      read.onsuccess = () => resolve(read.result ? read.result.contents.length : -1);
      read.onerror = () => reject(read.error);
    };
  }), file);
}

test('a tab put in the background (hidden, then frozen) has stored the row being typed', async () => {
  await inFreshContext(async context => {
    const {page, headerOnly} = await typeIntoNewTable(context, 'LEDENA', '1.5');
    const waiting = await openPage(context, '');
    await notice(waiting.page);
    await (await page.createCDPSession()).send('Page.setWebLifecycleState', {state: 'frozen'});
    await waiting.page.waitForFunction(async (file, size) => {
      const request = indexedDB.open('/C', 21);
      await new Promise(resolve => { request.onsuccess = resolve; });
      const read = request.result.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').get(file);
      await new Promise(resolve => { read.onsuccess = resolve; });
      request.result.close();
      return read.result && read.result.contents.length > size;
    }, {}, `${tableFolder}/LEDENA.DAT`, headerOnly);
  });
});

test('a tab that does not answer loses the drive after a while, and stores nothing after', async () => {
  await inFreshContext(async context => {
    const first = await typeIntoNewTable(context, 'ZIVA', '1.5');
    const second = await openPage(context, '');
    await notice(second.page);
    // Hidden, the first tab wrote its row; then it is typed into again and hangs for longer
    // than the second waits for an answer.
    await first.page.keyboard.type('7');
    await first.page.waitForFunction(() => _dronvik_unsaved_work() & 1, {polling: 100});
    first.page.evaluate(() => { for (const end = Date.now() + 8000; Date.now() < end;); }).catch(() => {});
    await clickNoticeButton(second.page, 'Prevzemi tukaj');
    await waitForListed(second.page, 'ZIVA.DAT');
    const oneRow = await fileSize(second.page, `${tableFolder}/ZIVA.DAT`);
    await pressKeys(second.page, 'Enter');
    await openTable(second.page, 'ZIVA');
    await pressKeys(second.page, 'Down');
    await second.page.keyboard.type('2.5');
    await pressKeys(second.page, 'Down', 'Alt-F3');
    await second.page.waitForFunction((file, size) => FS.stat(file).size > size, {}, `${tableFolder}/ZIVA.DAT`, oneRow);
    const twoRows = await fileSize(second.page, `${tableFolder}/ZIVA.DAT`);

    // Awake again, the first tab stops without writing its row over the second tab's table.
    await first.page.bringToFront();
    assert.match(await notice(first.page), /ustavljena/);
    assert.equal(await storedSize(first.page, `${tableFolder}/ZIVA.DAT`), twoRows);
  });
});

test('a change is stored file by file: a table stored beside this tab stays when this tab saves its own', async () => {
  await inFreshContext(async context => {
    const {page} = await openWorkbench(context);
    // A record of another tab, put where the page keeps the drive.
    await page.evaluate(base64 => new Promise((resolve, reject) => {
      const request = indexedDB.open('/C', 21);
      request.onsuccess = () => {
        const transaction = request.result.transaction('FILE_DATA', 'readwrite');
        transaction.objectStore('FILE_DATA').put(
          {timestamp: new Date(), mode: 0o100666, contents: Uint8Array.from(atob(base64), c => c.charCodeAt(0))},
          '/C/DRONVIK/TABELA/TUJA.DAT');
        transaction.oncomplete = resolve;
        transaction.onerror = () => reject(transaction.error);
      };
    }), sampleTable('TABELA').toString('base64'));
    await pressKeys(page, 'Enter');
    await openTable(page, 'NASA');
    await pressKeys(page, 'Alt-F3');
    await reloadAfterReminder(page);
    const listed = await filesListed(page);
    assert.ok(listed.includes('NASA.DAT') && listed.includes('TUJA.DAT'), listed.join(' '));
  });
});

test('the row being typed is stored as the tab closes, after the question that a row is unsaved', async () => {
  await inFreshContext(async context => {
    const {page, headerOnly} = await typeIntoNewTable(context, 'ZAPRI', '2.5');
    assert.match(await closeButStay(page), /Vrstica, ki jo urejaš, še ni shranjena/);
    await page.close();

    const {page: again} = await openWorkbench(context);
    assert.ok(await fileSize(again, `${tableFolder}/ZAPRI.DAT`) > headerOnly, 'the row typed was lost');
  });
});

test('rows already left survive a crash of the tab', async () => {
  await inFreshContext(async context => {
    const {page, headerOnly} = await typeIntoNewTable(context, 'PADEC', '3.5');
    await pressKeys(page, 'Down');
    await page.waitForFunction((file, size) => FS.stat(file).size > size, {}, `${tableFolder}/PADEC.DAT`, headerOnly);
    const session = await page.createCDPSession();
    const crashed = new Promise(resolve => page.once('error', resolve));
    session.send('Page.crash').catch(() => {});  // never answered: the renderer is gone
    await crashed;

    const {page: again} = await openWorkbench(context);
    assert.ok(await fileSize(again, `${tableFolder}/PADEC.DAT`) > headerOnly, 'the row left was lost in the crash');
  });
});

test('an upload over a table of that name asks: cancel keeps it, keep both stores beside it, replace replaces it', async () => {
  await inFreshContext(async context => {
    const {page, problems} = await openWorkbench(context);
    const original = sampleTable('TABELA');
    const other = Buffer.concat([original, original.subarray(original.length - 40)]);
    let before = await page.$eval('#message', line => line.textContent);
    await dropFile(page, 'proba.dat', original);
    assert.equal(await waitForMessage(page, before), 'PROBA.DAT je v mapi TABELA.');

    const answers = [
      ['Prekliči', 'PROBA.DAT ni naložena: ostala je, kot je bila.', 'PROBA.DAT', original],
      ['Obdrži obe', 'PROBA1.DAT je v mapi TABELA; PROBA.DAT je ostala, kot je bila.', 'PROBA1.DAT', other],
      ['Zamenjaj', 'PROBA.DAT je v mapi TABELA.', 'PROBA.DAT', other],
    ];
    for (const [label, message, name, bytes] of answers) {
      before = await page.$eval('#message', line => line.textContent);
      await dropFile(page, 'PROBA.DAT', other);
      assert.equal(await answerQuestion(page, label), 'V mapi TABELA že je tabela PROBA.DAT. Jo zamenjam z naloženo?');
      assert.equal(await waitForMessage(page, before), message, label);
      assert.deepEqual(await fileBytes(page, `${tableFolder}/${name}`), bytes, label);
    }
    assert.deepEqual(await fileBytes(page, `${tableFolder}/PROBA1.DAT`), other);
    assert.deepEqual(problems, []);
  });
});

test('an upload onto a table open in the program is refused until its window is closed', async () => {
  await inFreshContext(async context => {
    const {page} = await openWorkbench(context);
    await pressKeys(page, 'Enter');
    await openTable(page, 'ODPRTA');
    const opened = await fileBytes(page, `${tableFolder}/ODPRTA.DAT`);
    let before = await page.$eval('#message', line => line.textContent);
    await dropFile(page, 'ODPRTA.DAT', sampleTable('TABELA'));
    assert.equal(await waitForMessage(page, before),
                 'ODPRTA.DAT je odprta v programu: najprej zapri njeno okno (Alt-F3), nato jo naloži znova.');
    assert.deepEqual(await fileBytes(page, `${tableFolder}/ODPRTA.DAT`), opened);

    await page.focus('#screen');
    await pressKeys(page, 'Alt-F3');
    before = await page.$eval('#message', line => line.textContent);
    await dropFile(page, 'ODPRTA.DAT', sampleTable('TABELA'));
    await answerQuestion(page, 'Zamenjaj');
    assert.equal(await waitForMessage(page, before), 'ODPRTA.DAT je v mapi TABELA.');
    assert.deepEqual(await fileBytes(page, `${tableFolder}/ODPRTA.DAT`), sampleTable('TABELA'));
  });
});

test('while a table runs, an upload of it is refused and leaving asks first', async () => {
  await inFreshContext(async context => {
    const {page} = await typeIntoNewTable(context, 'TECE', '1.5');
    await pressKeys(page, 'Down', 'Alt-F3', 'F8');
    await page.waitForFunction(() => _dronvik_unsaved_work() & 2);
    const before = await page.$eval('#message', line => line.textContent);
    await dropFile(page, 'TECE.DAT', sampleTable('TABELA'));
    assert.equal(await waitForMessage(page, before), 'TECE.DAT se izvaja v programu: najprej ustavi izvajanje, nato jo naloži znova.');
    assert.match(await closeButStay(page), /Tabela še teče/);
  });
});

// A dropped file whose bytes cannot be read, as a dropped folder is.
function dropUnreadable(page, name) {
  return page.evaluate(fileName => {
    const file = new File([], fileName);
    Object.defineProperty(file, 'arrayBuffer', {value: () => Promise.reject(new DOMException('gone', 'NotReadableError'))});
    const drop = new Event('drop', {bubbles: true, cancelable: true});
    Object.defineProperty(drop, 'dataTransfer', {value: {files: [file]}});
    document.dispatchEvent(drop);
  }, name);
}

// A table of the folder's kind followed by room for far more rows than the program counts.
function dropHuge(page, name) {
  return page.evaluate((fileName, base64) => {
    const transfer = new DataTransfer();
    const table = Uint8Array.from(atob(base64), c => c.charCodeAt(0));
    transfer.items.add(new File([table, new Uint8Array(50 * 1024 * 1024)], fileName));
    document.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
  }, name, sampleTable('TABELA').toString('base64'));
}

test('uploads are checked before they are stored: rows, DOS device names, decomposed letters, unreadable files', async () => {
  await inFreshContext(async context => {
    const {page, problems} = await openWorkbench(context);
    const table = sampleTable('TABELA');
    const cases = [
      ['more than 65,535 rows', 'VELIKA.DAT', () => dropHuge(page, 'VELIKA.DAT'),
       /^VELIKA\.DAT ima več kot 65\.535 vrstic/, false],
      ...['CON', 'nul', 'AUX', 'PRN', 'COM1', 'LPT9'].map(device => [
        `the device ${device}`, `${device.toUpperCase()}.DAT`, () => dropFile(page, `${device}.DAT`, table),
        /je ime naprave DOS/, false]),
      ['a name with a decomposed č', 'ČRKA.DAT', () => dropFile(page, 'c\u030Crka.dat', table),
       /^ČRKA\.DAT je v mapi TABELA\.$/, true],
      ['an unreadable file', 'MAPA.DAT', () => dropUnreadable(page, 'MAPA.DAT'), /^Datoteke MAPA\.DAT ni mogoče prebrati/, false],
    ];
    for (const [what, name, drop, message, stored] of cases) {
      const before = await page.$eval('#message', line => line.textContent);
      await drop();
      assert.match(await waitForMessage(page, before), message, what);
      assert.equal((await filesListed(page)).includes(name), stored, what);
    }
    assert.deepEqual(problems, []);
  });
});

test('several files dropped at once are each stored or named as not stored', async () => {
  await inFreshContext(async context => {
    const {page} = await openWorkbench(context);
    const before = await page.$eval('#message', line => line.textContent);
    await page.evaluate((table, picture) => {
      const transfer = new DataTransfer();
      const bytes = base64 => Uint8Array.from(atob(base64), c => c.charCodeAt(0));
      for (const [name, content] of [['PRVA.DAT', table], ['SLIKA.PNG', picture], ['DRUGA.DAT', table]])
        transfer.items.add(new File([bytes(content)], name));
      document.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
    }, sampleTable('TABELA').toString('base64'), Buffer.from('\x89PNG').toString('base64'));
    const message = await waitForMessage(page, before);
    assert.match(message, /^PRVA\.DAT je v mapi TABELA\. SLIKA\.PNG ni .*DRUGA\.DAT je v mapi TABELA\.$/);
    const listed = await filesListed(page);
    assert.ok(listed.includes('PRVA.DAT') && listed.includes('DRUGA.DAT') && !listed.includes('SLIKA.PNG'), listed.join(' '));
  });
});

test('a script plays on a fresh drive of its own, says so, and shows its errors as text', async () => {
  await inFreshContext(async context => {
    const {page} = await openWorkbench(context);
    await pressKeys(page, 'Enter');
    await openTable(page, 'MOJA');
    await pressKeys(page, 'Alt-F3');

    // The table scenario saves PROBA.DAT; it sees none of the student's tables.
    const played = await openPage(context, '?script=scenarios/table.txt');
    await played.page.waitForFunction(() => document.title.startsWith('dronvik: exit'));
    assert.equal(await played.page.title(), 'dronvik: exit 0');
    assert.match(await played.page.$eval('#message', line => line.textContent), /^Predvajam skripto scenarios\/table\.txt na ločenem, praznem pogonu C:/);
    assert.equal(await fileSize(played.page, `${tableFolder}/MOJA.DAT`), -1);
    assert.equal(await played.page.$('.notice'), null);
    await played.page.close();
    await reloadAfterReminder(page);
    const listed = await filesListed(page);
    assert.ok(listed.includes('MOJA.DAT') && !listed.includes('PROBA.DAT'), listed.join(' '));

    const errors = [
      ['a bad item', `?script=${encodeURIComponent('data:text/plain,Enter\nno-such-item\n')}`, /line 2/],
      ['a script not there', '?script=scenarios/none.txt', /Skripte scenarios\/none\.txt ni mogoče prebrati/],
    ];
    for (const [what, query, message] of errors) {
      const failed = await openPage(context, query);
      await failed.page.waitForSelector('#script-errors');
      await failed.page.waitForFunction(() => document.title.startsWith('dronvik: exit'));
      assert.match(await failed.page.$eval('#script-errors', block => block.textContent), message, what);
      await failed.page.close();
    }
  });
});

test('Prenesi vse downloads every table as one .zip; leaving with changes not downloaded reminds once', async () => {
  await inFreshContext(async context => {
    const page = await context.newPage();
    page.setDefaultTimeout(60000);
    await page.evaluateOnNewDocument(() => {
      window.persistAsked = 0;
      navigator.storage.persist = () => { ++window.persistAsked; return Promise.resolve(true); };
    });
    await page.goto(`${origin}/`);
    await page.waitForFunction(() => document.querySelectorAll('#files option').length > 1);
    assert.equal(await page.evaluate(() => window.persistAsked), 1);
    await pressKeys(page, 'Enter');
    await openTable(page, 'KOPIJA');
    await page.keyboard.type('1.5');
    await pressKeys(page, 'Down', 'Alt-F3');
    await page.waitForFunction(file => FS.stat(file).size > 0, {}, `${tableFolder}/KOPIJA.DAT`);

    // Leaving now asks once, and says why.
    const dialogs = [];
    page.on('dialog', dialog => {
      dialogs.push(dialog.type());
      dialog.dismiss();
    });
    await page.close({runBeforeUnload: true});
    await page.waitForFunction(() => /Prenesi vse/.test(document.getElementById('message').textContent));
    assert.deepEqual(dialogs, ['beforeunload']);

    const downloads = fs.mkdtempSync(path.join(work, 'zip-'));
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads, browserContextId: context.id});
    await page.click('#download-all');
    const zipName = () => fs.readdirSync(downloads).find(name => name.endsWith('.zip'));
    for (let tries = 0; tries < 200 && !zipName(); ++tries) await new Promise(resolve => setTimeout(resolve, 50));
    assert.match(zipName() || '', /^dronvik-tabele-\d{4}-\d{2}-\d{2}\.zip$/);
    // Python's zipfile checks every CRC and gives the files back.
    const listing = spawnSync('python3', ['-c', `
import sys, zipfile, json
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
print(json.dumps({i.filename: z.read(i).hex() for i in z.infolist()}))`, path.join(downloads, zipName())], {encoding: 'utf8'});
    assert.equal(listing.status, 0, listing.stderr);
    const archived = JSON.parse(listing.stdout);
    assert.equal(archived['TABELA/KOPIJA.DAT'], (await fileBytes(page, `${tableFolder}/KOPIJA.DAT`)).toString('hex'));
    assert.equal(archived['TABELA/CRPALKA.DAT'], sampleTable('TABELA').toString('hex'));
    assert.ok(Object.keys(archived).some(name => name.startsWith('SEMAFOR/')), Object.keys(archived).join(' '));

    // Downloaded: the tab closes without a question.
    await page.close({runBeforeUnload: true});
    await new Promise(resolve => page.isClosed() ? resolve() : page.once('close', resolve));
    assert.deepEqual(dialogs, ['beforeunload']);
  });
});

test('after Alt-X a notice says the program ended and starts it again', async () => {
  await inFreshContext(async context => {
    const {page} = await openWorkbench(context);
    await pressKeys(page, 'Enter', 'Alt-X');
    assert.match(await notice(page), /Program se je končal/);
    await page.screenshot({path: path.join(work, 'ended.png')});
    await Promise.all([page.waitForNavigation(), clickNoticeButton(page, 'Zaženi znova')]);
    await page.waitForFunction(() => document.querySelectorAll('#files option').length > 1);
    assert.equal(await page.$('.notice'), null);
    assert.equal(await page.title(), 'Dronvik');
  });
});
