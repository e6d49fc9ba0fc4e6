// The files of the programs' folder, kept in the browser's IndexedDB one record a file:
// a save, an upload or a delete touches that one file, so that pages open in several
// tabs never write over each other's files. The records are those the page kept before
// (emscripten's IDBFS format: key "/dos/NAME", value {timestamp, mode, contents}), so
// files kept by an earlier page are still found.
'use strict';

window.MorvaStore = (function () {
  const VERSION = 21;
  const STORE = 'FILE_DATA';
  const FILE_MODE = 0o100666;
  let opened = null;

  function request(r) {
    return new Promise((resolve, reject) => {
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
  }

  function open(folder) {
    if (!opened) {
      opened = new Promise((resolve, reject) => {
        const r = indexedDB.open(folder, VERSION);
        r.onupgradeneeded = () => {
          const db = r.result;
          const files = db.objectStoreNames.contains(STORE) ? r.transaction.objectStore(STORE) : db.createObjectStore(STORE);
          if (!files.indexNames.contains('timestamp')) files.createIndex('timestamp', 'timestamp', {unique: false});
        };
        r.onsuccess = () => {
          const db = r.result;
          // Another page of a newer version wants the database: let it have it.
          db.onversionchange = () => { db.close(); opened = null; };
          resolve(db);
        };
        r.onerror = () => { opened = null; reject(r.error); };
        r.onblocked = () => { opened = null; reject(new Error('another page holds the files')); };
      });
    }
    return opened;
  }

  async function files(folder, mode) {
    return (await open(folder)).transaction(STORE, mode).objectStore(STORE);
  }

  // A change counts once its transaction has committed: a reload right after finds it.
  async function change(folder, act) {
    const tx = (await open(folder)).transaction(STORE, 'readwrite');
    act(tx.objectStore(STORE));
    await new Promise((resolve, reject) => {
      tx.oncomplete = resolve;
      tx.onerror = tx.onabort = () => reject(tx.error || new Error('not kept'));
    });
  }

  function isFile(mode) { return (mode & 0o170000) === 0o100000; }

  return {
    // Every file of the folder as a Map of name to bytes, read fresh.
    async all(folder) {
      const store = await files(folder, 'readonly');
      const prefix = folder + '/';
      const range = IDBKeyRange.bound(prefix, prefix + '\uffff');
      const [keys, values] = await Promise.all([request(store.getAllKeys(range)), request(store.getAll(range))]);
      const out = new Map();
      keys.forEach((key, i) => {
        const name = key.slice(prefix.length);
        const v = values[i];
        if (name && !name.includes('/') && v && isFile(v.mode) && v.contents instanceof Uint8Array) out.set(name, v.contents);
      });
      return out;
    },
    put(folder, name, bytes) {
      return change(folder, (s) => s.put({timestamp: new Date(), mode: FILE_MODE, contents: bytes}, folder + '/' + name));
    },
    remove(folder, name) {
      return change(folder, (s) => s.delete(folder + '/' + name));
    },
  };
})();
