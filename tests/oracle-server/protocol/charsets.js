'use strict';
// The database character set WE8MSWIN1252 (--charset WE8MSWIN1252): text is
// stored in single bytes, so characters outside the code page come back as
// the replacement character, and CLOBs count one byte per character. Clients
// still receive UTF-8: the server converts to the client character set.

const CHARSET_WE8MSWIN1252 = 178;
const REPLACEMENT = 0xbf;   // '¿', what Oracle stores for an unmappable character

// Bytes 0x80..0x9F (0 where the code page leaves a byte undefined); the
// other bytes are the Latin-1 characters of the same number. (Node's
// TextDecoder reads windows-1252 as Latin-1, so the table is spelt out.)
const HIGH = '€\0‚ƒ„…†‡ˆ‰Š‹Œ\0Ž\0\0‘’“”•–—˜™š›œ\0žŸ';
const toChar = [];
for (let b = 0; b < 256; b++) {
  const high = b >= 0x80 && b < 0xa0;
  const c = high ? HIGH[b - 0x80] : String.fromCharCode(b);
  toChar.push(high && c === '\0' ? null : c);
}
const toByte = new Map();
toChar.forEach((c, b) => { if (c !== null) toByte.set(c, b); });

function encode1252(text) {
  const out = [];
  for (const ch of String(text)) out.push(toByte.has(ch) ? toByte.get(ch) : REPLACEMENT);
  return Buffer.from(out);
}

function decode1252(bytes) {
  let out = '';
  for (const b of bytes) out += toChar[b] === null ? '\ufffd' : toChar[b];
  return out;
}

// The text as it reads back after a round trip through the database.
function through1252(text) { return decode1252(encode1252(text)); }

module.exports = { CHARSET_WE8MSWIN1252, encode1252, decode1252, through1252 };
