  // Recordings are decoded in a worker, which runs this very program from
  // its text (a page opened from the disk cannot start one from a file), so
  // that the page stays responsive. The page sends {id, name, bytes}; the
  // worker answers {ready} once, then for each recording one message per
  // program ({id, object, mzt, progress}) and at the end {id, done, svg}.
  let worker = null, workerReady = false, nextReading = 0;
  const waiting = [], reading = new Map();

  function readInWorker(file) {
    file.recording = true;
    file.reading = 0;
    const id = ++nextReading;
    reading.set(id, file);
    const message = {id, name: file.name, bytes: file.bytes.slice().buffer};
    if (worker === null) {
      const text = '(' + mcconvProgram.toString() + ')();';
      worker = new Worker(URL.createObjectURL(new Blob([text], {type: 'text/javascript'})));
      worker.onmessage = fromWorker;
    }
    if (workerReady) worker.postMessage(message, [message.bytes]); else waiting.push(message);
    showReading();
  }

  function fromWorker(event) {
    const message = event.data;
    if (message.ready) {
      workerReady = true;
      for (const queued of waiting.splice(0)) worker.postMessage(queued, [queued.bytes]);
      return;
    }
    const file = reading.get(message.id);
    if (!files.includes(file)) return;  // removed, or cleared, while it was read
    if (message.done) {
      reading.delete(message.id);
      file.picture = message.svg;
      file.records = file.rows.length;
      delete file.reading;
      showReading();
      draw();
      return tellReady();
    }
    file.rows.push(recordingRow(file, message.object, message.mzt));
    file.reading = message.progress;
    showReading();
    draw();
  }

  // A program of a recording as a card. A damaged one whose header read
  // shows the values of its header, read back from its best bytes, so the
  // user knows which program to record again.
  function recordingRow(file, object, mzt) {
    const row = Object.assign(newRow(object.record || file.rows.length + 1), entryOf(object), {mzt});
    if (row.shown === null && mzt && object.error !== undefined && !object.block) {
      const salvaged = inspectBytes(mzt, file.name, '', emptyEdits());
      if (salvaged.objects && salvaged.objects[0].shown) row.shown = Object.assign({}, salvaged.objects[0].shown, {format: 'wav'});
    }
    return row;
  }

  function showReading() {
    const bar = document.getElementById('reading');
    const busy = files.filter((f) => f.reading !== undefined);
    bar.hidden = busy.length === 0;
    if (busy.length === 0) return;
    bar.value = busy.reduce((n, f) => n + f.reading, 0) / (1000 * busy.length);
    say('Reading ' + busy.map((f) => f.name).join(', ') + ': ' + Math.floor(bar.value * 100) + ' %');
  }

  // The worker's side: each recording read program by program.
  function readRecordingsInWorker() {
    const readOne = (event) => {
      const id = event.data.id, name = event.data.name, bytes = event.data.bytes;
      const pointer = _malloc(Math.max(bytes.byteLength, 1));
      HEAPU8.set(new Uint8Array(bytes), pointer);
      call(_mcconv_recording_start, [pointer, bytes.byteLength, name]);
      for (let json = _mcconv_recording_next(); json !== 0; json = _mcconv_recording_next()) {
        const object = JSON.parse(UTF8ToString(json));
        const length = _mcconv_output_length();
        postMessage({id, object, mzt: length > 0 ? outputBytes(length) : null, progress: _mcconv_recording_progress()});
      }
      _free(pointer);
      const picture = _mcconv_recording_picture();
      postMessage({id, done: true, svg: picture === 0 ? '' : UTF8ToString(picture)});
    };
    const ready = () => {
      onmessage = readOne;
      postMessage({ready: true});
    };
    if (runtimeInitialized) ready(); else Module.onRuntimeInitialized = ready;
  }
