// The page's side of the browser frontend's host (web_host.cpp), linked into the module.
mergeInto(LibraryManager.library, {
  // The sleeping program's way back, while it waits for a key.
  $MorvaWake: {wake: null},
  $MorvaWake__postset: "Module['morvaWake'] = function() { if (MorvaWake.wake) MorvaWake.wake(); };",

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

  // The console bell. The page plays the PC speaker's tone here (Module.onBell).
  morva_web_bell: function() {
    if (Module['onBell']) Module['onBell']();
  },
});
