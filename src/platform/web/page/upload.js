// Tables uploaded into a table folder of drive C: through the bar's button or dropped on the
// page, each file on its own. A name that is there already is replaced, kept beside or left
// as the user answers; a table the program has open is never replaced beneath it.
window.DronvikUpload = (() => {
  // The first bytes the program needs to tell a table's kind from its header.
  const HEADER_BYTES = 256;

  // A UTF-8 copy of a string in the program's memory, for _free when done.
  function newString(text) {
    const size = lengthBytesUTF8(text) + 1;
    const pointer = _malloc(size);
    stringToUTF8(text, pointer, size);
    return pointer;
  }

  function newBytes(bytes) {
    const pointer = _malloc(Math.max(bytes.length, 1));
    HEAPU8.set(bytes, pointer);
    return pointer;
  }

  // A call into the program with strings and bytes, which it answers with a string. Called
  // straight, not through ccall: the program is asleep inside Asyncify, which ccall would
  // take for this call going asynchronous.
  function ask(exported, ...values) {
    const pointers = [];
    const args = values.map(value => {
      if (typeof value === 'number') return value;
      const pointer = typeof value === 'string' ? newString(value) : newBytes(value);
      pointers.push(pointer);
      return pointer;
    });
    const answer = exported(...args);
    const text = typeof answer === 'number' && answer ? UTF8ToString(answer) : '';
    pointers.forEach(pointer => _free(pointer));
    return text;
  }

  // Replace / Keep both / Cancel, asked in the page; resolves with 'replace', 'both' or null.
  function askAboutName(folder, name) {
    return new Promise(resolve => {
      const dialog = document.createElement('dialog');
      dialog.className = 'question';
      const line = document.createElement('p');
      line.textContent = `V mapi ${folder} že je tabela ${name}. Jo zamenjam z naloženo?`;
      dialog.appendChild(line);
      const answers = [['Zamenjaj', 'replace'], ['Obdrži obe', 'both'], ['Prekliči', null]];
      for (const [label, answer] of answers) {
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = label;
        button.addEventListener('click', () => dialog.close(answer || ''));
        dialog.appendChild(button);
      }
      for (const type of ['keydown', 'keyup']) dialog.addEventListener(type, event => event.stopPropagation());
      dialog.addEventListener('close', () => {
        dialog.remove();
        document.getElementById('screen').focus();
        resolve(dialog.returnValue || null);
      });
      document.body.appendChild(dialog);
      dialog.showModal();
    });
  }

  // `folderPath()`: the chosen folder on drive C:; `folderName()`: its name; `say` shows
  // the outcome; `replaced(name)` follows a table stored over another.
  function create({folderPath, folderName}) {
    const namesInFolder = () => {
      try {
        return FS.readdir(folderPath()).map(name => name.toUpperCase());
      } catch (error) {
        return [];
      }
    };

    // The first name PROBA1.DAT, PROBA2.DAT, ... that is free, still of eight letters at most.
    function freeName(name) {
      const taken = namesInFolder();
      const base = name.slice(0, name.lastIndexOf('.'));
      for (let number = 1; ; ++number) {
        const candidate = `${base.slice(0, 8 - String(number).length)}${number}.DAT`;
        if (!taken.includes(candidate.toUpperCase())) return candidate;
      }
    }

    // One file: the sentence that says what became of it.
    async function take(file) {
      // A name typed on a Mac arrives decomposed (c and a combining caron): the program's
      // code page has only the composed letters.
      let name = file.name.normalize('NFC');
      const folder = folderName();
      let bytes;
      try {
        bytes = new Uint8Array(await file.arrayBuffer());
      } catch (error) {
        return `Datoteke ${name} ni mogoče prebrati: ni shranjena.`;
      }
      const check = () => ask(_dronvik_upload_problem, folder, name, bytes.subarray(0, HEADER_BYTES), Math.min(bytes.length, HEADER_BYTES), bytes.length);
      let problem = check();
      if (problem) return problem;
      let keptBeside = null;
      if (namesInFolder().includes(name.toUpperCase())) {
        const answer = await askAboutName(folder, name.toUpperCase());
        if (!answer) return `${name.toUpperCase()} ni naložena: ostala je, kot je bila.`;
        if (answer === 'both') {
          keptBeside = name.toUpperCase();
          name = freeName(name);
        }
        // The program may have opened it while the question was open.
        problem = check();
        if (problem) return problem;
      }
      problem = ask(_dronvik_store_table, folder, name, bytes, bytes.length);
      if (problem) return problem;
      ask(_dronvik_table_replaced, folder, name);
      return keptBeside ? `${name.toUpperCase()} je v mapi ${folder}; ${keptBeside} je ostala, kot je bila.`
                        : `${name.toUpperCase()} je v mapi ${folder}.`;
    }

    // Several files one after the other: the sentences of all of them.
    async function takeAll(files) {
      const outcomes = [];
      for (const file of Array.from(files)) outcomes.push(await take(file));
      return outcomes.join(' ');
    }

    return {takeAll};
  }

  return {create};
})();
