// Drive C: of the page, kept in IndexedDB one record per file or folder under its path (the
// database and records IDBFS used, so drives stored before load as they are). What the
// program changed is stored when it next sleeps, in the same task as its writes: a tab that
// is closed or crashes after that keeps it. Only the paths this tab changed are written,
// never the whole drive, so another tab's files are never replaced by this tab's memory.
// Room is what the browser says is left: a write that would not fit fails as a full disk,
// so the program takes its disk-error path instead of losing the file later.
window.DronvikDrive = (() => {
  const DB_NAME = '/C', DB_VERSION = 21, STORE = 'FILE_DATA';
  const ENOSPC = 51;

  function openDatabase() {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open(DB_NAME, DB_VERSION);
      request.onupgradeneeded = () => {
        const files = request.result.objectStoreNames.contains(STORE)
          ? request.transaction.objectStore(STORE) : request.result.createObjectStore(STORE);
        if (!files.indexNames.contains('timestamp')) files.createIndex('timestamp', 'timestamp', {unique: false});
      };
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
      request.onblocked = () => reject(new Error('blocked'));
    });
  }

  function readAll(db) {
    return new Promise((resolve, reject) => {
      const files = db.transaction(STORE, 'readonly').objectStore(STORE);
      const keys = files.getAllKeys(), values = files.getAll();
      values.onsuccess = () => resolve(keys.result.map((path, i) => [path, values.result[i]]));
      values.onerror = () => reject(values.error);
    });
  }

  // `root`: the drive's folder. `keep`: false for a drive that lives in memory only.
  // `say` shows a line to the user; `stored(paths)` follows every change stored.
  function create({root, keep, say, stored}) {
    let db = null;
    let room = Infinity, storageFull = false, guarded = true;
    const dirty = new Set(), known = new Set();
    let flushQueued = false, settled = Promise.resolve(), stopped = false;

    const onDrive = path => typeof path === 'string' && path.startsWith(root + '/');

    function measureRoom() {
      if (!navigator.storage || !navigator.storage.estimate) return Promise.resolve();
      return navigator.storage.estimate().then(({usage, quota}) => { room = quota - usage; }, () => {});
    }

    // The stored drive into memory, parents before their files.
    async function load() {
      FS.mkdir(root);
      if (keep) {
        try {
          db = await openDatabase();
          for (const [path, entry] of (await readAll(db)).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))) {
            if (!onDrive(path) || !entry) continue;
            if (FS.isDir(entry.mode)) FS.mkdirTree(path, entry.mode);
            else FS.writeFile(path, entry.contents, {canOwn: true});
            FS.chmod(path, entry.mode);
            FS.utime(path, entry.timestamp, entry.timestamp);
            known.add(path);
          }
        } catch (error) {
          db = null;
          say('Shramba brskalnika ni dosegljiva: tabele ne bodo ohranjene.');
        }
      }
      await measureRoom();
    }

    function entryOf(path) {
      let stat;
      try {
        stat = FS.stat(path);
      } catch (error) {
        return null;
      }
      if (FS.isDir(stat.mode)) return {timestamp: stat.mtime, mode: stat.mode};
      if (FS.isFile(stat.mode)) return {timestamp: stat.mtime, mode: stat.mode, contents: FS.readFile(path)};
      return null;
    }

    function flush() {
      flushQueued = false;
      if (!db || stopped || !dirty.size) return;
      const paths = [...dirty];
      dirty.clear();
      let transaction;
      try {
        transaction = db.transaction(STORE, 'readwrite');
        const files = transaction.objectStore(STORE);
        for (const path of paths) {
          const entry = entryOf(path);
          if (entry) {
            files.put(entry, path);
            known.add(path);
          } else if (known.delete(path)) {
            files.delete(path);
          }
        }
        // Sent at once, not at the end of the task: a crash right after still commits it.
        if (transaction.commit) transaction.commit();
      } catch (error) {
        failed(paths, error);
        return;
      }
      settled = settled.then(() => new Promise(resolve => {
        transaction.oncomplete = () => {
          storageFull = false;
          measureRoom().then(resolve);
          stored(paths);
        };
        transaction.onabort = () => {
          failed(paths, transaction.error);
          resolve();
        };
      }));
    }

    // What could not be stored is tried again with the next change.
    function failed(paths, error) {
      for (const path of paths) dirty.add(path);
      storageFull = Boolean(error && error.name === 'QuotaExceededError');
      say(storageFull ? 'Shramba brskalnika je polna: zadnje spremembe ne bodo ohranjene.'
                      : 'Shramba brskalnika ni dosegljiva: zadnje spremembe ne bodo ohranjene.');
    }

    function changed(path) {
      if (!onDrive(path)) return;
      dirty.add(path);
      if (!flushQueued && keep) {
        flushQueued = true;
        queueMicrotask(flush);
      }
    }

    // A folder renamed moves everything below it.
    function changedTree(path) {
      changed(path);
      for (const stored of known) if (stored.startsWith(path + '/')) changed(stored);
      try {
        if (!FS.isDir(FS.stat(path).mode)) return;
        for (const name of FS.readdir(path)) if (name !== '.' && name !== '..') changedTree(`${path}/${name}`);
      } catch (error) { /* gone */ }
    }

    const pathOf = target => (typeof target === 'string' ? PATH.normalize(target) : target && FS.getPath(target.node || target));

    // Every change of the drive goes through these.
    function track() {
      const write = FS.write;
      FS.write = function(stream, buffer, offset, length) {
        const path = pathOf(stream);
        if (onDrive(path) && length > 0) {
          if (guarded && (storageFull || length > room)) {
            say('Shramba brskalnika je polna: datoteke ni mogoče shraniti.');
            throw new FS.ErrnoError(ENOSPC);
          }
          room -= length;
        }
        const result = write.apply(this, arguments);
        changed(path);
        return result;
      };
      for (const name of ['mknod', 'unlink', 'mkdir', 'rmdir', 'truncate', 'utime', 'chmod']) {
        const original = FS[name];
        FS[name] = function(target) {
          const result = original.apply(this, arguments);
          changed(pathOf(target));
          return result;
        };
      }
      const rename = FS.rename;
      FS.rename = function(from, to) {
        const result = rename.apply(this, arguments);
        changedTree(PATH.normalize(from));
        changedTree(PATH.normalize(to));
        return result;
      };
    }

    return {
      load,
      track,
      // Stores what is waiting now; resolves once everything asked so far is stored.
      store() {
        flush();
        return settled;
      },
      // Runs `body` without the room check: for the last row written as the tab goes, which
      // must not turn into the program's error box while the page cannot show it.
      unguarded(body) {
        guarded = false;
        try {
          return body();
        } finally {
          guarded = true;
        }
      },
      // From here on nothing is stored: another tab has the drive.
      stop() { stopped = true; },
    };
  }

  return {create};
})();
