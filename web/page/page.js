  // The page's state and its start: the files given, the cards in their
  // order, the menus (the core's formats and machines), and the buttons that
  // act on every card.
  const files = [];  // {name, bytes, raw, rows, records, recording, picture, reading}
  const cards = [];  // {file, row}, in the order the user sees and the tape image takes
  let nextKey = 0;
  const formats = [];  // {name, title, several, written, name_width}: the core's table
  let machines = [];
  let tbody = null, target = null;

  function targetFormat() { return formats.find((f) => f.name === target.value); }

  // The rate of a WAV file downloaded, 0 for the signal's own (Play uses
  // the audio device's).
  function wavRate() { return Number(document.getElementById('rate').value) || 0; }

  function chosenMachine() {
    const value = document.getElementById('machine').value;
    return machines.find((m) => m.name === value) || machines[0];
  }

  // The speeds a machine's sound comes in, as the core's table has them:
  // its own signal, its fast layout, and each turbo signal (our loader
  // first, at the standard speed).
  function speedsOf(m) {
    return [{value: '', title: 'standard'}].concat(m.fast ? [{value: 'fast', title: 'fast'}] : [],
      m.turbo.map((turbo) => ({value: 'turbo' + turbo.speed, title: turbo.signal, turbo})));
  }

  function chosenSpeed() {
    const value = document.getElementById('speed').value;
    return speedsOf(chosenMachine()).find((s) => s.value === value) || speedsOf(chosenMachine())[0];
  }

  function machineTitle(name) { return name.toUpperCase().replace(/^MZ/, 'MZ-'); }

  function ticked(id) { return document.getElementById(id).checked; }

  // "MZ-2000 signal", "MZ-700 turbo 2x signal", as the player and the lock
  // screen say it.
  function signalWords() {
    const speed = chosenSpeed();
    return machineTitle(chosenMachine().name) + (speed.turbo ? ' ' + speed.turbo.signal : '') + ' signal' +
           (speed.value === 'fast' ? ', fast' : '') + (ticked('invert') ? ', inverted' : '');
  }

  // The sound's file name (a WAV or a pulse file) carries the machine and
  // the speed when they are not the MZ-700's standard signal as written,
  // so that two made otherwise are told apart.
  function soundName(name) {
    const m = chosenMachine(), speed = chosenSpeed();
    const tags = (m.name === 'mz700' ? '' : '-' + m.name) + (speed.value ? '-' + speed.title.replace(/\s+/g, '') : '') +
                 (ticked('invert') ? '-inverted' : '');
    return name.replace(/(\.[^./\\]*)$/, tags + '$1');
  }

  function isSound(format) { return formats.some((f) => f.name === format && f.sound); }

  function remembered(key) {
    try { return window.localStorage.getItem('mcconv.' + key); } catch (e) { return null; }
  }

  function remember(key, value) {
    try { window.localStorage.setItem('mcconv.' + key, value); } catch (e) { /* private mode: not kept */ }
  }

  function sameBytes(a, b) { return a.length === b.length && a.every((byte, i) => byte === b[i]); }

  // Adds a file, unless the same file (name and bytes) is there already.
  function addFile(given) {
    const twin = files.find((f) => f.name === given.name && sameBytes(f.bytes, given.bytes));
    if (twin) return say(given.name + ' is here already');
    const file = Object.assign({rows: [], records: 0, recording: false}, given);
    files.push(file);
    if (withBytes(file.bytes, (pointer) => _mcconv_reads_slowly(pointer, file.bytes.length)) !== 0) readInWorker(file);
    else refresh(file);
    tellReady();
  }

  async function add(list) {
    for (const picked of list) addFile({name: picked.name, bytes: new Uint8Array(await picked.arrayBuffer()), raw: false});
  }

  function tellReady() {
    const read = files.filter((f) => f.reading === undefined);
    if (read.length === files.length && files.length > 0) {
      say(files.length + ' file(s), ' + cardList().length + ' record(s)');
    }
    document.body.dataset.ready = String(read.length);
  }

  // The speeds the chosen machine has, the one chosen kept where it has it.
  function offerSpeeds(speed, wanted) {
    const speeds = speedsOf(chosenMachine()), kept = speeds.some((s) => s.value === wanted) ? wanted : '';
    speed.replaceChildren(...speeds.map((s) => new Option(s.title, s.value, false, s.value === kept)));
    speed.value = kept;
    speed.disabled = speeds.length === 1;
  }

  // The signal chosen, in words under the choice.
  function describeSignal(m, speed, inverted) {
    const as = inverted ? ', inverted' : '';
    if (speed.turbo) return speed.turbo.signal + ' signal' + as + ' after our loader, for the ' + speed.turbo.machines;
    return (speed.value === 'fast' ? 'fast ' : '') + m.signal + ' signal' + as + ', for the ' + m.machines;
  }

  function fillMachines() {
    const machine = document.getElementById('machine'), speed = document.getElementById('speed');
    const invert = document.getElementById('invert');
    machines = JSON.parse(UTF8ToString(_mcconv_machines()));
    const chosen = remembered('machine') || 'mz700';
    for (const m of machines) machine.add(new Option(machineTitle(m.name), m.name, false, m.name === chosen));
    offerSpeeds(speed, remembered('speed') || (remembered('fast') === '1' ? 'fast' : ''));
    invert.checked = remembered('invert') === '1';
    const choose = () => {
      const m = chosenMachine();
      offerSpeeds(speed, speed.value);
      const s = chosenSpeed();
      document.getElementById('machine-signal').textContent = describeSignal(m, s, invert.checked);
      remember('machine', m.name);
      remember('speed', s.value);
      remember('invert', invert.checked ? '1' : '0');
      const rate = call(_mcconv_set_signal, [m.name, s.value === 'fast' ? 1 : 0, invert.checked ? 1 : 0,
                                             s.turbo ? s.turbo.speed : 0]);
      if (rate < 0) return say(lastError());
      document.querySelector('#rate option[value="0"]').textContent = 'default, ' + rate.toLocaleString('en-US') + ' Hz';
      playingOn();
    };
    for (const control of [machine, speed, invert]) control.addEventListener('change', choose);
    choose();
  }

  // The formats and the machines are the core's: the menus list what it
  // has. The machine chosen, its speed, the polarity and the rate are
  // remembered between visits.
  function fillMenus() {
    formats.push(...JSON.parse(UTF8ToString(_mcconv_formats())));
    for (const format of formats.filter((f) => f.written)) {
      target.add(new Option(format.title, format.name, format.name === 'mzt', format.name === 'mzt'));
    }
    fillMachines();
    const basicMachine = document.getElementById('basic-machine');
    for (const d of JSON.parse(UTF8ToString(_mcconv_basic_dialects()))) {
      basicMachine.add(new Option(d.name, d.machine, false, d.machine === 'mz700'));
    }
    const rate = document.getElementById('rate');
    rate.value = remembered('rate') || '0';
    rate.addEventListener('change', () => remember('rate', rate.value));
  }

  // Every card converted, as one zip: each under the name mcconv convert gives it.
  function downloadAll() {
    const entries = [];
    for (const card of downloadableCards()) {
      const file = card.file, row = card.row;
      const result = convert(file, row);
      if (result.error !== undefined) return say(result.error);
      entries.push({name: uniqueName(entries, baseName(result.name)), bytes: result.bytes});
    }
    save(storedZip(entries), 'mcconv-' + target.value + '.zip');
    say('Saved ' + entries.length + ' file(s) in mcconv-' + target.value + '.zip');
  }

  // One tape image of every card, in the cards' order, each with its own edits.
  function downloadImage() {
    if (call(_mcconv_join_start, [target.value, wavRate()]) < 0) return say(lastError());
    const list = downloadableCards(), failed = joinCards(list);
    if (failed !== null) return say(failed);
    const length = _mcconv_join_finish();
    if (length < 0) return say(lastError());
    const name = isSound(target.value) ? soundName('tape.' + target.value) : 'tape.' + target.value;
    save(outputBytes(length), name);
    say('Saved ' + name + ' (' + list.length + ' records)');
  }

  function clearAll() {
    stopPlaying();
    files.length = 0;
    cards.length = 0;
    draw();
    tellReady();
    say('No files');
  }

  function listenForFiles() {
    const picker = document.getElementById('files');
    picker.addEventListener('change', () => { add(Array.from(picker.files)); picker.value = ''; });
    // Dropped anywhere on the page, once: the drop box is part of the page,
    // so one listener on the page takes every drop.
    const drop = document.getElementById('drop');
    document.addEventListener('dragover', (event) => { event.preventDefault(); drop.classList.add('over'); });
    document.addEventListener('dragleave', () => drop.classList.remove('over'));
    document.addEventListener('drop', (event) => {
      event.preventDefault();
      drop.classList.remove('over');
      add(Array.from(event.dataTransfer.files));
    });
    document.addEventListener('paste', (event) => {
      const pasted = Array.from(event.clipboardData ? event.clipboardData.files : []);
      if (pasted.length > 0) add(pasted);
    });
  }

  // Served from a web site (not opened from the disk), the page installs as
  // an app and keeps working offline: the service worker keeps its files.
  function offerOffline() {
    if (!/^https?:$/.test(location.protocol) || !('serviceWorker' in navigator)) return;
    document.head.appendChild(el('link', {rel: 'manifest', href: 'manifest.webmanifest'}));
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }

  function start() {
    tbody = document.querySelector('#records tbody');
    target = document.getElementById('target');
    fillMenus();
    listenForFiles();
    const on = (id, listener) => document.getElementById(id).addEventListener('click', listener);
    on('clear', clearAll);
    on('stop', () => stopPlaying());
    on('play-all', () => playCards(downloadableCards()));
    on('all', downloadAll);
    on('image', downloadImage);
    on('basic-make', makeBasic);
    document.addEventListener('keydown', (event) => { if (event.key === 'Escape') stopPlaying(); });
    target.addEventListener('change', draw);
    draw();
    offerOffline();
    say('Ready: choose or drop files.');
    document.body.dataset.converter = 'ready';
  }
