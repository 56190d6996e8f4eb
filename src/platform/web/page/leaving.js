// As the student leaves the page: the row being edited is written and stored when the tab is
// hidden or closed; closing asks first while a row is unsaved or a table runs, and once
// when tables changed since "Prenesi vse" last saved a copy of them.
window.DronvikLeaving = {
  // `writeRow()` has the program write its row being edited, `unsavedWork()` tells whether
  // a row is unsaved or a run is on, `store()` stores the drive's changes, `say` shows a line.
  watch({writeRow, unsavedWork, store, say}) {
    let changesNotDownloaded = false, reminded = false, touched = false, quiet = false;
    const leave = () => {
      writeRow();
      store();
    };
    document.addEventListener('visibilitychange', () => { if (document.hidden) leave(); });
    window.addEventListener('pagehide', leave);
    window.addEventListener('beforeunload', event => {
      if (quiet) return;
      const work = unsavedWork();
      const remind = changesNotDownloaded && !reminded;
      if (!work && !remind) return;
      if (work) say(work & 2 ? 'Tabela še teče: ustavi jo, preden zapreš stran.' : 'Vrstica, ki jo urejaš, še ni shranjena.');
      else say('Shrani kopijo svojih tabel: »Prenesi vse« jih prenese v eni datoteki .zip.');
      reminded = reminded || remind;
      event.preventDefault();
      event.returnValue = '';
    });
    // Only what the student changed counts, not the first start's sample tables.
    for (const type of ['keydown', 'mousedown', 'drop', 'change']) document.addEventListener(type, () => { touched = true; }, true);
    return {
      // Paths of the drive just stored.
      stored(paths) {
        if (touched && paths.some(path => /\/DRONVIK\/(TABELA|SEMAFOR|MERITVE)\//i.test(path))) changesNotDownloaded = true;
      },
      downloaded() { changesNotDownloaded = false; },
      // The page reloads itself (to start again): nothing to ask.
      reload() {
        quiet = true;
        location.reload();
      },
    };
  },
};
