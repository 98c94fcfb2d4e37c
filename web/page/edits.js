  // A card's edits: one form per record, with the current values (as the
  // core showed them) filled in, each value checked by the core as it is
  // typed, the reason beside its field while it is wrong.

  function editField(label, value, current, key, row, onChange) {
    const field = el('input', {value, className: key, attrs: {autocomplete: 'off'}});
    const error = el('span', {className: 'error ' + key, attrs: {role: 'alert'}});
    const check = () => {
      const problem = UTF8ToString(call(_mcconv_check_value, [key, field.value.trim()]));
      error.textContent = problem;
      field.setAttribute('aria-invalid', problem !== '' ? 'true' : 'false');
      row.errors[key] = problem !== '';
      return problem === '';
    };
    if (row.errors[key]) check();
    field.addEventListener('input', check);
    field.addEventListener('change', () => {
      const good = check();
      row.typed[key] = field.value;  // kept as typed, wrong or right, when the table is drawn again
      onChange(good ? (field.value.trim() === current ? '' : field.value.trim()) : row.edits[key]);
    });
    return el('label', {}, label + ' ', field, error);
  }

  function editForm(file, row) {
    const form = el('details', {className: 'edit', open: row.open === true || Object.keys(row.typed).length > 0 || file.raw,
                                on: {toggle: () => { row.open = form.open; }}},
                    el('summary', {textContent: 'Change values'}));
    // The values as read: an edit back to one of them is no edit.
    const now = (row.unedited && row.unedited.values) || row.shown || {};
    const name = row.unedited ? row.unedited.name : row.object && row.object.name;
    const current = {load: now.dtadr || '', exec: now.exadr || '', attr: now.attr || '',
                     name: typeof name === 'string' ? name : ''};
    for (const [key, label] of [['load', 'load address'], ['exec', 'run address'], ['attr', 'attribute'], ['name', 'name']]) {
      const shown = row.typed[key] !== undefined ? row.typed[key] : row.edits[key] || current[key];
      form.appendChild(editField(label, shown, current[key], key, row, (value) => { row.edits[key] = value; refresh(file, true); }));
    }
    return form;
  }

  // The edits, and "raw binary" where it helps: a file not recognised (or
  // said to be one). A recording's programs are edited once converted: the
  // picture's caption says so, once.
  function changeCell(file, row, index) {
    const change = cell('Change', '', 'change');
    if (file.recording) return change;
    change.appendChild(editForm(file, row));
    const refused = row.object === null || row.object === undefined ||
                    (row.object.error !== undefined && row.object.sound !== true);
    if (index === 0 && (file.raw || refused)) {
      const box = el('input', {type: 'checkbox', className: 'raw', checked: file.raw,
                               on: {change: () => { file.raw = box.checked; refresh(file); }}});
      change.appendChild(el('label', {}, box, ' raw binary'));
    }
    return change;
  }
