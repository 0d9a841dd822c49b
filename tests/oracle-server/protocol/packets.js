'use strict';
// TNS packet framing: reading packets off a socket and building the packets
// the server sends (ACCEPT, REFUSE, REDIRECT, RESEND, MARKER, DATA).

const C = require('./constants');

class PacketReader {
  constructor(socket) {
    this.socket = socket;
    this.pending = Buffer.alloc(0);
    this.queue = [];
    this.waiter = null;
    this.closed = false;
    this.largeLengths = false;   // 4-byte lengths once the session runs at version 315+
    socket.on('data', (chunk) => {
      this.pending = this.pending.length ? Buffer.concat([this.pending, chunk]) : chunk;
      this._wake();
    });
    const end = () => { this.closed = true; this._wake(); };
    socket.on('end', end);
    socket.on('close', end);
    socket.on('error', end);
  }
  _wake() {
    if (this.waiter) { const w = this.waiter; this.waiter = null; w(); }
  }
  _take() {
    if (this.pending.length < 8) return null;
    const len = this.largeLengths ? this.pending.readUInt32BE(0) : this.pending.readUInt16BE(0);
    if (len < 8) throw new Error(`bad packet length ${len}`);
    if (this.pending.length < len) return null;
    const buf = Buffer.from(this.pending.subarray(0, len));
    this.pending = this.pending.subarray(len);
    return { type: buf[4], flags: buf[5], buf };
  }
  // Next packet, or null once the peer has gone.
  async next() {
    for (;;) {
      const p = this._take();
      if (p) return p;
      if (this.closed) return null;
      await new Promise((resolve) => { this.waiter = resolve; });
    }
  }
}

function header(len, type, flags, large) {
  const b = Buffer.alloc(8);
  if (large) b.writeUInt32BE(len, 0); else b.writeUInt16BE(len, 0);
  b[4] = type;
  b[5] = flags;
  return b;
}

function withHeader(type, body, flags = 0, large = false) {
  const h = header(8 + body.length, type, flags, large);
  return Buffer.concat([h, body]);
}

function acceptPacket({ version, sdu, tdu, naFlags }) {
  const body = Buffer.alloc(37);           // offsets below are relative to the packet start
  const at = (off) => off - 8;
  body.writeUInt16BE(version, at(8));
  body.writeUInt16BE(0x0001, at(10));       // service options
  body.writeUInt16BE(Math.min(sdu, 0xffff), at(12));
  body.writeUInt16BE(Math.min(tdu, 0xffff), at(14));
  body.writeUInt16BE(0x0100, at(16));       // byte order probe
  body.writeUInt16BE(0, at(18));            // no accept data
  body.writeUInt16BE(45, at(20));
  body[at(22)] = naFlags;
  body[at(23)] = naFlags;
  body.writeUInt32BE(sdu, at(32));
  body.writeUInt32BE(tdu, at(36));
  body[at(40)] = 0;                         // no compression
  body.writeUInt32BE(0, at(41));            // flags2: no fast auth, no end-of-response
  return withHeader(C.PKT_ACCEPT, body);
}

function refusePacket(text) {
  const data = Buffer.from(text, 'ascii');
  const body = Buffer.alloc(4 + data.length);
  body[0] = 1;                              // user reason
  body[1] = 0;                              // system reason
  body.writeUInt16BE(data.length, 2);
  data.copy(body, 4);
  return withHeader(C.PKT_REFUSE, body);
}

// `apart`: the REDIRECT packet carries only the length and the text follows
// in a DATA packet, as listeners send a text that does not fit.
function redirectPacket(address, connectData, apart = false) {
  const data = Buffer.from(`${address}\0${connectData}`, 'ascii');
  const body = Buffer.alloc(2 + (apart ? 0 : data.length));
  body.writeUInt16BE(data.length, 0);
  if (!apart) {
    data.copy(body, 2);
    return withHeader(C.PKT_REDIRECT, body, C.FLAG_REDIRECT_SPLIT);
  }
  const following = Buffer.alloc(2 + data.length);
  data.copy(following, 2);
  return Buffer.concat([withHeader(C.PKT_REDIRECT, body, C.FLAG_REDIRECT_SPLIT), withHeader(C.PKT_DATA, following)]);
}

function controlPacket(body, large) { return withHeader(C.PKT_CONTROL, body, 0, large); }

function resendPacket() { return withHeader(C.PKT_RESEND, Buffer.alloc(0)); }

function markerPacket(kind, large) {
  return withHeader(C.PKT_MARKER, Buffer.from([1, 0, kind]), 0, large);
}

// Splits a TTC payload into DATA packets no larger than the session data unit.
function dataPackets(payload, sdu, large, dataFlags = 0) {
  const room = Math.max(64, sdu - 10);
  const out = [];
  let off = 0;
  do {
    const piece = payload.subarray(off, Math.min(payload.length, off + room));
    const body = Buffer.alloc(2 + piece.length);
    body.writeUInt16BE(dataFlags, 0);
    piece.copy(body, 2);
    out.push(withHeader(C.PKT_DATA, body, 0, large));
    off += piece.length;
  } while (off < payload.length);
  return out;
}

// The packets of dataPackets() back to back in one buffer, so that a long answer goes
// out in one socket write rather than one per packet.
function dataStream(payload, sdu, large, dataFlags = 0) {
  const room = Math.max(64, sdu - 10);
  const count = Math.max(1, Math.ceil(payload.length / room));
  const out = Buffer.allocUnsafe(payload.length + count * 10);   // every byte is written below
  let off = 0;
  let pos = 0;
  do {
    const n = Math.min(room, payload.length - off);
    if (large) out.writeUInt32BE(10 + n, pos); else { out.writeUInt16BE(10 + n, pos); out[pos + 2] = 0; out[pos + 3] = 0; }
    out[pos + 4] = C.PKT_DATA;
    out[pos + 5] = 0; out[pos + 6] = 0; out[pos + 7] = 0;
    out.writeUInt16BE(dataFlags, pos + 8);
    payload.copy(out, pos + 10, off, off + n);
    off += n;
    pos += 10 + n;
  } while (off < payload.length);
  return out;
}

module.exports = {
  controlPacket,
  PacketReader, acceptPacket, refusePacket, redirectPacket, resendPacket, markerPacket, dataPackets, dataStream,
  withHeader,
};
