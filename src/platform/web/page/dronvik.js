// The page's side of the workbench, run before the program (emcc --pre-js): the canvases
// and their scaling, keyboard and mouse, the speaker, table upload and download, and the
// headless script for tests (?script=URL, ?scale=1). Drive C: (drive.js), the one tab that
// runs it (tabs.js), uploads (upload.js), leaving the page (leaving.js), the .zip of all
// tables (zip.js) and notices over the screen (notice.js) are modules of their own.
Module.dronvikPage = (() => {
  const params = new URLSearchParams(location.search);
  const scriptUrl = params.get('script');
  const nativeSize = params.get('scale') === '1';
  const canvases = [document.getElementById('screen'), document.getElementById('panel')];
  const contexts = canvases.map(canvas => canvas.getContext('2d'));
  const machine = document.getElementById('machine');
  const bar = document.getElementById('bar');
  const messageLine = document.getElementById('message');
  const events = [];
  const shots = {};
  let wakeProgram = null;
  let halted = false;
  let panelShown = false;
  const DRIVE = '/C';
  const FOLDERS = ['TABELA', 'SEMAFOR', 'MERITVE'];
  if (nativeSize) document.body.classList.add('native');

  function say(text) { messageLine.textContent = text; }

  // ---- canvases

  function show(index, rgb, width, height) {
    if (!performance.getEntriesByName('dronvik first frame').length) performance.mark('dronvik first frame');
    const canvas = canvases[index];
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      layout();
    }
    const image = contexts[index].createImageData(width, height);
    const rgba = image.data;
    for (let from = 0, to = 0; from < rgb.length; from += 3, to += 4) {
      rgba[to] = rgb[from];
      rgba[to + 1] = rgb[from + 1];
      rgba[to + 2] = rgb[from + 2];
      rgba[to + 3] = 255;
    }
    contexts[index].putImageData(image, 0, 0);
  }

  function keepScreen(name) {
    const canvas = canvases[0];
    const rgba = contexts[0].getImageData(0, 0, canvas.width, canvas.height).data;
    const rgb = new Uint8Array(canvas.width * canvas.height * 3);
    for (let from = 0, to = 0; from < rgba.length; from += 4, to += 3) {
      rgb[to] = rgba[from];
      rgb[to + 1] = rgba[from + 1];
      rgb[to + 2] = rgba[from + 2];
    }
    shots[name] = {width: canvas.width, height: canvas.height, rgb};
  }

  function showPanel(shown) {
    panelShown = shown;
    canvases[1].style.display = shown ? '' : 'none';
    layout();
  }

  // The screen is a 4:3 picture, 640x480 units; the panel stands beside it at the same
  // scale. A whole number of pixels per unit where that fits keeps every pixel sharp.
  function layout() {
    if (nativeSize) return;
    const panelUnits = panelShown ? canvases[1].width : 0;
    const roomWide = window.innerWidth, roomHigh = window.innerHeight - bar.offsetHeight;
    const fit = Math.min(roomWide / (640 + panelUnits), roomHigh / 480);
    const scale = fit >= 1 ? Math.floor(fit) : fit;
    machine.style.height = `${roomHigh}px`;
    canvases[0].style.width = `${Math.floor(640 * scale)}px`;
    canvases[0].style.height = `${Math.floor(480 * scale)}px`;
    canvases[1].style.width = `${Math.floor(panelUnits * scale)}px`;
    canvases[1].style.height = `${Math.floor(480 * scale)}px`;
  }
  window.addEventListener('resize', layout);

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

  // Keys the browser keeps for itself (Ctrl-W, Ctrl-T, Ctrl-N, F11, ...) never arrive;
  // the help lists them with their alternatives. Devtools (F12) stay reachable.
  document.addEventListener('keydown', event => {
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

  // Mouse points in the canvas's own pixels, beyond its edges too (drags).
  function pointOn(canvas, event) {
    const box = canvas.getBoundingClientRect();
    return {x: Math.floor((event.clientX - box.left) * canvas.width / Math.max(box.width, 1)),
            y: Math.floor((event.clientY - box.top) * canvas.height / Math.max(box.height, 1))};
  }
  let panelButtons = 0;
  canvases.forEach((canvas, index) => {
    canvas.addEventListener('contextmenu', event => event.preventDefault());
    canvas.addEventListener('mousedown', event => {
      event.preventDefault();
      canvases[0].focus();
      resumeAudio();
      if (index === 1) panelButtons |= 1 << event.button;
      push(Object.assign(pointOn(canvas, event), {type: 2, button: event.button, count: event.detail, onPanel: index === 1}));
    });
    canvas.addEventListener('wheel', event => {
      event.preventDefault();
      if (event.deltaY === 0) return;
      push(Object.assign(pointOn(canvas, event), {type: 5, count: event.deltaY < 0 ? 1 : -1, onPanel: index === 1}));
    }, {passive: false});
  });
  window.addEventListener('mousemove', event => {
    const onPanel = panelButtons !== 0;
    push(Object.assign(pointOn(canvases[onPanel ? 1 : 0], event), {type: 4, button: event.buttons, onPanel}));
  });
  window.addEventListener('mouseup', event => {
    const onPanel = (panelButtons & (1 << event.button)) !== 0;
    panelButtons &= ~(1 << event.button);
    push(Object.assign(pointOn(canvases[onPanel ? 1 : 0], event), {type: 3, button: event.button, onPanel}));
  });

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

  // A button of the bar gives the keyboard back to the screen, so that Space or Enter
  // meant for the program does not press the button again.
  for (const button of bar.querySelectorAll('button')) button.addEventListener('click', () => canvases[0].focus());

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
    layout();
    canvases[0].focus();
    programRunning = true;
    runMain(scriptUrl ? ['--headless', '--script', '/script.txt'] : [])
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

  return {events, shots, show, keepScreen, showPanel, wait, tone, readText};
})();
