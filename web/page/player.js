  // Playing: the core writes the cards' sound as mcconv join --to wav does,
  // at the audio device's rate, a piece at a time; its 8-bit samples go to
  // the speakers. The player bar says what plays, for which machine, and
  // the time left; the screen is kept on, and the lock screen shows Stop.
  let playing = null;

  function stopPlaying(how, why) {
    if (playing === null) return;
    for (const source of playing.sources) {
      source.onended = null;
      source.stop();
    }
    clearInterval(playing.timer);
    if (playing.lock) playing.lock.release().catch(() => {});
    if ('mediaSession' in navigator) navigator.mediaSession.playbackState = 'none';
    say(how === 'failed' ? why : (how === 'ended' ? 'Played ' : 'Stopped ') + playing.what);
    playing = null;
    document.getElementById('player').hidden = true;
    document.body.classList.remove('playing');
  }

  function clock(seconds) {
    const s = Math.max(0, Math.round(seconds));
    return Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0');
  }

  // The sound of these cards, one program after another, started in the
  // core, which then makes it a piece at a time. {samples} or {error}.
  function startSound(rate, list) {
    if (call(_mcconv_join_start, ['wav', rate]) < 0) return {error: lastError()};
    const failed = joinCards(list);
    if (failed !== null) return {error: failed};
    const samples = _mcconv_play_start();
    return samples < 0 ? {error: lastError()} : {samples};
  }

  // Schedules the pieces due in the next few seconds. The core makes about
  // four seconds at a time, shortly before they are due: an hour of sound
  // is never in memory at once.
  function schedulePieces(state) {
    const context = state.context, rate = state.rate, count = state.count, started = state.started;
    const sources = state.sources;
    while (state.made < count && started + state.made / rate < context.currentTime + 8) {
      const length = _mcconv_play_next(state.made + 3.95 * rate) - state.header;
      if (length + state.header < 0) return stopPlaying('failed', lastError());
      const taken = Math.min(length, count - state.made);
      if (taken <= 0) break;
      const bytes = HEAPU8.subarray(_mcconv_output() + state.header, _mcconv_output() + state.header + taken);
      state.header = 0;  // only the first piece begins with the WAV header
      const buffer = context.createBuffer(1, taken, rate);
      const samples = buffer.getChannelData(0);
      for (let i = 0; i < taken; i++) samples[i] = (bytes[i] - 128) / 128;
      const source = context.createBufferSource();
      source.buffer = buffer;
      source.connect(context.destination);
      source.start(started + state.made / rate);
      state.made += taken;
      source.onended = state.made >= count ? () => stopPlaying('ended') : () => sources.splice(sources.indexOf(source), 1);
      sources.push(source);
    }
  }

  // What the player bar and the lock screen say is playing.
  function playingWhat(list) {
    if (list.length !== 1) return list.length + ' records';
    const file = list[0].file, row = list[0].row;
    return file.name + (file.records > 1 ? ', record ' + row.record : '');
  }

  function showPlayer(state) {
    document.body.classList.add('playing');
    document.getElementById('player').hidden = false;
    document.getElementById('playing').textContent = state.what;
    document.getElementById('player-signal').textContent = state.signal;
    if ('mediaSession' in navigator && typeof MediaMetadata === 'function') {
      navigator.mediaSession.metadata = new MediaMetadata({title: state.what, artist: state.signal, album: 'mcconv'});
      for (const action of ['stop', 'pause']) {
        try { navigator.mediaSession.setActionHandler(action, () => stopPlaying()); } catch (e) { /* not offered */ }
      }
      navigator.mediaSession.playbackState = 'playing';
    }
  }

  function tick(state) {
    const duration = state.count / state.rate;
    const elapsed = Math.min(duration, Math.max(0, state.context.currentTime - state.started));
    document.getElementById('progress').value = Math.min(1, elapsed / duration);
    document.getElementById('time').textContent = clock(elapsed) + ' played, ' + clock(duration - elapsed) + ' to go';
  }

  // Plays these cards ({file, row} each), one after another.
  function playCards(list) {
    stopPlaying();
    if (list.length === 0) return;
    const context = window.mcconvAudio || (window.mcconvAudio = new AudioContext());
    const rate = context.sampleRate;
    const sound = startSound(rate, list);
    if (sound.error !== undefined) return say(sound.error);
    const state = {context, rate, count: sound.samples, started: context.currentTime + 0.1, sources: [], made: 0,
                   header: 44, what: playingWhat(list), signal: signalWords(), lock: null};
    showPlayer(state);
    playing = Object.assign(state, {timer: setInterval(() => { schedulePieces(state); tick(state); }, 250)});
    schedulePieces(state);
    if (playing === null) return;
    tick(state);
    if (navigator.wakeLock) {
      navigator.wakeLock.request('screen').then((lock) => { if (playing === state) state.lock = lock; else lock.release(); },
                                                () => {});
    }
    say('Playing ' + state.what + ', ' + state.signal + ': ' + clock(state.count / rate));
  }

  // The sound plays on in the signal it began with: a machine at the other
  // end is loading it, and a change of the choice, made for a download
  // perhaps, must not break that load. Said when the choice changes.
  function playingOn() {
    if (playing === null) return;
    const now = signalWords();
    say(now === playing.signal ? 'Playing ' + playing.what + ', ' + now
      : 'Still playing ' + playing.what + ' in the ' + playing.signal + '; the ' + now + ' is for the next Play');
  }
