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
