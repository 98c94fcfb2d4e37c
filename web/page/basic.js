  // A BASIC listing typed or pasted: tokenised by the core into the program
  // the chosen machine's BASIC stores, then a file like any other. A line
  // refused is selected in the box, so the user sees which.

  // Selects line `number` (counted from 1) of the box.
  function markLine(box, number) {
    const lines = box.value.split('\n');
    const start = lines.slice(0, number - 1).reduce((n, line) => n + line.length + 1, 0);
    box.setAttribute('aria-invalid', 'true');
    box.focus();
    box.setSelectionRange(start, start + (lines[number - 1] || '').length);
  }

  function tokenised(text, machine, name) {
    if (call(_mcconv_set_basic_machine, [machine]) < 0) return {error: 'No BASIC for ' + machine};
    const bytes = new TextEncoder().encode(text.endsWith('\n') ? text : text + '\n');
    return withBytes(bytes, (pointer) => {
      const length = call(_mcconv_convert, [pointer, bytes.length, name + '.bas', 'basic', 1, 'mzt', '', '', '', '', 0, 0]);
      return length < 0 ? {error: lastError()} : {bytes: outputBytes(length)};
    });
  }

  function makeBasic() {
    const box = document.getElementById('basic-text');
    const name = (document.getElementById('basic-name').value || 'PROGRAM').trim();
    const made = tokenised(box.value, document.getElementById('basic-machine').value, name);
    const said = document.getElementById('basic-error');
    if (made.error !== undefined) {
      const line = /\bline (\d+):/.exec(made.error);
      said.textContent = made.error;
      if (line) markLine(box, Number(line[1]));
      return say(made.error);
    }
    said.textContent = '';
    box.setAttribute('aria-invalid', 'false');
    addFile({name: name + '.mzt', bytes: made.bytes, raw: false});
  }
