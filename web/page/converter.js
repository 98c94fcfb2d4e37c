  // The converter's C functions, called with strings and bytes put into its
  // memory. The page parses nothing itself: every value, name and message
  // comes from the same core as the mcconv command.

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

  function lastError() { return UTF8ToString(_mcconv_error()); }

  function outputBytes(length) {
    const start = _mcconv_output();
    return HEAPU8.slice(start, start + length);
  }

  // What `mcconv info --json` prints for these bytes, each record with its
  // values as info's text shows them and its problem lines. {objects} or {error}.
  function inspectBytes(bytes, name, from, edits) {
    return withBytes(bytes, (pointer) => {
      const json = call(_mcconv_inspect, [pointer, bytes.length, name, from, edits.load, edits.exec, edits.attr,
                                          edits.name]);
      if (json === 0) return {error: lastError()};
      return {objects: UTF8ToString(json).split('\n').filter((line) => line !== '').map((line) => JSON.parse(line))};
    });
  }

  function inspect(file, edits) { return inspectBytes(file.bytes, file.name, file.raw ? 'bin' : '', edits); }

  // The bytes a card's record is read from: a recording's programs come
  // from the worker as the mzt bytes the core made of them.
  function sourceOf(file, row) {
    return {bytes: row.mzt || file.bytes, from: row.mzt ? '' : file.raw ? 'bin' : '', record: row.mzt ? 1 : row.record};
  }

  // The record converted to `to` (the target chosen, if not given); the
  // sound at `rate` samples a second. A recording's programs are named as
  // mcconv names the program in the recording. {bytes, name} or {error}.
  function convert(file, row, to, rate) {
    const source = sourceOf(file, row), e = validEdits(row), format = to || target.value;
    return withBytes(source.bytes, (pointer) => {
      const length = call(_mcconv_convert, [pointer, source.bytes.length, file.name, file.raw ? 'bin' : '',
        source.record, format, e.load, e.exec, e.attr, e.name, file.records, rate || wavRate()]);
      if (length < 0) return {error: lastError()};
      const bytes = outputBytes(length);
      const name = row.mzt ? outputName(file, row, format) : UTF8ToString(_mcconv_output_name());
      return {bytes, name: isSound(format) ? soundName(name) : name};
    });
  }

  function outputName(file, row, to) {
    return UTF8ToString(call(_mcconv_name_output, [file.name, row.record, file.records, to]));
  }

  // Adds the cards' records, in their order, each with its own edits, to a
  // join begun with _mcconv_join_start. Null, or the error.
  function joinCards(list) {
    for (const card of list) {
      const file = card.file, row = card.row;
      const source = sourceOf(file, row), e = validEdits(row);
      const length = withBytes(source.bytes, (pointer) => call(_mcconv_join_add, [pointer, source.bytes.length,
        file.name, source.from, source.record, e.load, e.exec, e.attr, e.name]));
      if (length < 0) return lastError();
    }
    return null;
  }

  // What is inside a record, as mcconv list shows it. {text, note} or {error}.
  function listing(file, row, hex) {
    const source = sourceOf(file, row);
    return withBytes(source.bytes, (pointer) => {
      const text = call(_mcconv_list, [pointer, source.bytes.length, file.name, source.from, source.record, hex ? 1 : 0]);
      const note = lastError();
      return text === 0 ? {error: note} : {text: UTF8ToString(text), note};
    });
  }
