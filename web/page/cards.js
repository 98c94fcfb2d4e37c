  // The table of cards: one card per record, in the user's order, each with
  // its values (as the core shows them), its problems, what is inside, its
  // edits, its downloads. A card is found by its own key, never by its
  // file's name: two files may share a name.

  function newRow(record) { return {record, edits: emptyEdits(), errors: {}, typed: {}, key: 'c' + (++nextKey)}; }

  function emptyEdits() { return {load: '', exec: '', attr: '', name: ''}; }

  // The parts of a record the card shows, from a JSON object of the core.
  function entryOf(object) {
    return {object, shown: object.shown || null, problems: object.problems || [], notes: object.notes || [],
            hex: object.hex || []};
  }

  // The edits of a row that are right: a wrong one stays in its field.
  function validEdits(row) {
    const edits = emptyEdits();
    for (const key of Object.keys(edits)) edits[key] = row.errors[key] ? '' : row.edits[key];
    return edits;
  }

  function downloadable(row) {
    return row.object !== null && row.object !== undefined && row.object.error === undefined &&
           !Object.values(row.errors || {}).some((wrong) => wrong);
  }

  // The cards in their order: a record new to the table at the end, one
  // gone (removed, or no longer read) left out.
  function cardList() {
    const live = new Set(files.flatMap((f) => f.rows.filter((r) => !r.removed)));
    for (let i = cards.length - 1; i >= 0; i--) if (!live.has(cards[i].row)) cards.splice(i, 1);
    const present = new Set(cards.map((c) => c.row));
    for (const file of files) {
      for (const row of file.rows) if (!row.removed && !present.has(row)) cards.push({file, row});
    }
    return cards;
  }

  function downloadableCards() { return cardList().filter((c) => downloadable(c.row)); }

  // (Re)reads a file, then each row with its own edits: an edit changes its
  // record only, and a wrong value, its field only.
  function refresh(file, patch) {
    const raw = file.raw && file.rows.length > 0 ? validEdits(file.rows[0]) : emptyEdits();
    const base = file.raw ? Object.assign(emptyEdits(), {load: raw.load}) : emptyEdits();
    const first = file.raw && base.load === '' ? {error: 'give the load address of the raw binary'} : inspect(file, base);
    if (first.error !== undefined) {
      file.rows = file.rows.length > 0 ? file.rows : [newRow(1)];
      file.rows.forEach((row) => Object.assign(row, {object: null, shown: null, hex: [], notes: [], problems: [first.error]}));
      return draw();
    }
    file.records = first.objects.length;
    const old = file.rows;
    file.rows = first.objects.map((object, index) => {
      const row = old[index] || newRow(index + 1);
      // The values as read, before any edit: what an edit is compared with.
      const unedited = {values: object.shown, name: object.name};
      return Object.assign(row, {record: object.record || index + 1, unedited}, entryOf(object));
    });
    file.rows.forEach((row, index) => {
      const edits = validEdits(row);
      if (Object.values(edits).every((value) => value === '') || (file.raw && index === 0 && edits.exec === '' &&
          edits.attr === '' && edits.name === '')) return;
      const own = inspect(file, edits);
      if (own.error !== undefined) return Object.assign(row, {problems: [own.error]});
      Object.assign(row, entryOf(own.objects[index]));
    });
    if (patch) patchRows(file); else draw();
  }

  const valueKeys = ['format', 'attr', 'dtadr', 'exadr', 'size'];

  function shownValues(row) { return row.shown || {format: '', attr: '', dtadr: '', exadr: '', size: '', name: ''}; }

  // After an edit: the values, problems and actions of the file's cards, in
  // place. The rest of the table stays as it is, so the field in use keeps
  // its focus and a button under the pointer takes its click.
  function patchRows(file) {
    for (const row of file.rows.filter((r) => !r.removed)) {
      const tr = tbody.querySelector(`tr[data-card="${row.key}"]`);
      if (tr === null) return draw();
      const v = shownValues(row);
      for (const key of valueKeys) {
        const td = tr.querySelector('td.' + key);
        if (td.textContent !== v[key]) td.textContent = v[key];
      }
      tr.querySelector('td.name').replaceChildren(v.name, nameCut(row));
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

  // A name longer than the target's field, said beside it: the file gets
  // its first characters only.
  function nameCut(row) {
    const note = el('small', {className: 'cut'});
    const format = targetFormat();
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

  function cell(label, text, className) {
    return el('td', {className, textContent: text, dataset: {label}});
  }

  // The values' cells of a card, as info's text shows them.
  function valueCells(file, row) {
    const v = shownValues(row);
    const name = cell('Name', v.name, 'name');
    name.appendChild(nameCut(row));
    return [cell('Record', String(row.record), 'record'), cell('Format', v.format, 'format'), cell('ATTR', v.attr, 'attr'),
            cell('DTADR', v.dtadr, 'dtadr'), cell('EXADR', v.exadr, 'exadr'), cell('SIZE', v.size, 'size'), name,
            cell('Content', contentOf(row), 'content'), cell('Read', (row.notes || []).join('\n'), 'notes'),
            cell('Problems', rowProblems(row).join('\n'), downloadable(row) ? 'problems warning' : 'problems')];
  }

  // How a recording's program was read, in words, and the first bytes.
  function dataCell(file, row, index) {
    const data = cell('Data', '', 'data');
    const words = reportWords(row.object);
    if (words.length > 0) {
      const place = file.picture ? el('a', {href: '#f' + index + '-program-' + row.record,
                                            textContent: 'its place in the picture'}) : null;
      data.appendChild(el('details', {className: 'report'}, el('summary', {textContent: 'how it was read'}),
                          el('pre', {className: 'report', textContent: words.join('\n')}), place));
    }
    if (row.hex && row.hex.length > 0) {
      data.appendChild(el('details', {}, el('summary', {textContent: 'first bytes'}),
        // It may scroll sideways: the keyboard can reach it.
        el('pre', {className: 'hex', tabIndex: 0, textContent: row.hex.join('\n'),
                   attrs: {'aria-label': 'The first bytes of the data block, in hexadecimal, after their addresses'}})));
    }
    if (downloadable(row)) data.appendChild(lookInside(file, row));
    return data;
  }
