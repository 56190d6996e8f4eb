// The page's side of the workbench, run before the program (emcc --pre-js): the canvas,
// keyboard and mouse, focus, the speaker, table upload and download, and the headless
// script for tests (?script=URL, ?scale=1, ?realtime=1). Drive C: (drive.js), the one tab
// that runs it (tabs.js), uploads (upload.js), leaving the page (leaving.js), the .zip of
// all tables (zip.js), notices over the screen (notice.js) and the USB board (serial.js, a
// --pre-js too) are modules of their own.
Module.dronvikPage = (() => {
  const params = new URLSearchParams(location.search);
  const scriptUrl = params.get('script');
  const nativeSize = params.get('scale') === '1';
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const bar = document.getElementById('bar');
  const machine = document.getElementById('machine');
  const messageLine = document.getElementById('message');
  const events = [];
  const shots = {};
  const counts = {presents: 0, panelDraws: 0};
  let wakeProgram = null;
  let halted = false;
  const DRIVE = '/C';
  const FOLDERS = ['TABELA', 'SEMAFOR', 'MERITVE'];
  if (nativeSize) document.body.classList.add('native');
  if (scriptUrl) document.body.classList.add('pictures');

  function say(text) { messageLine.textContent = text; }

  // A page that cannot run the workbench says why and what to do, and loads nothing more.
  function fail(title, text) {
    const box = document.getElementById('failure');
    box.querySelector('h1').textContent = title;
    box.querySelector('p').textContent = text;
    box.hidden = false;
    document.body.classList.add('failed');
    throw new Error(title);
  }
  if (location.protocol === 'file:')
    fail('Stran je odprta kot datoteka, zato se program ne more naložiti',
         'Brskalnik programa iz datoteke na disku ne zažene. Odpri stran prek spletnega strežnika: v mapi ' +
         'programa poženi »scripts/web.sh --serve« in v brskalniku odpri http://127.0.0.1:8000/, ali pa mapo ' +
         'build-web postavi na katerikoli spletni strežnik.');
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function')
    fail('Ta brskalnik ne zna izvajati WebAssembly',
         'Osvežitev strani ne bo pomagala. Odpri stran v novejšem Chromu, Edgu, Firefoxu ali Safariju; če ' +
         'je WebAssembly v brskalniku izklopljen (npr. s šolskimi nastavitvami), naj ga vklopi skrbnik.');

  // ---- the canvas

  // The program lays out, scales and draws the whole canvas in device pixels as the native
  // window does; the page keeps the canvas as large as its place, pixel for pixel, and
  // shows the parts the program drew. A headless script's pictures show at their own size.
  function firstFrame() {
    if (!performance.getEntriesByName('dronvik first frame').length) performance.mark('dronvik first frame');
  }

  function paint(pointer, width, height, x, y, areaWidth, areaHeight) {
    firstFrame();
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, pointer, width * height * 4);
    context.putImageData(new ImageData(pixels, width, height), 0, 0, x, y, areaWidth, areaHeight);
  }

  function canvasSize() { return [canvas.width, canvas.height]; }

  function fitCanvas(width, height) {
    if (width <= 0 || height <= 0 || (canvas.width === width && canvas.height === height)) return;
    canvas.width = width;
    canvas.height = height;
    push({type: 6});
  }
  // The canvas covers the page below the bar from a whole device pixel to a whole device
  // pixel, so that the browser shows it pixel for pixel whatever the bar's height and
  // devicePixelRatio are (1.25 makes a 30-pixel bar 37.5 device pixels high). Its edges
  // are also whole 64ths of a CSS pixel, the finest the browser places boxes at.
  function deviceEdge(css, step) {
    const ratio = devicePixelRatio, first = step > 0 ? Math.ceil(css * ratio - 0.01) : Math.floor(css * ratio + 0.01);
    for (let edge = first, tries = 0; tries < 64; edge += step, ++tries)
      if (Math.abs(edge / ratio * 64 - Math.round(edge / ratio * 64)) < 1e-6) return edge;
    return first;
  }
  function placeCanvas() {
    const room = machine.getBoundingClientRect(), ratio = devicePixelRatio;
    const left = deviceEdge(room.left, 1), top = deviceEdge(room.top, 1);
    const right = deviceEdge(room.right, -1), bottom = deviceEdge(room.bottom, -1);
    Object.assign(canvas.style, {left: `${left / ratio - room.left}px`, top: `${top / ratio - room.top}px`,
                                 width: `${(right - left) / ratio}px`, height: `${(bottom - top) / ratio}px`});
    fitCanvas(right - left, bottom - top);
  }
  if (!scriptUrl) {
    new ResizeObserver(placeCanvas).observe(machine);
    window.addEventListener('resize', placeCanvas);
  }

  function show(rgb, width, height) {
    firstFrame();
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    const image = context.createImageData(width, height);
    const rgba = image.data;
    for (let from = 0, to = 0; from < rgb.length; from += 3, to += 4) {
      rgba[to] = rgb[from];
      rgba[to + 1] = rgb[from + 1];
      rgba[to + 2] = rgb[from + 2];
      rgba[to + 3] = 255;
    }
    context.putImageData(image, 0, 0);
  }

  function keepScreen(name) {
    const rgba = context.getImageData(0, 0, canvas.width, canvas.height).data;
    const rgb = new Uint8Array(canvas.width * canvas.height * 3);
    for (let from = 0, to = 0; from < rgba.length; from += 4, to += 3) {
      rgb[to] = rgba[from];
      rgb[to + 1] = rgba[from + 1];
      rgb[to + 2] = rgba[from + 2];
    }
    shots[name] = {width: canvas.width, height: canvas.height, rgb};
  }

  // For the tests: frames and panel drawings so far, the canvas size the last was drawn
  // at, and where the emulated screen lies.
  let screenPlace = {x: 0, y: 0, width: 0, height: 0};
  function counted(presents, panelDraws, place) {
    counts.presents = presents;
    counts.panelDraws = panelDraws;
    counts.drawnAt = `${canvas.width}x${canvas.height}`;
    screenPlace = place;
  }
  // The emulated screen's place on the page, in CSS pixels.
  function screenArea() {
    const box = canvas.getBoundingClientRect();
    const across = box.width / canvas.width, down = box.height / canvas.height;
    return {x: box.left + screenPlace.x * across, y: box.top + screenPlace.y * down,
            width: screenPlace.width * across, height: screenPlace.height * down};
  }

  // ---- input

  function push(event) {
    events.push(event);
    if (wakeProgram) wakeProgram();
  }

  function wait(ms) {
    return new Promise(resolve => {
      const done = () => {
        clearTimeout(timer);
        wakeProgram = null;
        if (!halted) resolve();
      };
      const timer = setTimeout(done, ms);
      wakeProgram = done;
    });
  }

  function modifiers(event) {
    const altGr = event.getModifierState && event.getModifierState('AltGraph');
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey && !altGr ? 2 : 0) | (event.altKey && !altGr ? 4 : 0);
  }

  // Ctrl-F10 takes the keyboard from the screen to the bar and back; Esc in the bar, or Tab
  // past its end, comes back too.
  const firstOfBar = () => bar.querySelector('select, button, input:not([hidden])');
  function takeBarKeys(event) {
    const inBar = bar.contains(event.target);
    if (event.code === 'F10' && event.ctrlKey) {
      event.preventDefault();
      (inBar ? canvas : firstOfBar()).focus();
      return true;
    }
    if (inBar && event.key === 'Escape') {
      canvas.focus();
      return true;
    }
    return inBar;
  }
  // The browser's zoom keys stay the browser's: the canvas keeps its device pixels.
  const zoomKey = event => event.ctrlKey && !event.altKey &&
    (['+', '-', '=', '0'].includes(event.key) || ['NumpadAdd', 'NumpadSubtract', 'Numpad0'].includes(event.code));

  // Keys the browser keeps for itself (Ctrl-W, Ctrl-T, Ctrl-N, F11, ...) never arrive;
  // the help lists them with their alternatives. Devtools (F12) stay reachable.
  document.addEventListener('keydown', event => {
    if (takeBarKeys(event) || zoomKey(event)) return;
    if (event.target instanceof HTMLSelectElement || event.target instanceof HTMLInputElement) return;
    // Alt alone would open some browsers' menu bar and take the keyboard away.
    if (event.key === 'Alt') event.preventDefault();
    if (['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock'].includes(event.key)) return;
    if ((event.code === 'F12' || event.code === 'F11') && !event.ctrlKey) return;
    event.preventDefault();
    resumeAudio();
    const characters = Array.from(event.key);
    push({type: 1, modifiers: modifiers(event), code: event.code, key: event.key,
          character: characters.length === 1 ? characters[0].codePointAt(0) : 0});
  });

  // The keys the browser keeps, as buttons: each gives its key with Ctrl.
  for (const button of document.querySelectorAll('button[data-key]')) {
    button.addEventListener('click', () => {
      const code = button.dataset.key;
      push({type: 1, modifiers: 2, code, key: button.dataset.char || code, character: 0});
    });
  }

  document.addEventListener('keyup', event => { if (event.key === 'Alt') event.preventDefault(); });

  // Mouse points in the canvas's own pixels, beyond its edges too (drags); the program
  // knows where its screen and the panel lie.
  function pointOn(event) {
    const box = canvas.getBoundingClientRect();
    return {x: Math.floor((event.clientX - box.left) * canvas.width / Math.max(box.width, 1)),
            y: Math.floor((event.clientY - box.top) * canvas.height / Math.max(box.height, 1))};
  }
  canvas.addEventListener('contextmenu', event => event.preventDefault());
  canvas.addEventListener('mousedown', event => {
    event.preventDefault();
    canvas.focus();
    resumeAudio();
    push(Object.assign(pointOn(event), {type: 2, button: event.button, count: event.detail}));
  });
  canvas.addEventListener('wheel', event => {
    event.preventDefault();
    if (event.deltaY === 0) return;
    push(Object.assign(pointOn(event), {type: 5, count: event.deltaY < 0 ? 1 : -1}));
  }, {passive: false});
  window.addEventListener('mousemove', event => push(Object.assign(pointOn(event), {type: 4})));
  window.addEventListener('mouseup', event => push(Object.assign(pointOn(event), {type: 3, button: event.button})));

  // ---- speaker

  let audio = null, oscillator = null;
  function resumeAudio() { if (audio && audio.state === 'suspended') audio.resume(); }
  function tone(hz) {
    if (!hz && !oscillator) return;
    if (!audio) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      audio = new Context();
    }
    if (oscillator) {
      oscillator.stop();
      oscillator = null;
    }
    if (!hz) return;
    const gain = audio.createGain();
    gain.gain.value = 0.05;
    gain.connect(audio.destination);
    oscillator = audio.createOscillator();
    oscillator.type = 'square';
    oscillator.frequency.value = hz;
    oscillator.connect(gain);
    oscillator.start();
  }

  // ---- drive C:

  const drive = DronvikDrive.create({root: DRIVE, keep: !scriptUrl, say, stored: paths => {
    listFiles();
    if (leaving) leaving.stored(paths);
  }});
  let leaving = null;

  // The program sleeps from now on and never wakes: it is always asleep when the page runs.
  function halt() {
    halted = true;
    if (wakeProgram) wakeProgram();
  }

  // Has the program write its row being edited, while it sleeps.
  function writeEditedRow() {
    if (!halted && programRunning) drive.unguarded(() => _dronvik_write_edited_row());
  }

  // ---- tables in and out

  // A UTF-8 copy of a string in the program's memory, for _free when done.
  function newString(text) {
    const size = lengthBytesUTF8(text) + 1;
    const pointer = _malloc(size);
    stringToUTF8(text, pointer, size);
    return pointer;
  }

  const folderChoice = document.getElementById('folder');
  const fileChoice = document.getElementById('files');
  const folderPath = () => `${DRIVE}/DRONVIK/${folderChoice.value}`;
  // Listed again after every change stored: the file chosen stays chosen.
  function listFiles() {
    const chosen = fileChoice.value;
    fileChoice.length = 1;
    try {
      for (const name of FS.readdir(folderPath()).sort()) {
        if (name.startsWith('.') || !FS.isFile(FS.stat(`${folderPath()}/${name}`).mode)) continue;
        fileChoice.add(new Option(name, name, false, name === chosen));
      }
    } catch (error) { /* the folder is made at the first start */ }
  }
  folderChoice.addEventListener('change', listFiles);
  fileChoice.addEventListener('focus', listFiles);
  fileChoice.addEventListener('mousedown', listFiles);

  const upload = DronvikUpload.create({folderPath, folderName: () => folderChoice.value});
  function storeTables(files) {
    // A stopped tab's drive is another tab's now.
    if (!files.length || halted) return;
    upload.takeAll(files).then(outcome => {
      say(outcome);
      listFiles();
    });
  }
  const fileInput = document.getElementById('file');
  document.getElementById('upload').addEventListener('click', () => fileInput.click());
  fileInput.addEventListener('change', () => {
    storeTables(Array.from(fileInput.files));
    fileInput.value = '';
  });
  document.addEventListener('dragover', event => {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', event => {
    event.preventDefault();
    document.body.classList.remove('dragging');
    storeTables(Array.from(event.dataTransfer.files));
  });

  function offer(name, bytes, type) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], {type}));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }
  document.getElementById('download').addEventListener('click', () => {
    const name = fileChoice.value;
    if (!name) return say('Najprej izberi datoteko.');
    offer(name, FS.readFile(`${folderPath()}/${name}`), 'application/octet-stream');
  });

  // Every file of the table folders, tables and measurement points, in one .zip.
  function allTables() {
    const files = [];
    for (const folder of FOLDERS) {
      const path = `${DRIVE}/DRONVIK/${folder}`;
      let names = [];
      try {
        names = FS.readdir(path).sort();
      } catch (error) { /* not made yet */ }
      for (const name of names) {
        const stat = !name.startsWith('.') && FS.stat(`${path}/${name}`);
        if (stat && FS.isFile(stat.mode)) files.push({name: `${folder}/${name}`, bytes: FS.readFile(`${path}/${name}`), date: stat.mtime});
      }
    }
    return files;
  }
  document.getElementById('download-all').addEventListener('click', () => {
    const files = allTables();
    offer(`dronvik-tabele-${new Date().toISOString().slice(0, 10)}.zip`, DronvikZip.store(files), 'application/zip');
    if (leaving) leaving.downloaded();
    say(`Vse tabele so v eni datoteki .zip (število datotek: ${files.length}).`);
  });

  // Every action in the bar gives the keyboard back to the screen, so that the program's
  // keys reach it and Space or Enter meant for it does not press a button again.
  bar.addEventListener('click', event => { if (event.target.closest('button')) canvas.focus(); });
  bar.addEventListener('change', event => {
    // A text field's change is leaving it, for the next field perhaps.
    if (event.target instanceof HTMLSelectElement || event.target.type === 'file') canvas.focus();
  });

  // ---- start and end

  Module.onAbort = what => say(`Program se je ustavil zaradi napake (${what}); osvežitev strani ga znova zažene.`);

  // A script plays on a drive of its own, fresh and in memory: never on the student's tables.
  const scriptErrors = document.createElement('pre');
  scriptErrors.id = 'script-errors';
  function showScriptError(text) {
    if (!scriptErrors.isConnected) document.body.appendChild(scriptErrors);
    scriptErrors.textContent += `${text}\n`;
  }
  if (scriptUrl) {
    Module.printErr = text => {
      console.error(text);
      showScriptError(text);
    };
  }

  // The program stops here for good, its changes stored; another tab has the drive now.
  function handOver(stolen) {
    if (!stolen) writeEditedRow();
    halt();
    const stored = stolen ? Promise.resolve() : drive.store();
    drive.stop();
    return stored.then(() => {
      document.title = 'Dronvik (ustavljen)';
      DronvikNotice.show('Delovna miza je zdaj odprta v drugem zavihku, zato je tukaj ustavljena. Tvoje tabele so shranjene.',
                         [['Nadaljuj v tem zavihku', () => {
                           DronvikTabs.takeBackAfterReload();
                           leaving.reload();
                         }]]);
    });
  }

  // Drive C: is read from IndexedDB while the program is still downloading (preInit runs as
  // soon as the file system exists; preRun only once the program is there), so the first
  // frame does not wait for it.
  Module.preInit = () => {
    ENV.DRONVIK_C = DRIVE;
    addRunDependency('drive C');
    if (scriptUrl) {
      const shownUrl = scriptUrl.startsWith('data:') ? 'iz povezave' : scriptUrl;
      say(`Predvajam skripto ${shownUrl} na ločenem, praznem pogonu C:; shranjene tabele ostanejo nedotaknjene.`);
      drive.load().then(() => removeRunDependency('drive C'));
      addRunDependency('script');
      fetch(scriptUrl).then(response => response.ok ? response.text() : Promise.reject(response.statusText))
        .then(text => FS.writeFile('/script.txt', text))
        .catch(error => showScriptError(`Skripte ${scriptUrl} ni mogoče prebrati: ${error}`))
        .finally(() => removeRunDependency('script'));
      return;
    }
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
    DronvikTabs.claim({
      waiting: takeOver => DronvikNotice.show('Delovna miza je že odprta v drugem zavihku. Tam lahko delaš naprej ali pa jo prevzameš tukaj (tam se shrani in ustavi).',
                                              [['Prevzemi tukaj', takeOver]]),
      handOver,
    }).then(() => drive.load()).then(() => removeRunDependency('drive C'));
  };

  function runMain(args) {
    const words = ['dronvik', ...args];
    const argv = _malloc(4 * (words.length + 1));
    words.forEach((word, i) => { HEAP32[(argv >> 2) + i] = newString(word); });
    HEAP32[(argv >> 2) + words.length] = 0;
    return ccall('main', 'number', ['number', 'number'], [words.length, argv], {async: true});
  }

  let programRunning = false;
  Module.onRuntimeInitialized = () => {
    drive.track();
    if (!scriptUrl) {
      leaving = DronvikLeaving.watch({writeRow: writeEditedRow, say, store: () => drive.store(),
                                      unsavedWork: () => (programRunning && !halted ? _dronvik_unsaved_work() : 0)});
    }
    listFiles();
    // A student may already be typing in the bar (the class server's join fields) while the
    // program loads: the keys stay there.
    if (!bar.contains(document.activeElement)) canvas.focus();
    programRunning = true;
    const scriptClock = params.get('realtime') === '1' ? ['--realtime'] : [];
    runMain(scriptUrl ? ['--headless', ...scriptClock, '--script', '/script.txt'] : [])
      .then(code => {
        programRunning = false;
        return drive.store().then(() => {
          document.title = `dronvik: exit ${code}`;
          if (scriptUrl && code) showScriptError(`Skripta se je končala z izhodno kodo ${code}.`);
          if (scriptUrl) return;
          say('Program se je končal.');
          DronvikNotice.show('Program se je končal (Alt-X). Tvoje tabele so shranjene.',
                             [['Zaženi znova', () => leaving.reload()],
                              ['Prenesi vse', () => document.getElementById('download-all').click()]]);
        });
      });
  };

  // What a script's `screen` and `trace` items wrote, for the tests.
  const readText = file => FS.readFile(file, {encoding: 'utf8'});

  return {events, shots, counts, show, keepScreen, paint, canvasSize, counted, screenArea, wait, tone, readText};
})();
