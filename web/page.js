// The page: picks up files, asks the converter (compiled from the same C++
// as the mcconv command) what they hold and for the converted bytes, and
// draws the table. It parses nothing itself.
(function () {
  'use strict';
  // In the worker the page starts from its own text: it reads recordings.
  if (typeof document === 'undefined') return readRecordingsInWorker();
  const files = [];  // {name, bytes, raw, rows: [{record, edits, ...}]}
  const formats = [];  // {name, title, several, written}: the core's table
  const tbody = document.querySelector('#records tbody');
  const status = document.getElementById('status');
  const target = document.getElementById('target');

  // Calls a C function with strings turned into UTF-8 in the converter's memory.
  function call(fn, args) {
    const pointers = [];
    const values = args.map((arg) => {
      if (typeof arg !== 'string') return arg;
      const length = lengthBytesUTF8(arg) + 1;
      const pointer = _malloc(length);
      stringToUTF8(arg, pointer, length);
      pointers.push(pointer);
      return pointer;
    });
    try { return fn(...values); } finally { pointers.forEach((p) => _free(p)); }
  }

  function withBytes(bytes, use) {
    const pointer = _malloc(Math.max(bytes.length, 1));
    HEAPU8.set(bytes, pointer);
    try { return use(pointer); } finally { _free(pointer); }
  }

  // What `mcconv info --json` prints for a file, each record with its values
  // as info's text shows them and its problem lines, all made by the core.
  function inspect(file, edits) {
    const from = file.raw ? 'bin' : '';
    return withBytes(file.bytes, (pointer) => {
      const options = [from, edits.load, edits.exec, edits.attr, edits.name];
      const json = call(_mcconv_inspect, [pointer, file.bytes.length, file.name, ...options]);
      if (json === 0) return {error: UTF8ToString(_mcconv_error())};
      return {objects: UTF8ToString(json).split('\n').filter((line) => line !== '').map((line) => JSON.parse(line))};
    });
  }

  // The records of a file: each JSON object, what it shows and its problems.
  function records(result) {
    return result.objects.map((object) => ({object, shown: object.shown || null, problems: object.problems || [],
                                            notes: object.notes || [], hex: object.hex || []}));
  }

  // The record converted to `to` (the target chosen, if not given); the
  // sound at `rate` samples a second (0: 44,100, as mcconv writes it).
  // A recording's programs come from the worker as the mzt bytes the core
  // made of them; they are converted from those, and named as mcconv names
  // the program in the recording.
  function convert(file, row, to, rate) {
    const source = row.mzt || file.bytes;
    return withBytes(source, (pointer) => {
      const e = row.edits;
      const length = call(_mcconv_convert, [pointer, source.length, file.name, file.raw ? 'bin' : '',
        row.mzt ? 1 : row.record, to || target.value, e.load, e.exec, e.attr, e.name, file.records,
        rate || wavRate()]);
      if (length < 0) return {error: UTF8ToString(_mcconv_error())};
      const start = _mcconv_output();
      const bytes = HEAPU8.slice(start, start + length);
      const name = row.mzt
        ? UTF8ToString(call(_mcconv_name_output, [file.name, row.record, file.records, to || target.value]))
        : UTF8ToString(_mcconv_output_name());
      return {bytes, name};
    });
  }

  // A zip of `entries` ({name, bytes}), stored (the files are small, or
  // already dense), with one fixed time, so the same files give the same zip.
  const crcTable = new Uint32Array(256).map((_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  function crc32(bytes) {
    let c = 0xFFFFFFFF;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xFF] ^ (c >>> 8);
    return (c ^ 0xFFFFFFFF) >>> 0;
  }
  function storedZip(entries) {
    const parts = [], central = [];
    let offset = 0;
    const dosTime = 0, dosDate = (0 << 9) | (1 << 5) | 1;  // 1980-01-01 00:00, the earliest a zip can say
    for (const entry of entries) {
      const name = new TextEncoder().encode(entry.name);
      const crc = crc32(entry.bytes), size = entry.bytes.length;
      const local = new DataView(new ArrayBuffer(30));
      [[0, 0x04034b50, 4], [4, 20, 2], [6, 0x0800, 2], [8, 0, 2], [10, dosTime, 2], [12, dosDate, 2], [14, crc, 4],
       [18, size, 4], [22, size, 4], [26, name.length, 2], [28, 0, 2]]
        .forEach(([at, value, width]) => width === 4 ? local.setUint32(at, value, true) : local.setUint16(at, value, true));
      const record = new DataView(new ArrayBuffer(46));
      [[0, 0x02014b50, 4], [4, 20, 2], [6, 20, 2], [8, 0x0800, 2], [10, 0, 2], [12, dosTime, 2], [14, dosDate, 2],
       [16, crc, 4], [20, size, 4], [24, size, 4], [28, name.length, 2], [30, 0, 2], [32, 0, 2], [34, 0, 2],
       [36, 0, 2], [38, 0, 4], [42, offset, 4]]
        .forEach(([at, value, width]) => width === 4 ? record.setUint32(at, value, true) : record.setUint16(at, value, true));
      parts.push(new Uint8Array(local.buffer), name, entry.bytes);
      central.push(new Uint8Array(record.buffer), name);
      offset += 30 + name.length + size;
    }
    const centralSize = central.reduce((n, part) => n + part.length, 0);
    const end = new DataView(new ArrayBuffer(22));
    [[0, 0x06054b50, 4], [4, 0, 2], [6, 0, 2], [8, entries.length, 2], [10, entries.length, 2], [12, centralSize, 4],
     [16, offset, 4], [20, 0, 2]]
      .forEach(([at, value, width]) => width === 4 ? end.setUint32(at, value, true) : end.setUint16(at, value, true));
    return new Blob([...parts, ...central, new Uint8Array(end.buffer)]);
  }

  // A name no entry has yet: two inputs that convert to one name ("a.obj"
  // and "a.p6" to "a.mzt") become "a.mzt" and "a-2.mzt", so no file is lost.
  function uniqueName(entries, name) {
    if (!entries.some((e) => e.name === name)) return name;
    const dot = name.lastIndexOf('.');
    const stem = dot > 0 ? name.slice(0, dot) : name, extension = dot > 0 ? name.slice(dot) : '';
    for (let n = 2; ; n++) {
      const candidate = stem + '-' + n + extension;
      if (!entries.some((e) => e.name === candidate)) return candidate;
    }
  }

  function save(bytes, name) {
    const url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    const link = document.createElement('a');
    link.href = url;
    link.download = name.split(/[\\/]/).pop();
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  function cell(row, label, text, className) {
    const td = document.createElement('td');
    td.dataset.label = label;
    if (className) td.className = className;
    td.textContent = text;
    row.appendChild(td);
    return td;
  }

  // One edit field: the record's current value filled in, checked by the
  // core as it is typed, and the reason beside it while it is wrong.
  function input(parent, label, value, current, className, row, onChange) {
    const wrap = document.createElement('label');
    wrap.textContent = label + ' ';
    const field = document.createElement('input');
    field.value = value;
    field.className = className;
    field.setAttribute('autocomplete', 'off');
    const error = document.createElement('span');
    error.className = 'error ' + className;
    error.setAttribute('role', 'alert');
    const check = () => {
      const problem = UTF8ToString(call(_mcconv_check_value, [className, field.value.trim()]));
      error.textContent = problem;
      field.setAttribute('aria-invalid', problem !== '' ? 'true' : 'false');
      row.errors[className] = problem !== '';
      return problem === '';
    };
    if (row.errors[className]) check();
    field.addEventListener('input', check);
    field.addEventListener('change', () => {
      const good = check();
      row.typed[className] = field.value;  // kept as typed, wrong or right, when the table is drawn again
      onChange(good ? (field.value.trim() === current ? '' : field.value.trim()) : row.edits[className]);
    });
    wrap.appendChild(field);
    wrap.appendChild(error);
    parent.appendChild(wrap);
    return field;
  }

  // The edits of a row that are right: a wrong one stays in its field.
  function validEdits(row) {
    const edits = emptyEdits();
    for (const key of Object.keys(edits)) edits[key] = row.errors[key] ? '' : row.edits[key];
    return edits;
  }

  // (Re)reads a file, then each row with its own edits: an edit changes its
  // record only, and a wrong value, its field only.
  function refresh(file, patch) {
    const raw = file.raw && file.rows.length > 0 ? validEdits(file.rows[0]) : emptyEdits();
    const base = file.raw ? Object.assign(emptyEdits(), {load: raw.load}) : emptyEdits();
    const first = file.raw && base.load === '' ? {error: 'give the load address of the raw binary'} : inspect(file, base);
    if (first.error !== undefined) {
      file.rows = file.rows.length > 0 ? file.rows : [newRow(1)];
      file.rows.forEach((row) => Object.assign(row, {object: null, shown: null, hex: [], problems: [first.error]}));
      return draw();
    }
    const entries = records(first);
    file.records = entries.length;
    const old = file.rows;
    file.rows = entries.map((entry, index) => {
      const row = old[index] || newRow(index + 1);
      // The values as read, before any edit: what an edit is compared with.
      const unedited = {values: entry.shown, name: entry.object.name};
      return Object.assign(row, {record: entry.object.record || index + 1, unedited}, entry);
    });
    file.rows.forEach((row, index) => {
      const edits = validEdits(row);
      if (Object.values(edits).every((value) => value === '') || (file.raw && index === 0 && edits.exec === '' &&
          edits.attr === '' && edits.name === '')) return;
      const own = inspect(file, edits);
      if (own.error !== undefined) return Object.assign(row, {problems: [own.error]});
      Object.assign(row, records(own)[index]);
    });
    if (patch) patchRows(file); else draw();
  }

  // After an edit: the values, problems and actions of the file's rows, in
  // place. The rest of the table stays as it is, so the field in use keeps
  // its focus and a button under the pointer takes its click.
  function patchRows(file) {
    for (const row of file.rows) {
      const tr = document.querySelector(`#records tbody tr[data-file="${CSS.escape(file.name)}"]` +
                                        `[data-record="${row.record}"]`);
      if (tr === null) return draw();
      const v = row.shown || {format: '', attr: '', dtadr: '', exadr: '', size: '', name: ''};
      for (const key of ['format', 'attr', 'dtadr', 'exadr', 'size']) {
        const td = tr.querySelector('td.' + key);
        if (td.textContent !== v[key]) td.textContent = v[key];
      }
      const name = tr.querySelector('td.name');
      name.textContent = v.name;
      name.appendChild(nameCut(row));
      const content = tr.querySelector('td.content');
      if (content.textContent !== contentOf(row)) content.textContent = contentOf(row);
      const problems = tr.querySelector('td.problems');
      problems.textContent = rowProblems(row).join('\n');
      problems.className = downloadable(row) ? 'problems warning' : 'problems';
      const hex = tr.querySelector('td.data pre.hex');
      if (hex !== null) hex.textContent = (row.hex || []).join('\n');
      for (const button of tr.querySelectorAll('button.download, button.play')) button.disabled = !downloadable(row);
    }
    updateActions();
  }

  // The rate of a WAV file downloaded (Play uses the audio device's own).
  function wavRate() { return Number(document.getElementById('rate').value) || 0; }

  // A name longer than the target's field, said beside it: the file gets
  // its first characters only.
  function nameCut(row) {
    const note = document.createElement('small');
    note.className = 'cut';
    const format = formats.find((f) => f.name === target.value);
    const name = row.edits.name || (row.object && typeof row.object.name === 'string' ? row.object.name : '');
    // A character of the name, or the escape {XX} of a byte that has none:
    // each is one byte of the field.
    const characters = name.match(/\{[0-9A-Fa-f]{2}\}|[^]/gu) || [];
    if (format && format.name_width > 0 && characters.length > format.name_width) {
      note.textContent = ' cut to ' + format.name_width + ' characters in ' + format.name + ': "' +
                         characters.slice(0, format.name_width).join('') + '"';
    }
    return note;
  }

  // What the record holds, and for which machine where its BASIC tells.
  function contentOf(row) {
    const o = row.object;
    if (!o || o.content === undefined) return '';
    if (o.content !== 'basic') return o.content;
    return o.dialect ? 'BASIC, ' + o.dialect : 'BASIC of a machine this page does not know';
  }

  function rowProblems(row) {
    return row.object && row.object.error !== undefined ? [row.object.error] : row.problems;
  }

  function updateActions() {
    const rows = files.reduce((n, f) => n + f.rows.length, 0);
    document.getElementById('empty').hidden = files.length > 0;
    document.getElementById('records').dataset.rows = String(rows);
    const image = document.getElementById('image');
    const format = formats.find((f) => f.name === target.value);
    image.disabled = !(format && format.several) || !anyDownloadable();
    document.getElementById('all').disabled = !anyDownloadable();
    document.getElementById('play-all').disabled = !anyDownloadable();
  }

  // The report of a recording's program in words, as mcconv info --report
  // says it.
  function clockOf(seconds) {
    const minutes = Math.floor(seconds / 60);
    return minutes + ':' + (seconds - 60 * minutes).toFixed(1).padStart(4, '0');
  }
  function doubtfulText(ranges) {
    const hex = (n) => n.toString(16).toUpperCase().padStart(4, '0');
    return ranges.map(([first, last]) => first === last ? hex(first) : hex(first) + '-' + hex(last)).join(', ');
  }
  function reportWords(object) {
    if (!object || object.end === undefined) return [];
    const words = ['from ' + clockOf(object.at || 0) + ' to ' + clockOf(object.end) +
                   (object.data_block ? ', data block ' + clockOf(object.data_block[0]) + ' to ' +
                                        clockOf(object.data_block[1]) : '')];
    if (object.signal) words.push('signal ' + object.signal + ', speed ' + object.speed.toFixed(2));
    words.push('polarity: ' + (object.polarity === 'inverted' ? 'inverted (low half first)'
                                                              : 'as written (high half first)'));
    if (object.level_db !== undefined) {
      words.push('level: ' + object.level_db.toFixed(1) + ' dB of full scale; noise: ' +
                 (object.noise_db !== undefined ? Math.round(-object.noise_db) + ' dB below the signal'
                                                : 'none (digital silence)'));
    }
    (object.doubtful || []).forEach((range, i) => {
      const count = range[1] - range[0] + 1;
      const at = object.doubtful_at ? clockOf(object.doubtful_at[i]) : '?';
      words.push('doubtful at ' + at + ': ' + count + ' byte' + (count === 1 ? '' : 's') + ' (' +
                 doubtfulText([range]) + ')');
    });
    return words;
  }

  // Each recording's picture, from the core, with its close views' links
  // made the file's own.
  function drawPictures() {
    const section = document.getElementById('pictures');
    section.textContent = '';
    files.forEach((file, index) => {
      if (!file.picture) return;
      const figure = document.createElement('figure');
      const caption = document.createElement('figcaption');
      caption.textContent = file.name + ': the level over time, each program green where read, amber where ' +
                            'rebuilt from both copies, red where damaged; click a red line for its close view';
      const svg = new DOMParser().parseFromString(file.picture, 'image/svg+xml').documentElement;
      if (svg.nodeName !== 'svg') return;
      svg.setAttribute('role', 'img');
      svg.setAttribute('aria-label', 'The recording ' + file.name + ' as it was read');
      for (const node of svg.querySelectorAll('[id]')) node.id = 'f' + index + '-' + node.id;
      for (const link of svg.querySelectorAll('a')) {
        const target = link.getAttribute('href').replace('#', '#f' + index + '-');
        link.setAttribute('href', target);
      }
      figure.append(caption, document.importNode(svg, true));
      section.appendChild(figure);
    });
  }

  // What is inside a record, as mcconv list shows it: the BASIC listing or
  // the disassembly, or the hex dump; searchable, and saved as text.
  function listing(file, row, hex) {
    const source = row.mzt || file.bytes;
    return withBytes(source, (pointer) => {
      const text = call(_mcconv_list, [pointer, source.length, file.name, row.mzt ? '' : file.raw ? 'bin' : '',
                                       row.mzt ? 1 : row.record, hex ? 1 : 0]);
      const note = UTF8ToString(_mcconv_error());
      return text === 0 ? {error: note} : {text: UTF8ToString(text), note};
    });
  }
  function lookInside(file, row) {
    const details = document.createElement('details');
    details.className = 'inside';
    details.open = row.inside === true;
    const summary = document.createElement('summary');
    summary.textContent = 'Look inside';
    details.appendChild(summary);
    const fill = () => {
      details.querySelectorAll('.inside-body').forEach((node) => node.remove());
      if (!details.open) return;
      const body = document.createElement('div');
      body.className = 'inside-body';
      const bar = document.createElement('div');
      bar.className = 'inside-bar';
      const hexLabel = document.createElement('label');
      const hexBox = document.createElement('input');
      hexBox.type = 'checkbox';
      hexBox.className = 'inside-hex';
      hexBox.checked = row.insideHex === true;
      hexLabel.append(hexBox, document.createTextNode(' hex dump'));
      const search = document.createElement('input');
      search.type = 'search';
      search.className = 'inside-search';
      search.placeholder = 'search';
      search.value = row.search || '';
      search.setAttribute('aria-label', 'Search the lines of record ' + row.record + ' of ' + file.name);
      const save_ = document.createElement('button');
      save_.type = 'button';
      save_.className = 'inside-save';
      save_.textContent = 'Download as text';
      const count = document.createElement('small');
      count.className = 'inside-count';
      bar.append(hexLabel, search, save_, count);
      const pre = document.createElement('pre');
      pre.className = 'inside-text';
      pre.tabIndex = 0;
      pre.setAttribute('aria-label', 'What is inside record ' + row.record + ' of ' + file.name);
      const note = document.createElement('p');
      note.className = 'inside-note';
      body.append(bar, note, pre);
      details.appendChild(body);
      let shown = listing(file, row, hexBox.checked);
      const show = () => {
        if (shown.error !== undefined) {
          note.textContent = shown.error;
          pre.textContent = '';
          count.textContent = '';
          return;
        }
        note.textContent = shown.note;
        const lines = shown.text.split('\n').filter((line) => line !== '');
        const wanted = search.value.toLowerCase();
        const matching = wanted === '' ? lines : lines.filter((line) => line.toLowerCase().includes(wanted));
        pre.textContent = matching.join('\n');
        count.textContent = wanted === '' ? lines.length + ' lines' : matching.length + ' of ' + lines.length + ' lines';
      };
      hexBox.addEventListener('change', () => { row.insideHex = hexBox.checked; shown = listing(file, row, hexBox.checked); show(); });
      search.addEventListener('input', () => { row.search = search.value; show(); });
      save_.addEventListener('click', () => {
        if (shown.text === undefined) return;
        const stem = file.name.split(/[\\/]/).pop().replace(/\.[^.]*$/, '');
        const name = stem + (file.records > 1 || row.mzt ? '-' + row.record : '') + (hexBox.checked ? '.hex.txt' : '.txt');
        save(new TextEncoder().encode(shown.text), name);
        say('Saved ' + name);
      });
      show();
    };
    details.addEventListener('toggle', () => { row.inside = details.open; fill(); });
    fill();
    return details;
  }

  // A BASIC listing typed or pasted: tokenised by the core into the program
  // the chosen machine's BASIC stores, then a file like any other.
  function makeBasic() {
    const text = document.getElementById('basic-text').value;
    const machine = document.getElementById('basic-machine').value;
    const name = (document.getElementById('basic-name').value || 'PROGRAM').trim();
    if (call(_mcconv_set_basic_machine, [machine]) < 0) return say('No BASIC for ' + machine);
    const bytes = new TextEncoder().encode(text.endsWith('\n') ? text : text + '\n');
    const made = withBytes(bytes, (pointer) => {
      const length = call(_mcconv_convert, [pointer, bytes.length, name + '.bas', 'basic', 1, 'mzt', '', '', '', '',
                                            0, 0]);
      if (length < 0) return {error: UTF8ToString(_mcconv_error())};
      const start = _mcconv_output();
      return {bytes: HEAPU8.slice(start, start + length)};
    });
    const said = document.getElementById('basic-error');
    if (made.error !== undefined) {
      said.textContent = made.error;
      return say(made.error);
    }
    said.textContent = '';
    const file = {name: name + '.mzt', bytes: made.bytes, raw: false, rows: [], records: 0, recording: false};
    files.push(file);
    refresh(file);
    tellReady();
  }

  function newRow(record) { return {record, edits: emptyEdits(), errors: {}, typed: {}}; }

  function emptyEdits() { return {load: '', exec: '', attr: '', name: ''}; }

  function downloadable(row) {
    return row.object !== null && row.object !== undefined && row.object.error === undefined &&
           !Object.values(row.errors || {}).some((wrong) => wrong);
  }

  function draw() {
    tbody.textContent = '';
    for (const file of files) {
      file.rows.forEach((row, index) => {
        const tr = document.createElement('tr');
        tr.dataset.file = file.name;
        tr.dataset.record = String(row.record);
        cell(tr, 'File', file.name, 'file');
        cell(tr, 'Record', String(row.record), 'record');
        const v = row.shown || {format: '', attr: '', dtadr: '', exadr: '', size: '', name: ''};
        cell(tr, 'Format', v.format, 'format');
        cell(tr, 'ATTR', v.attr, 'attr');
        cell(tr, 'DTADR', v.dtadr, 'dtadr');
        cell(tr, 'EXADR', v.exadr, 'exadr');
        cell(tr, 'SIZE', v.size, 'size');
        cell(tr, 'Name', v.name, 'name').appendChild(nameCut(row));
        cell(tr, 'Content', contentOf(row), 'content');
        cell(tr, 'Read', (row.notes || []).join('\n'), 'notes');
        cell(tr, 'Problems', rowProblems(row).join('\n'), downloadable(row) ? 'problems warning' : 'problems');
        const data = cell(tr, 'Data', '', 'data');
        const words = reportWords(row.object);
        if (words.length > 0) {
          const details = document.createElement('details');
          details.className = 'report';
          const summary = document.createElement('summary');
          summary.textContent = 'how it was read';
          const pre = document.createElement('pre');
          pre.className = 'report';
          pre.textContent = words.join('\n');
          details.append(summary, pre);
          data.appendChild(details);
        }
        if (row.hex && row.hex.length > 0) {
          const details = document.createElement('details');
          const summary = document.createElement('summary');
          summary.textContent = 'first bytes';
          const pre = document.createElement('pre');
          pre.className = 'hex';
          pre.tabIndex = 0;  // it may scroll sideways: the keyboard can reach it
          pre.textContent = row.hex.join('\n');
          pre.setAttribute('aria-label', 'The first bytes of the data block, in hexadecimal, after their addresses');
          details.append(summary, pre);
          data.appendChild(details);
        }
        if (downloadable(row)) data.appendChild(lookInside(file, row));
        const change = cell(tr, 'Change', '', 'change');
        const edit = (key) => (value) => { row.edits[key] = value; refresh(file, true); };
        if (file.recording) {
          change.textContent = 'a program of a recording: convert it, then edit the file';
        } else {
          // One form per record, opened from its row, with the current values
          // (as the core showed them) filled in; it stays open while in use.
          const form = document.createElement('details');
          form.className = 'edit';
          form.open = row.open === true || Object.keys(row.typed).length > 0 || file.raw;
          form.addEventListener('toggle', () => { row.open = form.open; });
          const summary = document.createElement('summary');
          summary.textContent = 'Change values';
          form.appendChild(summary);
          // The values as read: an edit back to one of them is no edit.
          const now = (row.unedited && row.unedited.values) || row.shown || {};
          const name = row.unedited ? row.unedited.name : row.object && row.object.name;
          const current = {load: now.dtadr || '', exec: now.exadr || '', attr: now.attr || '',
                           name: typeof name === 'string' ? name : ''};
          for (const [key, label] of [['load', 'load address'], ['exec', 'run address'], ['attr', 'attribute'],
                                      ['name', 'name']]) {
            const shown = row.typed[key] !== undefined ? row.typed[key] : row.edits[key] || current[key];
            input(form, label, shown, current[key], key, row, edit(key));
          }
          change.appendChild(form);
        }
        // A raw binary, where it helps: a file not recognised (or said to be one).
        const refused = row.object === null || row.object === undefined ||
                        (row.object.error !== undefined && row.object.sound !== true);
        if (index === 0 && !file.recording && (file.raw || refused)) {
          const wrap = document.createElement('label');
          const box = document.createElement('input');
          box.type = 'checkbox';
          box.className = 'raw';
          box.checked = file.raw;
          box.addEventListener('change', () => { file.raw = box.checked; refresh(file); });
          wrap.appendChild(box);
          wrap.appendChild(document.createTextNode(' raw binary'));
          change.appendChild(wrap);
        }
        const get = cell(tr, 'Get', '', 'get');
        const button = document.createElement('button');
        button.type = 'button';
        button.className = 'download';
        button.textContent = 'Download';
        button.disabled = !downloadable(row);
        button.addEventListener('click', () => {
          const result = convert(file, row);
          if (result.error !== undefined) return say(result.error);
          save(result.bytes, result.name);
          say('Saved ' + result.name.split(/[\\/]/).pop());
        });
        get.appendChild(button);
        const play = document.createElement('button');
        play.type = 'button';
        play.className = 'play';
        play.textContent = 'Play';
        play.disabled = !downloadable(row);
        play.setAttribute('aria-label', 'Play record ' + row.record + ' of ' + file.name + ' as the tape sound');
        play.addEventListener('click', () => playRecord(file, row));
        get.appendChild(play);
        if (row.mzt && row.object && row.object.block) {
          // A block without a header (a loader's next block): its bytes.
          const salvage = document.createElement('button');
          salvage.type = 'button';
          salvage.className = 'salvage';
          salvage.textContent = 'Salvage';
          salvage.setAttribute('aria-label', 'Save the bytes of the block without a header, record ' + row.record +
                               ' of ' + file.name);
          salvage.addEventListener('click', () => {
            const named = UTF8ToString(call(_mcconv_name_output, [file.name, row.record, file.records,
                                                                   'bin']));
            const name = row.object.block.checksum === 'right' ? named : named.replace(/(\.bin)$/, '.damaged$1');
            save(row.mzt, name);
            say('Saved ' + name.split(/[\\/]/).pop());
          });
          get.appendChild(salvage);
        } else if (row.mzt && row.object && row.object.doubtful) {
          // A damaged program's best bytes, named so that no one takes them
          // for a good copy.
          const salvage = document.createElement('button');
          salvage.type = 'button';
          salvage.className = 'salvage';
          salvage.textContent = 'Salvage';
          salvage.setAttribute('aria-label', 'Save the best bytes of damaged record ' + row.record + ' of ' + file.name);
          salvage.addEventListener('click', () => {
            const result = convert(file, row);
            if (result.error !== undefined) return say(result.error);
            const name = result.name.replace(/(\.[^./\\]*)?$/, '.damaged$1');
            save(result.bytes, name);
            say('Saved ' + name.split(/[\\/]/).pop() + '; doubtful bytes: ' + doubtfulText(row.object.doubtful));
          });
          get.appendChild(salvage);
        }
        tbody.appendChild(tr);
      });
    }
    drawPictures();
    updateActions();
  }

  // Playing: the core writes the record's sound as mcconv convert --to wav
  // does, at the audio device's rate; its 8-bit samples go to the speakers.
  let playing = null;
  function stopPlaying(how, why) {
    if (playing === null) return;
    for (const source of playing.sources) {
      source.onended = null;
      source.stop();
    }
    clearInterval(playing.timer);
    say(how === 'failed' ? why : (how === 'ended' ? 'Played ' : 'Stopped ') + playing.what);
    playing = null;
    document.getElementById('player').hidden = true;
    document.body.classList.remove('playing');
  }
  document.addEventListener('keydown', (event) => { if (event.key === 'Escape') stopPlaying(); });
  function clock(seconds) {
    const s = Math.max(0, Math.round(seconds));
    return Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0');
  }
  // The sound of these records (each {file, row}), one program after
  // another, as mcconv join --to wav makes it: started in the core, which
  // then makes it a piece at a time. {samples} or {error}.
  function startSound(rate, records) {
    const failed = () => ({error: UTF8ToString(_mcconv_error())});
    if (call(_mcconv_join_start, ['wav', rate]) < 0) return failed();
    for (const record of records) {
      const file = record.file, row = record.row;
      const e = validEdits(row), source = row.mzt || file.bytes;
      const length = withBytes(source, (pointer) => call(_mcconv_join_add, [pointer, source.length, file.name,
        file.raw ? 'bin' : '', row.mzt ? 1 : row.record, e.load, e.exec, e.attr, e.name]));
      if (length < 0) return failed();
    }
    const samples = _mcconv_play_start();
    return samples < 0 ? failed() : {samples};
  }

  function playRecord(file, row) {
    stopPlaying();
    const context = window.mcconvAudio || (window.mcconvAudio = new AudioContext());
    const rate = context.sampleRate;
    const records = file === null ? files.flatMap((f) => f.rows.filter(downloadable).map((r) => ({file: f, row: r}))) : [{file, row}];
    const sound = startSound(rate, records);
    if (sound.error !== undefined) return say(sound.error);
    const count = sound.samples, duration = count / rate;
    const what = file === null ? 'all records' : file.name + (file.records > 1 ? ', record ' + row.record : '');
    // The core makes the sound a piece of about four seconds at a time,
    // shortly before it is due: an hour of it is never in memory at once.
    const piece = 3.95 * rate, ahead = 8;
    const started = context.currentTime + 0.1;
    const sources = [];
    let made = 0, header = 44;  // the first piece begins with the WAV header
    const schedule = () => {
      while (made < count && started + made / rate < context.currentTime + ahead) {
        const length = _mcconv_play_next(made + piece) - header;
        if (length + header < 0) return stopPlaying('failed', UTF8ToString(_mcconv_error()));
        const taken = Math.min(length, count - made);
        if (taken <= 0) break;
        const bytes = HEAPU8.subarray(_mcconv_output() + header, _mcconv_output() + header + taken);
        header = 0;
        const buffer = context.createBuffer(1, taken, rate);
        const samples = buffer.getChannelData(0);
        for (let i = 0; i < taken; i++) samples[i] = (bytes[i] - 128) / 128;
        const source = context.createBufferSource();
        source.buffer = buffer;
        source.connect(context.destination);
        source.start(started + made / rate);
        made += taken;
        source.onended = made >= count ? () => stopPlaying('ended') : () => sources.splice(sources.indexOf(source), 1);
        sources.push(source);
      }
    };
    const panel = document.getElementById('player');
    document.body.classList.add('playing');
    const bar = document.getElementById('progress');
    const time = document.getElementById('time');
    panel.hidden = false;
    document.getElementById('playing').textContent = what;
    const tick = () => {
      const elapsed = Math.min(duration, Math.max(0, context.currentTime - started));
      bar.value = Math.min(1, elapsed / duration);
      time.textContent = clock(elapsed) + ' played, ' + clock(duration - elapsed) + ' to go';
    };
    playing = {sources, timer: setInterval(() => { schedule(); tick(); }, 250), what};
    schedule();
    if (playing === null) return;
    tick();
    say('Playing ' + (file === null ? 'all records' : file.name) + ': ' + clock(duration));
  }


  function anyDownloadable() { return files.some((f) => f.rows.some(downloadable)); }

  function say(text) { status.textContent = text; }

  async function add(list) {
    for (const picked of list) {
      const bytes = new Uint8Array(await picked.arrayBuffer());
      const file = {name: picked.name, bytes, raw: false, rows: [], records: 0, recording: false};
      files.push(file);
      if (withBytes(bytes, (pointer) => _mcconv_reads_slowly(pointer, bytes.length)) !== 0) {
        readInWorker(file);
      } else {
        refresh(file);
      }
    }
    tellReady();
  }

  function tellReady() {
    const read = files.filter((f) => f.reading === undefined);
    if (read.length === files.length) {
      say(files.length + ' file(s), ' + files.reduce((n, f) => n + f.rows.length, 0) + ' record(s)');
    }
    document.body.dataset.ready = String(read.length);
  }

  // Recordings are decoded in a worker, which runs this very program from
  // its text (a page opened from the disk cannot start one from a file), so
  // that the page stays responsive; the programs found come back one by one.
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
    if (message.done) {
      reading.delete(message.id);
      file.picture = message.svg;
      file.records = file.rows.length;
      delete file.reading;
      showReading();
      draw();
      return tellReady();
    }
    const object = message.object;
    file.rows.push({record: object.record || file.rows.length + 1, edits: emptyEdits(), errors: {}, typed: {}, object,
                    shown: object.shown || null, problems: object.problems || [], notes: object.notes || [],
                    hex: object.hex || [],
                    mzt: message.mzt});
    file.reading = message.progress;
    showReading();
    draw();
  }
  function showReading() {
    const bar = document.getElementById('reading');
    const busy = files.filter((f) => f.reading !== undefined);
    bar.hidden = busy.length === 0;
    if (busy.length === 0) return;
    bar.value = busy.reduce((n, f) => n + f.reading, 0) / (1000 * busy.length);
    say('Reading ' + busy.map((f) => f.name).join(', ') + ': ' + Math.floor(bar.value * 100) + ' %');
  }

  function readRecordingsInWorker() {
    const ready = () => {
      onmessage = (event) => {
        const {id, name, bytes} = event.data;
        const pointer = _malloc(Math.max(bytes.byteLength, 1));
        HEAPU8.set(new Uint8Array(bytes), pointer);
        call(_mcconv_recording_start, [pointer, bytes.byteLength, name]);
        for (let json = _mcconv_recording_next(); json !== 0; json = _mcconv_recording_next()) {
          const object = JSON.parse(UTF8ToString(json));
          const length = _mcconv_output_length(), start = _mcconv_output();
          const mzt = length > 0 ? HEAPU8.slice(start, start + length) : null;
          postMessage({id, object, mzt, progress: _mcconv_recording_progress()});
        }
        _free(pointer);
        const picture = _mcconv_recording_picture();
        postMessage({id, done: true, svg: picture === 0 ? '' : UTF8ToString(picture)});
      };
      postMessage({ready: true});
    };
    if (runtimeInitialized) ready(); else Module.onRuntimeInitialized = ready;
  }

  // The formats and the machines are the core's: the menus list what it
  // has. The machine chosen, and "fast", are remembered between visits.
  const machine = document.getElementById('machine');
  const fast = document.getElementById('fast');
  function remembered(key) {
    try { return window.localStorage.getItem('mcconv.' + key); } catch (e) { return null; }
  }
  function remember(key, value) {
    try { window.localStorage.setItem('mcconv.' + key, value); } catch (e) { /* private mode: not kept */ }
  }
  function fillMenus() {
    formats.push(...JSON.parse(UTF8ToString(_mcconv_formats())));
    for (const format of formats.filter((f) => f.written)) {
      target.add(new Option(format.title, format.name, format.name === 'mzt', format.name === 'mzt'));
    }
    const machines = JSON.parse(UTF8ToString(_mcconv_machines()));
    const chosen = remembered('machine') || 'mz700';
    for (const m of machines) machine.add(new Option(m.name.toUpperCase().replace(/^MZ/, 'MZ-'), m.name, false, m.name === chosen));
    fast.checked = remembered('fast') === '1';
    const choose = () => {
      const m = machines.find((each) => each.name === machine.value) || machines[0];
      fast.disabled = !m.fast;
      if (!m.fast) fast.checked = false;
      document.getElementById('machine-signal').textContent =
        (fast.checked ? 'fast ' : '') + m.signal + ' signal, for the ' + m.machines;
      remember('machine', m.name);
      remember('fast', fast.checked ? '1' : '0');
      if (call(_mcconv_set_signal, [m.name, fast.checked ? 1 : 0]) < 0) say(UTF8ToString(_mcconv_error()));
    };
    machine.addEventListener('change', choose);
    fast.addEventListener('change', choose);
    choose();
  }

  function start() {
    fillMenus();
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
    document.getElementById('clear').addEventListener('click', () => { files.length = 0; draw(); say('No files'); });
    document.getElementById('stop').addEventListener('click', () => stopPlaying());
    document.getElementById('play-all').addEventListener('click', () => playRecord(null, null));
    target.addEventListener('change', draw);
    document.getElementById('all').addEventListener('click', () => {
      // Every record converted, as one zip: each under the name mcconv
      // convert gives it.
      const entries = [];
      for (const file of files) {
        for (const row of file.rows.filter(downloadable)) {
          const result = convert(file, row);
          if (result.error !== undefined) return say(result.error);
          entries.push({name: uniqueName(entries, result.name.split(/[\\/]/).pop()), bytes: result.bytes});
        }
      }
      save(storedZip(entries), 'mcconv-' + target.value + '.zip');
      say('Saved ' + entries.length + ' file(s) in mcconv-' + target.value + '.zip');
    });
    document.getElementById('image').addEventListener('click', () => {
      // The core joins every row, in table order, each with its own edits.
      if (call(_mcconv_join_start, [target.value, wavRate()]) < 0) return say(UTF8ToString(_mcconv_error()));
      let length = 0, count = 0;
      for (const file of files) {
        for (const row of file.rows.filter(downloadable)) {
          const e = row.edits;
          const source = row.mzt || file.bytes;
          length = withBytes(source, (pointer) => call(_mcconv_join_add, [pointer, source.length, file.name,
            file.raw ? 'bin' : '', row.mzt ? 1 : row.record, e.load, e.exec, e.attr, e.name]));
          if (length < 0) return say(UTF8ToString(_mcconv_error()));
          count++;
        }
      }
      length = _mcconv_join_finish();
      if (length < 0) return say(UTF8ToString(_mcconv_error()));
      const start = _mcconv_output();
      save(HEAPU8.slice(start, start + length), 'tape.' + target.value);
      say('Saved tape.' + target.value + ' (' + count + ' records)');
    });
    const dialects = JSON.parse(UTF8ToString(_mcconv_basic_dialects()));
    const basicMachine = document.getElementById('basic-machine');
    for (const d of dialects) {
      basicMachine.add(new Option(d.name, d.machine, false,
                                  d.machine === 'mz700'));
    }
    document.getElementById('basic-make').addEventListener('click', makeBasic);
    const rate = document.getElementById('rate');
    rate.value = remembered('rate') || '44100';
    rate.addEventListener('change', () => remember('rate', rate.value));
    draw();
    say('Ready: choose or drop files.');
    document.body.dataset.converter = 'ready';
  }

  if (runtimeInitialized) start(); else Module.onRuntimeInitialized = start;
})();
