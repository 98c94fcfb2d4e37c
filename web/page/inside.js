  // What is inside a record, as mcconv list shows it: the BASIC listing, the
  // disassembly or the hex dump; searched (each match shown with the lines
  // around it), gone through by address, and saved as text.

  // The lines to show for a search: each match with two lines either side,
  // a gap between groups. [{text, match}] or {text: '…', gap}.
  function searchLines(lines, wanted) {
    if (wanted === '') return lines.map((text) => ({text}));
    const hits = lines.map((line, i) => line.toLowerCase().includes(wanted) ? i : -1).filter((i) => i >= 0);
    const shown = [];
    let last = -1;
    for (const hit of hits) {
      const from = Math.max(hit - 2, last + 1), to = Math.min(hit + 2, lines.length - 1);
      if (shown.length > 0 && from > last + 1) shown.push({text: '…', gap: true});
      for (let i = from; i <= to; i++) shown.push({text: lines[i], match: hits.includes(i)});
      last = Math.max(last, to);
    }
    return shown;
  }

  function fillText(pre, shown) {
    pre.textContent = '';
    shown.forEach((line, i) => {
      if (i > 0) pre.append('\n');
      pre.append(line.match ? el('mark', {textContent: line.text}) : line.gap ? el('span', {className: 'gap', textContent: line.text})
                            : line.text);
    });
  }

  // Scrolls to the first line at or after a hexadecimal address.
  function goToAddress(pre, lines, text) {
    const wanted = parseInt(text.replace(/^(0x|\$)|h$/i, ''), 16);
    if (Number.isNaN(wanted)) return 'not a hexadecimal address';
    const index = lines.findIndex((line) => /^[0-9A-F]{4}\b/.test(line) && parseInt(line.slice(0, 4), 16) >= wanted);
    if (index < 0) return 'no line at ' + text + ' or after';
    const height = pre.scrollHeight / Math.max(1, lines.length);
    pre.scrollTop = index * height;
    return 'line ' + (index + 1) + ': ' + lines[index];
  }

  function insideBar(file, row, parts) {
    const hexBox = parts.hexBox, search = parts.search, address = parts.address;
    const label = ' of record ' + row.record + ' of ' + file.name;
    hexBox.className = 'inside-hex';
    search.setAttribute('aria-label', 'Search the lines' + label);
    address.setAttribute('aria-label', 'Go to an address' + label);
    return el('div', {className: 'inside-bar'}, el('label', {}, hexBox, ' hex dump'), search, address, parts.saveText,
              parts.count);
  }

  function insideBody(file, row) {
    const parts = {
      hexBox: el('input', {type: 'checkbox', checked: row.insideHex === true}),
      search: el('input', {type: 'search', className: 'inside-search', placeholder: 'search', value: row.search || ''}),
      address: el('input', {type: 'search', className: 'inside-address', placeholder: 'go to address'}),
      saveText: el('button', {type: 'button', className: 'inside-save', textContent: 'Download as text'}),
      count: el('small', {className: 'inside-count', attrs: {'aria-live': 'polite'}}),
    };
    const pre = el('pre', {className: 'inside-text', tabIndex: 0,
                           attrs: {'aria-label': 'What is inside record ' + row.record + ' of ' + file.name}});
    const note = el('p', {className: 'inside-note'});
    let shown = listing(file, row, parts.hexBox.checked), lines = [];
    const show = () => {
      note.textContent = shown.error !== undefined ? shown.error : shown.note;
      lines = shown.error !== undefined ? [] : shown.text.split('\n').filter((line) => line !== '');
      const wanted = parts.search.value.toLowerCase(), list = searchLines(lines, wanted);
      fillText(pre, list);
      const matches = list.filter((line) => line.match).length;
      parts.count.textContent = wanted === '' ? lines.length + ' lines' : matches + ' of ' + lines.length + ' lines';
    };
    parts.hexBox.addEventListener('change', () => { row.insideHex = parts.hexBox.checked; shown = listing(file, row, row.insideHex); show(); });
    parts.search.addEventListener('input', () => { row.search = parts.search.value; show(); });
    parts.address.addEventListener('change', () => { parts.count.textContent = goToAddress(pre, lines, parts.address.value.trim()); });
    parts.saveText.addEventListener('click', () => {
      if (shown.text === undefined) return;
      const stem = baseName(file.name).replace(/\.[^.]*$/, '');
      const name = stem + (file.records > 1 || row.mzt ? '-' + row.record : '') + (parts.hexBox.checked ? '.hex.txt' : '.txt');
      save(new TextEncoder().encode(shown.text), name);
      say('Saved ' + name);
    });
    show();
    return el('div', {className: 'inside-body'}, insideBar(file, row, parts), note, pre);
  }

  function lookInside(file, row) {
    const details = el('details', {className: 'inside', open: row.inside === true}, el('summary', {textContent: 'Look inside'}));
    const fill = () => {
      details.querySelectorAll('.inside-body').forEach((node) => node.remove());
      if (details.open) details.appendChild(insideBody(file, row));
    };
    details.addEventListener('toggle', () => { row.inside = details.open; fill(); });
    fill();
    return details;
  }
