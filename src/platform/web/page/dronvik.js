// The page's side of the workbench, run before the program (emcc --pre-js): the canvases
// and their scaling, keyboard and mouse, the speaker, drive C: in IndexedDB, table upload
// and download, and the headless script for tests (?script=URL, ?scale=1).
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
  let panelShown = false;
  const DRIVE = '/C';
  const FOLDERS = ['TABELA', 'SEMAFOR', 'MERITVE'];
  const ENOSPC = 51;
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
        resolve();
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

  // ---- drive C: in IndexedDB

  // Writes go to memory at once and to IndexedDB shortly after. Room is what the browser
  // says is left: a write that would not fit fails as a full disk, so the program takes
  // its disk-error path instead of losing the file at the next reload.
  let room = Infinity, storageFull = false, dirty = false, syncTimer = null, syncing = Promise.resolve();
  function onDrive(path) { return typeof path === 'string' && (path === DRIVE || path.startsWith(DRIVE + '/')); }
  function measureRoom() {
    if (!navigator.storage || !navigator.storage.estimate) return Promise.resolve();
    return navigator.storage.estimate().then(({usage, quota}) => { room = quota - usage; }, () => {});
  }
  function sync() {
    clearTimeout(syncTimer);
    syncTimer = null;
    dirty = false;
    syncing = syncing.then(() => new Promise(resolve => FS.syncfs(false, error => {
      if (error) {
        storageFull = true;
        say('Shramba brskalnika je polna: zadnje spremembe ne bodo ohranjene.');
        resolve();
      } else {
        storageFull = false;
        measureRoom().then(resolve);
      }
    }))).then(listFiles);
    return syncing;
  }
  function changed() {
    dirty = true;
    if (!syncTimer) syncTimer = setTimeout(sync, 300);
  }
  function guardDrive() {
    const write = FS.write;
    FS.write = function(stream, buffer, offset, length, position, canOwn) {
      if (onDrive(stream.path) && length > 0) {
        if (storageFull || length > room) {
          say('Shramba brskalnika je polna: datoteke ni mogoče shraniti.');
          throw new FS.ErrnoError(ENOSPC);
        }
        room -= length;
        changed();
      }
      return write.apply(this, arguments);
    };
    for (const name of ['unlink', 'rename', 'mkdir', 'rmdir', 'truncate', 'utime']) {
      const original = FS[name];
      FS[name] = function(path) {
        const result = original.apply(this, arguments);
        if (onDrive(path)) changed();
        return result;
      };
    }
    document.addEventListener('visibilitychange', () => { if (document.hidden && dirty) sync(); });
    window.addEventListener('pagehide', () => { if (dirty) sync(); });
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
  function listFiles() {
    fileChoice.length = 1;
    try {
      for (const name of FS.readdir(folderPath()).sort()) {
        if (name.startsWith('.') || !FS.isFile(FS.stat(`${folderPath()}/${name}`).mode)) continue;
        fileChoice.add(new Option(name, name));
      }
    } catch (error) { /* the folder is made at the first start */ }
  }
  folderChoice.addEventListener('change', listFiles);
  fileChoice.addEventListener('focus', listFiles);
  fileChoice.addEventListener('mousedown', listFiles);

  function storeTable(file) {
    return file.arrayBuffer().then(buffer => {
      const bytes = new Uint8Array(buffer);
      const data = _malloc(Math.max(bytes.length, 1));
      HEAPU8.set(bytes, data);
      // Called straight, not through ccall: the program is asleep inside Asyncify, which
      // ccall would take for this call going asynchronous.
      const folder = newString(folderChoice.value), name = newString(file.name);
      const problem = UTF8ToString(_dronvik_store_table(folder, name, data, bytes.length));
      [data, folder, name].forEach(pointer => _free(pointer));
      say(problem || `${file.name.toUpperCase()} je v mapi ${folderChoice.value}.`);
      listFiles();
    });
  }
  const fileInput = document.getElementById('file');
  document.getElementById('upload').addEventListener('click', () => fileInput.click());
  fileInput.addEventListener('change', () => {
    if (fileInput.files.length) storeTable(fileInput.files[0]);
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
    if (event.dataTransfer.files.length) storeTable(event.dataTransfer.files[0]);
  });

  document.getElementById('download').addEventListener('click', () => {
    const name = fileChoice.value;
    if (!name) return say('Najprej izberi datoteko.');
    const bytes = FS.readFile(`${folderPath()}/${name}`);
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  });

  // A button of the bar gives the keyboard back to the screen, so that Space or Enter
  // meant for the program does not press the button again.
  for (const button of bar.querySelectorAll('button')) button.addEventListener('click', () => canvases[0].focus());

  // ---- start and end

  Module.onAbort = what => say(`Program se je ustavil zaradi napake (${what}); osvežitev strani ga znova zažene.`);

  Module.preRun = Module.preRun || [];
  Module.preRun.push(() => {
    ENV.DRONVIK_C = DRIVE;
    FS.mkdir(DRIVE);
    FS.mount(IDBFS, {}, DRIVE);
    addRunDependency('drive C');
    FS.syncfs(true, error => {
      if (error) say('Shramba brskalnika ni dosegljiva: tabele ne bodo ohranjene.');
      measureRoom().then(() => removeRunDependency('drive C'));
    });
    if (scriptUrl) {
      addRunDependency('script');
      fetch(scriptUrl).then(response => response.ok ? response.text() : Promise.reject(response.statusText))
        .then(text => FS.writeFile('/script.txt', text))
        .catch(error => say(`Skripte ${scriptUrl} ni mogoče prebrati: ${error}`))
        .finally(() => removeRunDependency('script'));
    }
  });

  function runMain(args) {
    const words = ['dronvik', ...args];
    const argv = _malloc(4 * (words.length + 1));
    words.forEach((word, i) => { HEAP32[(argv >> 2) + i] = newString(word); });
    HEAP32[(argv >> 2) + words.length] = 0;
    return ccall('main', 'number', ['number', 'number'], [words.length, argv], {async: true});
  }

  Module.onRuntimeInitialized = () => {
    guardDrive();
    listFiles();
    layout();
    canvases[0].focus();
    runMain(scriptUrl ? ['--headless', '--script', '/script.txt'] : [])
      .then(code => sync().then(() => {
        document.title = `dronvik: exit ${code}`;
        if (!scriptUrl) say('Program se je končal; osvežitev strani ga znova zažene.');
      }));
  };

  // What a script's `screen` and `trace` items wrote, for the tests.
  const readText = file => FS.readFile(file, {encoding: 'utf8'});

  return {events, shots, show, keepScreen, showPanel, wait, tone, readText};
})();
