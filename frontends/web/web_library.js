// The page's side of the browser frontend's host (web_host.cpp), linked into the module.
mergeInto(LibraryManager.library, {
  // The sleeping program's way back, while it waits for a key. The page calls it from
  // inside a browser event; the program goes on in a task of its own after that event,
  // never inside it, so that the keys of one turn of the event loop all wait in the
  // host's queue before the program takes them.
  $MorvaWake: {wake: null},
  $MorvaWake__postset: "Module['morvaWake'] = function() { var w = MorvaWake.wake; if (w) { MorvaWake.wake = null; setTimeout(w, 0); } };",

  // Unwinds the program to the browser and winds it back after `ms` milliseconds (no
  // deadline when negative), or when the page calls Module.morvaWake() after handing in
  // a key, if `onInput` is set.
  morva_web_sleep__deps: ['$MorvaWake'],
  morva_web_sleep: function(ms, onInput) {
    return Asyncify.handleSleep(function(wakeUp) {
      var done = false;
      var timer = null;
      function wake() {
        if (done) return;
        done = true;
        if (timer !== null) clearTimeout(timer);
        if (MorvaWake.wake === wake) MorvaWake.wake = null;
        wakeUp();
      }
      if (onInput) MorvaWake.wake = wake;
      if (ms >= 0) timer = setTimeout(wake, ms);
    });
  },

  // The PC speaker's changes: the page plays them (Module.onSpeaker).
  morva_web_speaker: function(on, hz, atMs) {
    if (Module['onSpeaker']) Module['onSpeaker'](on !== 0, hz, atMs);
  },
});
