  // Drawing the cards, with their actions: Download (it says what it
  // gives), Play, Salvage for a damaged program, and moving or removing the
  // card.

  function recordWords(file, row) { return 'record ' + row.record + ' of ' + file.name; }

  function downloadButton(file, row) {
    const extension = '.' + target.value;
    return el('button', {type: 'button', className: 'download', textContent: 'Download ' + extension,
                         disabled: !downloadable(row), attrs: {'aria-label': 'Download ' + extension + ': ' +
                                                                             recordWords(file, row)},
                         on: {click: () => {
                           const result = convert(file, row);
                           if (result.error !== undefined) return say(result.error);
                           save(result.bytes, result.name);
                           say('Saved ' + baseName(result.name));
                         }}});
  }

  // A block without a header (a loader's next block): its bytes. A damaged
  // program: its best bytes, named so that no one takes them for a good copy.
  function salvageButton(file, row) {
    const block = row.object.block;
    const words = block ? 'the bytes of the block without a header, ' : 'the best bytes of damaged ';
    const click = () => {
      if (block) {
        const named = outputName(file, row, 'bin');
        const name = block.checksum === 'right' ? named : named.replace(/(\.bin)$/, '.damaged$1');
        save(row.mzt, name);
        return say('Saved ' + baseName(name));
      }
      const result = convert(file, row);
      if (result.error !== undefined) return say(result.error);
      const name = result.name.replace(/(\.[^./\\]*)?$/, '.damaged$1');
      save(result.bytes, name);
      say('Saved ' + baseName(name) + '; doubtful bytes: ' + doubtfulText(row.object.doubtful));
    };
    return el('button', {type: 'button', className: 'salvage', textContent: 'Salvage',
                         attrs: {'aria-label': 'Salvage ' + words + recordWords(file, row)}, on: {click}});
  }

  function getCell(file, row) {
    const get = cell('Get', '', 'get');
    get.append(downloadButton(file, row),
               el('button', {type: 'button', className: 'play', textContent: 'Play', disabled: !downloadable(row),
                             attrs: {'aria-label': 'Play ' + recordWords(file, row) + ' as the tape sound'},
                             on: {click: () => playCards([{file, row}])}}));
    if (row.mzt && row.object && (row.object.block || row.object.doubtful)) get.appendChild(salvageButton(file, row));
    return get;
  }

  // Moves a card one place up (-1) or down (+1), or removes it.
  function moveCard(row, step) {
    const list = cardList(), at = list.findIndex((c) => c.row === row), to = at + step;
    if (at < 0 || to < 0 || to >= list.length) return;
    [list[at], list[to]] = [list[to], list[at]];
    draw();
    const again = tbody.querySelector(`tr[data-card="${row.key}"] button.${step < 0 ? 'up' : 'down'}`);
    if (again !== null && !again.disabled) again.focus();
  }

  function removeCard(file, row) {
    row.removed = true;
    if (file.rows.every((r) => r.removed)) files.splice(files.indexOf(file), 1);
    draw();
    tellReady();
    say('Removed ' + recordWords(file, row));
  }

  function cardCell(file, row, place, count) {
    const words = recordWords(file, row);
    const button = (className, text, label, disabled, click) =>
      el('button', {type: 'button', className, textContent: text, disabled, attrs: {'aria-label': label}, on: {click}});
    return el('td', {className: 'card'},
              button('up', '↑ Up', '↑ Up: move ' + words + ' one place up', place === 0, () => moveCard(row, -1)),
              button('down', '↓ Down', '↓ Down: move ' + words + ' one place down', place === count - 1,
                     () => moveCard(row, 1)),
              button('remove', 'Remove', 'Remove ' + words, false, () => removeCard(file, row)));
  }

  function cardRow(file, row, index, place, count) {
    const tr = el('tr', {dataset: {file: file.name, record: String(row.record), card: row.key}});
    tr.append(cell('File', file.name, 'file'), getCell(file, row), cardCell(file, row, place, count),
              ...valueCells(file, row), dataCell(file, row, index), changeCell(file, row, index));
    return tr;
  }

  // The cards in order; a recording's picture after its last card.
  function draw() {
    tbody.textContent = '';
    const list = cardList();
    list.forEach(({file, row}, place) => {
      const index = files.indexOf(file);
      tbody.appendChild(cardRow(file, row, index, place, list.length));
      const last = !list.slice(place + 1).some((c) => c.file === file);
      const picture = last && file.reading === undefined ? pictureOf(file, index) : null;
      if (picture !== null) {
        tbody.appendChild(el('tr', {className: 'picture', dataset: {picture: file.name}},
                             el('td', {className: 'picture'}, picture)));
      }
    });
    updateActions();
  }

  function updateActions() {
    const list = cardList(), any = list.some((c) => downloadable(c.row));
    document.getElementById('empty').hidden = list.length > 0;
    document.body.classList.toggle('has-files', list.length > 0);
    document.getElementById('records').dataset.rows = String(list.length);
    const format = targetFormat();
    document.getElementById('image').disabled = !(format && format.several) || !any;
    document.getElementById('all').disabled = !any;
    document.getElementById('play-all').disabled = !any;
  }
