// A .zip archive of files stored as they are (no compression), as every unzip tool and
// file manager opens it: local headers, the data, the central directory. Names are UTF-8.
window.DronvikZip = (() => {
  const crcTable = new Uint32Array(256).map((_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    return c;
  });

  function crc32(bytes) {
    let crc = 0xFFFFFFFF;
    for (const byte of bytes) crc = crcTable[(crc ^ byte) & 0xFF] ^ (crc >>> 8);
    return (crc ^ 0xFFFFFFFF) >>> 0;
  }

  // DOS date and time, local, in two-second steps; the format starts in 1980.
  function dosDateTime(date) {
    const year = Math.max(date.getFullYear(), 1980);
    return {
      time: (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1),
      date: ((year - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate(),
    };
  }

  // `files`: {name, bytes, date}. The archive's bytes.
  function store(files) {
    const encoder = new TextEncoder();
    const parts = [], directory = [];
    let offset = 0;
    for (const {name, bytes, date} of files) {
      const encoded = encoder.encode(name);
      const {time, date: day} = dosDateTime(date);
      const crc = crc32(bytes);
      // The fields a local header and a directory entry share, from "version needed" on.
      const common = [[20, 2], [0x0800, 2], [0, 2], [time, 2], [day, 2], [crc, 4], [bytes.length, 4],
                      [bytes.length, 4], [encoded.length, 2], [0, 2]];
      parts.push(fields([[0x04034B50, 4], ...common]), encoded, bytes);
      directory.push(fields([[0x02014B50, 4], [20, 2], ...common, [0, 2], [0, 2], [0, 2], [0, 4], [offset, 4]]), encoded);
      offset += 30 + encoded.length + bytes.length;
    }
    const directorySize = directory.reduce((sum, part) => sum + part.length, 0);
    const end = fields([[0x06054B50, 4], [0, 2], [0, 2], [files.length, 2], [files.length, 2],
                        [directorySize, 4], [offset, 4], [0, 2]]);
    return concat([...parts, ...directory, end]);
  }

  // Little-endian [value, width] fields.
  function fields(list) {
    const bytes = new Uint8Array(list.reduce((sum, [, width]) => sum + width, 0));
    const view = new DataView(bytes.buffer);
    let at = 0;
    for (const [value, width] of list) {
      if (width === 2) view.setUint16(at, value, true);
      else view.setUint32(at, value, true);
      at += width;
    }
    return bytes;
  }

  function concat(parts) {
    const whole = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
    let at = 0;
    for (const part of parts) {
      whole.set(part, at);
      at += part.length;
    }
    return whole;
  }

  return {store, crc32};
})();
