// The PC speaker through Web Audio: each change of the speaker (a square wave of a
// pitch, or silence) placed on the audio clock at the machine's time, a little ahead,
// so that every tone keeps the machine's length. Browsers allow no sound before the
// visitor's first click or key: the audio context is made then, not before. The
// visitor's on/off choice is remembered.
'use strict';

window.MorvaSound = (function () {
  const lead = 0.1;      // seconds between the machine's time and the tone's
  const volume = 0.25;   // a quarter of full scale, as the window plays it
  const remembered = 'morva-sound';
  const kept = 64;       // changes remembered for a look (tests, the curious)

  // Plays changes on an audio context from `destination`. A tone starts at the
  // machine's time plus an offset fixed at the first tone; a tone that would start in
  // the past (the page was held up) moves the offset on. An end heard late ends the
  // tone at once.
  function player(context, destination) {
    let offset = null;
    let tone = null;
    return {
      change(on, hz, atMs) {
        const now = context.currentTime;
        let at = atMs / 1000 + (offset === null ? 0 : offset);
        if (on && (offset === null || at < now || at > now + 1)) {
          offset = now + lead - atMs / 1000;
          at = now + lead;
        }
        if (tone) {
          tone.stop(Math.max(at, now));
          tone = null;
        }
        if (!on || offset === null) return;
        tone = context.createOscillator();
        tone.type = 'square';
        tone.frequency.value = hz;
        tone.connect(destination);
        tone.start(at);
      },
      silence() {
        if (tone) tone.stop();
        tone = null;
      },
    };
  }

  function gainTo(context, destination) {
    const gain = context.createGain();
    gain.gain.value = volume;
    gain.connect(destination);
    return gain;
  }

  let stored = null;
  try {
    stored = localStorage.getItem(remembered);
  } catch (e) { /* storage refused: sound on, not remembered */ }

  const sound = {
    enabled: stored !== 'off',
    context: null,
    output: null,   // the gain node every tone goes through
    heard: [],      // the last changes: [on, hz, machine ms]
    live: null,

    // The first click or key of the visitor: now an audio context may start.
    unlock() {
      if (this.context || !this.enabled) return;
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      this.context = new Context();
      this.output = gainTo(this.context, this.context.destination);
      this.live = player(this.context, this.output);
    },

    setEnabled(on) {
      this.enabled = on;
      try {
        localStorage.setItem(remembered, on ? 'on' : 'off');
      } catch (e) { /* not remembered */ }
      if (!on && this.live) this.live.silence();
      if (on) this.unlock();
    },

    change(on, hz, atMs) {
      this.heard.push([on, hz, atMs]);
      if (this.heard.length > kept) this.heard.shift();
      if (this.live && this.enabled) {
        if (this.context.state === 'suspended') this.context.resume();
        this.live.change(on, hz, atMs);
      }
    },

    // The changes played as the page plays them, into samples (an OfflineAudioContext):
    // what a listener would hear of them, for a look or a test.
    async render(changes, seconds, sampleRate) {
      const context = new OfflineAudioContext(1, Math.ceil(seconds * sampleRate), sampleRate);
      const play = player(context, gainTo(context, context.destination));
      for (const [on, hz, atMs] of changes) play.change(on, hz, atMs);
      return (await context.startRendering()).getChannelData(0);
    },
  };
  return sound;
})();
