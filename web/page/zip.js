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

  // Little-endian fields [offset, value, width] in a new buffer of `size` bytes.
  function fields(size, list) {
    const view = new DataView(new ArrayBuffer(size));
    list.forEach(([at, value, width]) => width === 4 ? view.setUint32(at, value, true) : view.setUint16(at, value, true));
    return new Uint8Array(view.buffer);
  }

  function storedZip(entries) {
    const parts = [], central = [];
    let offset = 0;
    const time = 0, date = (1 << 5) | 1;  // 1980-01-01 00:00, the earliest a zip can say
    for (const entry of entries) {
      const name = new TextEncoder().encode(entry.name);
      const crc = crc32(entry.bytes), size = entry.bytes.length;
      parts.push(fields(30, [[0, 0x04034b50, 4], [4, 20, 2], [6, 0x0800, 2], [8, 0, 2], [10, time, 2], [12, date, 2],
                             [14, crc, 4], [18, size, 4], [22, size, 4], [26, name.length, 2], [28, 0, 2]]),
                 name, entry.bytes);
      central.push(fields(46, [[0, 0x02014b50, 4], [4, 20, 2], [6, 20, 2], [8, 0x0800, 2], [10, 0, 2], [12, time, 2],
                               [14, date, 2], [16, crc, 4], [20, size, 4], [24, size, 4], [28, name.length, 2],
                               [30, 0, 2], [32, 0, 2], [34, 0, 2], [36, 0, 2], [38, 0, 4], [42, offset, 4]]), name);
      offset += 30 + name.length + size;
    }
    const centralSize = central.reduce((n, part) => n + part.length, 0);
    const end = fields(22, [[0, 0x06054b50, 4], [4, 0, 2], [6, 0, 2], [8, entries.length, 2], [10, entries.length, 2],
                            [12, centralSize, 4], [16, offset, 4], [20, 0, 2]]);
    return new Blob([...parts, ...central, end]);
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
