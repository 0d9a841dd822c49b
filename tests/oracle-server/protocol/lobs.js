'use strict';
// LOB values handed out as locators during a session. A locator carries the
// id of the value kept here; LOB operations look it up again.

const C = require('./constants');
const { textBytes } = require('./types');
const { encode1252, decode1252 } = require('./charsets');

const LOCATOR_SIZE = 40;
const CHUNK_SIZE = 8132;

class LobStore {
  // `singleByte`: CLOBs are kept in WE8MSWIN1252, one byte per character.
  constructor(singleByte = false) {
    this.items = new Map();
    this.nextId = 1;
    this.singleByte = singleByte;
  }

  // Keeps a value and returns { locator, length, chunkSize }. A value the
  // query computed (TO_CLOB(...)) is a temporary LOB, as Oracle makes it: its
  // locator says so and it lives until the client frees it or logs off.
  register(desc, value) {
    const id = this.nextId++;
    const isChar = desc.wireType === C.T_CLOB;
    const nchar = desc.csfrm === C.CSFRM_NCHAR;
    // Character LOBs travel in UTF-16, lengths and offsets count UTF-16
    // units; in a single-byte database a CLOB counts characters and is read
    // as UTF-8.
    const singleByte = isChar && !nchar && this.singleByte;
    const data = singleByte ? encode1252(String(value))
      : isChar ? textBytes(String(value), C.CSFRM_NCHAR) : Buffer.from(value);
    const loc = Buffer.alloc(LOCATOR_SIZE);
    loc.writeUInt16BE(LOCATOR_SIZE - 2, 0);
    loc.writeUInt16BE(1, 2);
    loc[4] = isChar ? 0x00 : 0x01;           // BLOB flag
    loc[5] = 0x08;                           // initialised
    loc[6] = isChar && !singleByte ? 0x80 : 0x00;   // variable-width character set: UTF-16 data
    loc[7] = desc.temporary ? 0x01 : 0x00;   // temporary LOB
    loc.writeUInt32BE(id, 16);
    loc.write('LOB', 24, 'ascii');
    const item = { id, isChar, nchar, singleByte, data, locator: loc, temporary: !!desc.temporary };
    this.items.set(id, item);
    return { locator: loc, length: isChar && !singleByte ? data.length / 2 : data.length, chunkSize: CHUNK_SIZE };
  }

  lookup(locator) {
    if (!locator || locator.length < 20) return null;
    return this.items.get(locator.readUInt32BE(16)) || null;
  }

  // The value behind a locator bound by a client, in backend value form.
  valueOf(locator) {
    const item = this.lookup(locator);
    if (!item) return null;
    if (item.singleByte) return decode1252(item.data);
    return item.isChar ? Buffer.from(item.data).swap16().toString('utf16le') : Buffer.from(item.data);
  }

  // Temporary LOBs not yet freed (V$TEMPORARY_LOBS).
  temporaryCount() {
    let n = 0;
    for (const item of this.items.values()) if (item.temporary) n++;
    return n;
  }

  createTemp(isChar, nchar) {
    return this.register({ wireType: isChar ? C.T_CLOB : C.T_BLOB, csfrm: nchar ? C.CSFRM_NCHAR : 0, temporary: true },
      isChar ? '' : Buffer.alloc(0));
  }

  free(locator) {
    const item = this.lookup(locator);
    if (item) this.items.delete(item.id);
  }
}

module.exports = { LobStore, CHUNK_SIZE };
