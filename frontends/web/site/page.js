// The page around the emulated PC (morva.js): the chooser, the screen, the keys, the
// files kept in the browser. index.html?program=applicant|boardad[&args=...] starts a
// program at once.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const params = new URLSearchParams(location.search);
  const folder = '/dos';  // the programs' current directory, kept in IndexedDB

  // The page's state, also for tests and the curious (window.morvaPage).
  const page = {
    module: null,
    program: null,
    args: '',
    running: false,
    status: null,   // the last run's exit status
    frames: 0,      // pictures presented
    bells: 0,       // tones the PC speaker started
    firstFrameMs: null,  // performance.now() of the first picture of a run
    output: [],     // what the program wrote to standard output and error
    error: null,
    onPicture: null,  // called after each new picture is on the scale-1 canvas
  };
  window.morvaPage = page;

  const screen = $('screen');
  const screenContext = screen.getContext('2d');
  const picture = $('picture');  // the emulated screen at scale 1: 320x200 or 720x400
  const pictureContext = picture.getContext('2d');
  const typing = $('typing');
  let layoutMap = null;  // the user's layout: code to the character without Shift

  function note(text) { $('file-note').textContent = text; }
  let registerWorker = () => {};
  function say(text) { $('machine-note').textContent = text; }
  const pageTitle = document.title;
  // &embed=1: the screen alone, for an iframe on another site.
  const embedded = params.get('embed') === '1';
  if (embedded) document.body.classList.add('embed');

  // ---- Strings into the module's shared buffer (web_exports.cpp) ----
  function putStrings(strings) {
    const M = page.module;
    const base = M._MorvaWebBuffer();
    const size = M._MorvaWebBufferSize();
    let offset = 0;
    for (const s of strings) {
      const room = size - offset;
      if (room <= 1) break;
      const written = M.stringToUTF8(s, base + offset, room);
      offset += written + 1;
    }
  }

  // ---- Files ----
  // The store (store.js) is what counts: each save, upload and delete changes one file
  // there, and each listing reads it fresh and brings the folder up to date with it, so
  // that another tab's files appear here and nothing of theirs is lost.
  const store = window.MorvaStore;
  const recordSize = 2000;  // an application is one record of this many bytes
  const largestUpload = 1024 * 1024;
  let known = new Set();  // the names the last listing showed

  function inFolder(name) {
    try {
      return page.module.FS.readFile(folder + '/' + name);
    } catch (e) {
      return null;
    }
  }

  function same(x, y) {
    if (x.length !== y.length) return false;
    for (let i = 0; i < x.length; i++) if (x[i] !== y[i]) return false;
    return true;
  }

  let fileUrls = [];
  let listing = Promise.resolve();
  function showFiles() {
    listing = listing.then(listFiles, (err) => note('The browser would not give the files back: ' + err));
    return listing;
  }

  async function listFiles() {
    const M = page.module;
    const kept = await store.all(folder);
    for (const [name, bytes] of kept) {
      const here = inFolder(name);
      if (!here || !same(here, bytes)) M.FS.writeFile(folder + '/' + name, bytes);
    }
    // Deleted in another tab since the last listing.
    for (const name of known) {
      if (!kept.has(name) && inFolder(name)) M.FS.unlink(folder + '/' + name);
    }
    known = new Set(kept.keys());
    const list = $('file-list');
    fileUrls.forEach((u) => URL.revokeObjectURL(u));
    fileUrls = [];
    list.textContent = '';
    const names = [...kept.keys()].sort((x, y) => x.localeCompare(y));
    for (const name of names) {
      const data = kept.get(name);
      const url = URL.createObjectURL(new Blob([data], {type: 'application/octet-stream'}));
      fileUrls.push(url);
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.href = url;
      link.download = name;
      link.textContent = name;
      const remove = document.createElement('button');
      remove.type = 'button';
      remove.className = 'delete';
      remove.textContent = 'Delete';
      remove.setAttribute('aria-label', 'Delete ' + name);
      remove.addEventListener('click', () => deleteFile(name));
      item.append(link, ' (' + data.length + ' bytes) ', remove);
      list.append(item);
    }
    $('no-files').hidden = names.length > 0;
  }

  async function deleteFile(name) {
    if (!window.confirm('Delete ' + name + ' from this browser? It cannot be brought back.')) return;
    try {
      await store.remove(folder, name);
      if (inFolder(name)) page.module.FS.unlink(folder + '/' + name);
      note('Deleted ' + name + '.');
    } catch (err) {
      note('The browser would not delete ' + name + ': ' + err);
    }
    await showFiles();
  }

  async function keep(name, bytes) {
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist();
    try {
      await store.put(folder, name, bytes);
    } catch (err) {
      note('The browser would not keep ' + name + ': ' + err);
    }
  }

  // A program's save goes to the browser's storage when the file is closed.
  function keepWrites(FS) {
    const close = FS.close;
    FS.close = function (stream) {
      const writing = (stream.flags & 3) !== 0;  // opened to write (O_WRONLY or O_RDWR)
      const path = stream.path;
      const result = close.apply(this, arguments);
      if (writing && path && path.startsWith(folder + '/') && !path.slice(folder.length + 1).includes('/')) {
        const name = path.slice(folder.length + 1);
        const bytes = inFolder(name);
        if (bytes) keep(name, bytes).then(showFiles);
      }
      return result;
    };
  }

  // A name the file can have in the folder: the base name, nothing that leaves it.
  function uploadName(name) {
    const base = name.split(/[\\/]/).pop();
    if (!base || base === '.' || base === '..' || base.includes('\0') || base.length > 255) return null;
    return base;
  }

  // What to say of a file that is no application: the viewer opens it all the same.
  function notAnApplication(name, size) {
    if (size === recordSize && /\.app$/i.test(name)) return null;
    if (size < recordSize) return name + ' is ' + size + ' bytes, shorter than an application (' + recordSize +
        '): not an application; the viewer stops on it with runtime error 100.';
    if (size > recordSize) return name + ' is ' + size + ' bytes, not an application (' + recordSize +
        '); the viewer shows its first ' + recordSize + '.';
    return name + ' has an application\'s size but not its .APP name: the viewer opens it by its name.';
  }

  async function upload(files) {
    const added = [];
    const notes = [];
    for (const file of files) {
      const name = uploadName(file.name);
      if (!name) {
        notes.push('"' + file.name + '" has no name a file can have here; not added.');
        continue;
      }
      if (file.size > largestUpload) {
        notes.push(name + ' is larger than ' + largestUpload + ' bytes; not added.');
        continue;
      }
      const bytes = new Uint8Array(await file.arrayBuffer());
      await keep(name, bytes);
      added.push(name);
      const odd = notAnApplication(name, bytes.length);
      if (odd) notes.push(odd);
    }
    await showFiles();
    if (added.length) notes.unshift('Added ' + added.join(', ') + ': the viewer opens it by name.');
    note(notes.join(' '));
  }

  // ---- The screen ----
  // The largest 4:3 box that fits, in CSS pixels. The canvas's own pixels are whole
  // multiples of the picture's (sharp), scaled down smoothly by the browser to the box:
  // every picture pixel a crisp block whose edge may blend, as the window shows it.
  function layout() {
    const w = picture.width, h = picture.height;
    if (!w || !h) return;
    let availW, availH;
    if (document.fullscreenElement === $('stage')) {
      availW = window.innerWidth;
      availH = window.innerHeight;
    } else {
      const used = $('bar').offsetHeight + $('touch-keys').offsetHeight +
          ($('ended').hidden ? 0 : $('ended').offsetHeight) + $('machine-note').offsetHeight;
      // The stage's padding leaves room for the focus outline.
      availW = document.documentElement.clientWidth - (embedded ? 0 : 4);
      availH = Math.max(120, window.innerHeight - used - (embedded ? 0 : 4));
    }
    const ratio = window.devicePixelRatio || 1;
    // Never below 320x240 device pixels (the 320x200 picture at 4:3): a smaller
    // window scrolls instead of blurring the picture.
    const boxW = Math.max(Math.ceil(320 / ratio), Math.floor(Math.min(availW, availH * 4 / 3)));
    const boxH = Math.max(Math.ceil(240 / ratio), Math.floor(boxW * 3 / 4));
    const kx = Math.max(1, Math.ceil(boxW * ratio / w));
    const ky = Math.max(1, Math.ceil(boxH * ratio / h));
    screen.style.width = boxW + 'px';
    screen.style.height = boxH + 'px';
    if (screen.width !== kx * w || screen.height !== ky * h) {
      screen.width = kx * w;
      screen.height = ky * h;
    }
    draw();
  }

  function draw() {
    screenContext.imageSmoothingEnabled = false;
    screenContext.drawImage(picture, 0, 0, screen.width, screen.height);
  }

  // At each of the browser's frames: the machine's picture, when it changed (at most
  // once a frame of the emulated display, 70.086 a second).
  function frame() {
    requestAnimationFrame(frame);
    const M = page.module;
    if (!M || !page.program) return;
    const pixels = M._MorvaWebPresent();
    if (!pixels) return;
    const w = M._MorvaWebPictureWidth(), h = M._MorvaWebPictureHeight();
    const resized = picture.width !== w || picture.height !== h;
    if (resized) {
      picture.width = w;
      picture.height = h;
    }
    pictureContext.putImageData(new ImageData(new Uint8ClampedArray(M.HEAPU8.buffer, pixels, w * h * 4), w, h), 0, 0);
    if (resized) layout(); else draw();
    page.frames++;
    if (page.firstFrameMs === null) {
      page.firstFrameMs = performance.now();
      $('loading').hidden = true;
      registerWorker();
    }
    if (page.onPicture) page.onPicture(picture);
  }

  // ---- Keys ----
  function modifierBits(e) {
    let bits = 0;
    if (e.shiftKey) bits |= 1;
    if (e.ctrlKey) bits |= 2;
    if (e.altKey) bits |= 4;
    if (e.getModifierState && e.getModifierState('AltGraph')) bits |= 8;
    // Num Lock, or a keypad that types digits without one (as on a Mac).
    const typesDigit = /^Numpad(\d|Decimal)$/.test(e.code) && /^[\d.,]$/.test(e.key);
    if ((e.getModifierState && e.getModifierState('NumLock')) || typesDigit) bits |= 16;
    return bits;
  }

  function single(text) { return [...text].length === 1; }

  // What the key types without Shift on the user's layout (0 when not known).
  function labelOf(e) {
    const known = layoutMap && layoutMap.get(e.code);
    if (known && single(known)) return known.codePointAt(0);
    if (single(e.key)) return (e.shiftKey ? e.key.toLowerCase() : e.key).codePointAt(0);
    return 0;
  }

  // The browser's own keys, which stay with it while the screen has the focus: reload,
  // address, tabs, windows, zoom, find, print, full screen, paste (which the page types
  // as keys) and Tab out of the screen. The programs need none of them; the strip's Tab
  // button types a Tab. Cmd on a Mac is the browser's.
  const browserKeys = new Set([
    'F5', 'C+F5', 'C+KeyR', 'CS+KeyR',                       // reload
    'C+KeyL', 'A+KeyD', 'F6', 'S+F6',                         // address
    'C+KeyT', 'C+KeyW', 'CS+KeyT', 'CS+KeyW', 'C+Tab', 'CS+Tab',
    'C+PageUp', 'C+PageDown', 'C+F4',                          // tabs
    'C+KeyN', 'CS+KeyN', 'A+F4',                               // windows
    'C+Equal', 'CS+Equal', 'C+Minus', 'CS+Minus', 'C+Digit0',
    'C+NumpadAdd', 'C+NumpadSubtract', 'C+Numpad0',            // zoom
    'C+KeyF', 'F3', 'S+F3', 'C+KeyG', 'CS+KeyG',               // find
    'C+KeyP',                                                  // print
    'F11',                                                     // full screen
    'C+KeyV', 'S+Insert',                                      // paste
    'Tab', 'S+Tab',                                            // out of the screen
  ]);
  for (let d = 1; d <= 9; d++) browserKeys.add('C+Digit' + d);  // the n-th tab

  function browserKeeps(e) {
    if (e.metaKey) return true;
    // Ctrl with Alt is the program's, or AltGr typing a character.
    if (e.ctrlKey && e.altKey) return false;
    const held = (e.ctrlKey ? 'C' : '') + (e.shiftKey ? 'S' : '');
    const name = (e.altKey && !e.ctrlKey ? 'A+' : held ? held + '+' : '') + e.code;
    return browserKeys.has(name);
  }

  function keyDown(e, textElsewhere) {
    if (!page.running || e.isComposing || e.keyCode === 229 || browserKeeps(e)) return;
    putStrings([e.code, single(e.key) ? e.key : '']);
    const M = page.module;
    if (M._MorvaWebKeyDown(modifierBits(e), labelOf(e), e.repeat ? 1 : 0, textElsewhere ? 1 : 0)) {
      e.preventDefault();
      M.morvaWake();
    }
  }

  function keyUp(e) {
    if (!page.running) return;
    putStrings([e.code]);
    page.module._MorvaWebKeyUp();
    page.module.morvaWake();
  }

  function sendText(text) {
    if (!page.running || !text) return;
    putStrings([text]);
    page.module._MorvaWebText();
    page.module.morvaWake();
  }

  function sendKey(code, modifiers) {
    if (!page.running) return;
    putStrings([code, '']);
    page.module._MorvaWebKeyDown(modifiers, 0, 0, 0);
    page.module.morvaWake();
  }

  function releaseKey(code) {
    if (!page.running) return;
    putStrings([code]);
    page.module._MorvaWebKeyUp();
  }

  // A paste types the text as keys, as fast as the BIOS buffer takes them (web_host.h).
  // The shared buffer takes the text in pieces, cut between characters.
  const largestPaste = 4096;
  function paste(text) {
    if (!page.running || !text) return;
    const M = page.module;
    const chars = [...text.replace(/\r\n?/g, '\n')];
    let typed = 0;
    for (let i = 0; i < Math.min(chars.length, largestPaste); i += 200) {
      putStrings([chars.slice(i, Math.min(i + 200, largestPaste)).join('')]);
      typed += M._MorvaWebPaste();
    }
    M.morvaWake();
    say(chars.length > largestPaste ? 'Pasted the first ' + largestPaste + ' characters as ' + typed + ' keys.'
                                    : 'Pasting ' + typed + ' keys.');
  }
  document.addEventListener('paste', (e) => {
    const active = document.activeElement;
    if (active !== screen && active !== typing) return;
    e.preventDefault();
    paste(e.clipboardData ? e.clipboardData.getData('text/plain') : '');
  });

  function loseFocus() { if (page.module && page.program) page.module._MorvaWebLoseFocus(); }

  screen.addEventListener('keydown', (e) => keyDown(e, false));
  screen.addEventListener('keyup', keyUp);
  screen.addEventListener('blur', loseFocus);
  // Where the keys go: the outline while the screen has them, a word when it has not.
  const focusHint = () => {
    $('focus-hint').hidden = !page.running || document.activeElement === screen || document.activeElement === typing;
  };
  for (const el of [screen, typing]) {
    el.addEventListener('focus', focusHint);
    el.addEventListener('blur', () => setTimeout(focusHint, 0));
  }
  screen.addEventListener('pointerdown', () => screen.focus());

  // The system keyboard's field: keys that are no text go as keys; text comes as it is
  // typed or when an input method has put it together. The field keeps one space so
  // that a phone keyboard's Backspace has something to delete.
  typing.addEventListener('keydown', (e) => keyDown(e, true));
  typing.addEventListener('keyup', keyUp);
  typing.addEventListener('blur', () => { loseFocus(); $('keyboard-button').classList.remove('on'); });
  typing.addEventListener('beforeinput', (e) => {
    switch (e.inputType) {
      case 'insertFromPaste':
        e.preventDefault();
        paste((e.dataTransfer && e.dataTransfer.getData('text/plain')) || e.data || '');
        break;
      case 'insertText':
      case 'insertReplacementText':
        e.preventDefault();
        sendText(e.data || (e.dataTransfer && e.dataTransfer.getData('text/plain')) || '');
        break;
      case 'insertLineBreak':
      case 'insertParagraph':
        e.preventDefault();
        sendKey('Enter', 0);
        releaseKey('Enter');
        break;
      case 'deleteContentBackward':
        e.preventDefault();
        sendKey('Backspace', 0);
        releaseKey('Backspace');
        break;
      default:
        break;  // composition: taken at its end
    }
  });
  typing.addEventListener('compositionend', (e) => {
    sendText(e.data);
    typing.value = ' ';
  });

  // The strip of keys: each button is a key held while pressed. Pressing one leaves the
  // focus where it is, so the system keyboard stays up.
  for (const button of $('touch-keys').querySelectorAll('button[data-code]')) {
    const code = button.dataset.code;
    const modifiers = Number(button.dataset.modifiers || 0);
    let held = false;
    const up = () => { if (held) { held = false; releaseKey(code); } };
    button.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      if (document.activeElement !== typing) screen.focus();
      held = true;
      sendKey(code, modifiers);
    });
    button.addEventListener('pointerup', up);
    button.addEventListener('pointercancel', up);
    button.addEventListener('pointerleave', up);
    button.addEventListener('contextmenu', (e) => e.preventDefault());
  }

  $('keyboard-button').addEventListener('pointerdown', (e) => e.preventDefault());
  $('keyboard-button').addEventListener('click', () => {
    if ($('keyboard-button').classList.contains('on')) {
      typing.blur();
      $('keyboard-button').classList.remove('on');
      screen.focus();
    } else {
      typing.value = ' ';
      typing.focus();
      $('keyboard-button').classList.add('on');
    }
  });

  $('break-button').addEventListener('click', () => {
    if (!page.running) return;
    page.module._MorvaWebBreak();
    page.module.morvaWake();
    screen.focus();
  });

  $('fullscreen-button').addEventListener('click', async () => {
    const stage = $('stage');
    if (!stage.requestFullscreen) return;
    await stage.requestFullscreen();
    // Esc is the programs' key: held, it leaves full screen (where the browser allows).
    if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape']).catch(() => {});
    screen.focus();
  });
  document.addEventListener('fullscreenchange', layout);
  window.addEventListener('resize', layout);

  // ---- Sound ----
  const sound = window.MorvaSound;
  page.sound = sound;
  let speakerOn = false;
  function hearSpeaker(on, hz, atMs) {
    if (on && !speakerOn) page.bells++;
    speakerOn = on;
    sound.change(on, hz, atMs);
  }
  function showSound() {
    const b = $('sound-button');
    b.title = "The PC speaker's beeps: " + (sound.enabled ? 'on' : 'off');
    b.setAttribute('aria-pressed', sound.enabled ? 'true' : 'false');
  }
  $('sound-button').addEventListener('click', () => {
    sound.setEnabled(!sound.enabled);
    showSound();
    if (page.running) screen.focus();
  });
  showSound();
  // The visitor's first click or key lets the sound start (a page's own events do not).
  for (const kind of ['pointerdown', 'keydown']) {
    document.addEventListener(kind, (e) => { if (e.isTrusted) sound.unlock(); }, true);
  }

  // ---- Programs ----
  function ended(status) {
    if (status === -1) {  // the module has no program of that name
      page.program = null;
      page.running = false;
      $('machine').hidden = true;
      $('title').textContent = '';
      $('break-button').hidden = true;
      $('fullscreen-button').hidden = true;
      document.title = pageTitle;
      document.body.classList.remove('embed');
      showChooser();
      note('There is no program "' + params.get('program') + '" here: choose one of these.');
      return;
    }
    page.running = false;
    page.status = status;
    $('focus-hint').hidden = true;
    // The last screen stays, beside the way to start again.
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    $('break-button').hidden = true;
    $('ended-text').textContent = page.program + (status === 0 ? ' has ended.' :
        typeof status === 'number' ? ' ended with status ' + status + '.' : ' stopped: ' + status);
    $('ended').hidden = embedded;
    layout();
    if (page.program === 'applicant') showFiles();
  }

  function start() {
    const M = page.module;
    say('');
    page.running = true;
    page.status = null;
    page.firstFrameMs = null;
    $('ended').hidden = true;
    $('break-button').hidden = false;
    layout();
    putStrings([page.program, page.args]);
    screen.focus();
    M.ccall('MorvaWebRun', 'number', [], [], {async: true}).then(ended, (err) => {
      page.error = String(err);
      ended(page.error);
    });
  }

  function showChooser() {
    $('chooser').hidden = false;
    $('files').hidden = false;
  }

  function showMachine() {
    $('machine').hidden = false;
    $('fullscreen-button').hidden = !$('stage').requestFullscreen;
    $('files').hidden = page.program !== 'applicant';
    $('title').textContent = page.program + (page.args ? ' ' + page.args : '');
    document.title = page.program + ' - Morva';
    if (navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches) document.body.classList.add('touch');
    picture.width = 720;  // text mode until the program says otherwise
    picture.height = 400;
    layout();
  }

  $('again').addEventListener('click', start);
  // Embedded there is no bar: a click on the ended program's screen starts it again.
  screen.addEventListener('click', () => { if (embedded && page.module && page.program && !page.running) start(); });
  // Back in this tab: what the others kept meanwhile.
  document.addEventListener('visibilitychange', () => { if (!document.hidden && page.module) showFiles(); });
  $('upload').addEventListener('change', (e) => {
    upload([...e.target.files]).finally(() => { e.target.value = ''; });
  });

  if (navigator.keyboard && navigator.keyboard.getLayoutMap) {
    navigator.keyboard.getLayoutMap().then((m) => { layoutMap = m; }, () => {});
  }

  // Without WebAssembly nothing runs: say so instead of a black box.
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function' ||
      typeof createMorva !== 'function') {
    $('no-wasm').hidden = false;
    $('sound-button').hidden = true;
    $('machine').hidden = true;
    $('chooser').hidden = true;
    page.error = 'no WebAssembly';
    return;
  }

  // After one visit the page opens without the network (sw.js). Registered after the
  // first picture (or the chooser's load), so that the files it keeps do not hold up
  // the module's download.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    let registered = false;
    registerWorker = () => {
      if (registered) return;
      registered = true;
      navigator.serviceWorker.register('sw.js').catch(() => {});
    };
    if (!params.get('program')) window.addEventListener('load', registerWorker);
  }

  // Names as the chooser links them; ?program=APPLICANT is applicant.
  const wanted = (params.get('program') || '').toLowerCase();
  if (wanted) {
    page.program = wanted;
    page.args = params.get('args') || '';
    showMachine();
  } else {
    showChooser();
  }

  const print = (text) => { page.output.push(text); console.log(text); };
  createMorva({
    print: print,
    printErr: print,
    onSpeaker: hearSpeaker,
  }).then(async (M) => {
    page.module = M;
    M.FS.mkdir(folder);
    keepWrites(M.FS);
    M.FS.chdir(folder);
    // The program starts at once; the kept files come into the folder meanwhile (a
    // program opens one only when asked for it by name, long after).
    showFiles();
    requestAnimationFrame(frame);
    if (page.program) start();
  });
})();
