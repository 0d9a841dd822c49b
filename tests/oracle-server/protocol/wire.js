'use strict';
// Encoding primitives of the TTC layer: variable-length integers,
// length-prefixed byte strings (short form and chunked form).

const LONG_LENGTH = 0xfe;   // chunked byte string follows
const NULL_LENGTH = 0xff;   // explicit NULL
const MAX_SHORT = 252;      // longest byte string sent in the short form
const CHUNK = 32767;        // size of one chunk in the chunked form

class NeedMoreData extends Error {
  constructor() { super('need more data'); }
}

class Writer {
  constructor(size = 1024) {
    this.buf = Buffer.alloc(size);
    this.pos = 0;
  }
  ensure(n) {
    if (this.pos + n <= this.buf.length) return;
    let size = this.buf.length * 2;
    while (size < this.pos + n) size *= 2;
    const nb = Buffer.alloc(size);
    this.buf.copy(nb, 0, 0, this.pos);
    this.buf = nb;
  }
  u8(v) { this.ensure(1); this.buf[this.pos++] = v & 0xff; return this; }
  u16be(v) { this.ensure(2); this.buf.writeUInt16BE(v, this.pos); this.pos += 2; return this; }
  u16le(v) { this.ensure(2); this.buf.writeUInt16LE(v, this.pos); this.pos += 2; return this; }
  u32be(v) { this.ensure(4); this.buf.writeUInt32BE(v >>> 0, this.pos); this.pos += 4; return this; }
  raw(b) { this.ensure(b.length); b.copy(this.buf, this.pos); this.pos += b.length; return this; }
  // Unsigned integer as length byte + big-endian magnitude.
  ub(v) {
    if (typeof v === 'number' && v >= 0 && v <= 0xffffffff) {
      if (v === 0) return this.u8(0);
      if (v <= 0xff) { this.ensure(2); this.buf[this.pos++] = 1; this.buf[this.pos++] = v; return this; }
      if (v <= 0xffff) { this.ensure(3); this.buf[this.pos++] = 2; this.buf.writeUInt16BE(v, this.pos); this.pos += 2; return this; }
      this.ensure(5); this.buf[this.pos++] = 4; this.buf.writeUInt32BE(v, this.pos); this.pos += 4; return this;
    }
    let n = BigInt(v);
    if (n === 0n) return this.u8(0);
    const bytes = [];
    while (n > 0n) { bytes.unshift(Number(n & 0xffn)); n >>= 8n; }
    this.u8(bytes.length);
    for (const b of bytes) this.u8(b);
    return this;
  }
  ub1(v) { return this.ub(v); }
  ub2(v) { return this.ub(v); }
  ub4(v) { return this.ub(v); }
  ub8(v) { return this.ub(v); }
  // Signed integer: the sign travels in bit 0x80 of the length byte.
  sb(v) {
    let n = BigInt(v);
    let sign = 0;
    if (n < 0n) { sign = 0x80; n = -n; }
    if (n === 0n) return this.u8(0);
    const bytes = [];
    while (n > 0n) { bytes.unshift(Number(n & 0xffn)); n >>= 8n; }
    this.u8(bytes.length | sign);
    for (const b of bytes) this.u8(b);
    return this;
  }
  // Byte string with its length; chunked when longer than the short form allows.
  bytes(b) {
    if (b === null || b === undefined) return this.u8(0);
    if (b.length <= MAX_SHORT) {
      this.u8(b.length);
      return this.raw(b);
    }
    this.u8(LONG_LENGTH);
    for (let off = 0; off < b.length; off += CHUNK) {
      const piece = b.subarray(off, Math.min(b.length, off + CHUNK));
      this.ub4(piece.length);
      this.raw(piece);
    }
    return this.ub4(0);
  }
  str(s) {
    const len = s.length;
    if (len > 0 && len <= 64) {
      // short ASCII text copied by hand: cheaper than a call into the encoder
      this.ensure(1 + len);
      const buf = this.buf;
      const at = this.pos + 1;
      let i = 0;
      for (; i < len; i++) {
        const c = s.charCodeAt(i);
        if (c >= 0x80) break;
        buf[at + i] = c;
      }
      if (i === len) {
        buf[this.pos] = len;
        this.pos = at + len;
        return this;
      }
    }
    if (len > 0 && len * 3 <= MAX_SHORT) {
      // short enough for the short form whatever its characters: written in place, then measured
      this.ensure(1 + s.length * 3);
      const written = this.buf.write(s, this.pos + 1, 'utf8');
      this.buf[this.pos] = written;
      this.pos += 1 + written;
      return this;
    }
    const n = Buffer.byteLength(s, 'utf8');
    if (n === 0 || n > MAX_SHORT) return this.bytes(Buffer.from(s, 'utf8'));
    this.ensure(n + 1);
    this.buf[this.pos++] = n;
    this.buf.write(s, this.pos, n, 'utf8');
    this.pos += n;
    return this;
  }
  // Key/value pair as used by authentication and session messages.
  keyValue(key, value, flags = 0) {
    const k = Buffer.from(key, 'utf8');
    const v = Buffer.from(value, 'utf8');
    this.ub4(k.length);
    this.bytes(k);
    this.ub4(v.length);
    if (v.length > 0) this.bytes(v);
    return this.ub4(flags);
  }
  result() { return this.buf.subarray(0, this.pos); }
}

class Reader {
  constructor(buf) {
    this.buf = buf;
    this.pos = 0;
  }
  left() { return this.buf.length - this.pos; }
  need(n) { if (this.pos + n > this.buf.length) throw new NeedMoreData(); }
  u8() { this.need(1); return this.buf[this.pos++]; }
  i8() { this.need(1); return this.buf.readInt8(this.pos++); }
  u16be() { this.need(2); const v = this.buf.readUInt16BE(this.pos); this.pos += 2; return v; }
  u16le() { this.need(2); const v = this.buf.readUInt16LE(this.pos); this.pos += 2; return v; }
  u32be() { this.need(4); const v = this.buf.readUInt32BE(this.pos); this.pos += 4; return v; }
  raw(n) { this.need(n); const b = this.buf.subarray(this.pos, this.pos + n); this.pos += n; return b; }
  _int(max, signed) {
    let len = this.u8();
    if (len <= 4 && len <= max) {
      const b = this.raw(len);
      return len === 0 ? 0 : b.readUIntBE(0, len);
    }
    let neg = false;
    if (len & 0x80) {
      if (!signed) throw new Error(`negative value where unsigned expected at ${this.pos}`);
      neg = true;
      len &= 0x7f;
    }
    if (len > max) throw new Error(`integer of ${len} bytes where at most ${max} allowed at ${this.pos}`);
    let v = 0n;
    const b = this.raw(len);
    for (const x of b) v = (v << 8n) | BigInt(x);
    if (neg) v = -v;
    return Number(v);
  }
  ub1() { return this._int(1, false); }
  ub2() { return this._int(2, false); }
  ub4() { return this._int(4, false); }
  ub8() { return this._int(8, false); }
  sb2() { return this._int(2, true); }
  sb4() { return this._int(4, true); }
  sb8() { return this._int(8, true); }
  // Byte string with its length; null for a NULL value.
  bytes() {
    const len = this.u8();
    if (len === 0 || len === NULL_LENGTH) return null;
    if (len !== LONG_LENGTH) return Buffer.from(this.raw(len));
    const parts = [];
    for (;;) {
      const n = this.ub4();
      if (n === 0) break;
      parts.push(Buffer.from(this.raw(n)));
    }
    return Buffer.concat(parts);
  }
  str() {
    const b = this.bytes();
    return b === null ? null : b.toString('utf8');
  }
  keyValue() {
    const klen = this.ub4();
    const key = klen > 0 ? this.str() : '';
    const vlen = this.ub4();
    const value = vlen > 0 ? this.bytes() : Buffer.alloc(0);
    const flags = this.ub4();
    return { key, value, flags };
  }
}

module.exports = { Writer, Reader, NeedMoreData, MAX_SHORT, LONG_LENGTH, NULL_LENGTH };
