'use strict';
// One client connection: the TNS connect phase, then the TTC conversation
// (negotiation, authentication, cursors, fetches, LOB operations).

const C = require('./constants');
const { Writer, Reader, NeedMoreData } = require('./wire');
const P = require('./packets');
const { Handshake } = require('./auth');
const { describeColumn, columnWriter, decodeBindValue, isLob } = require('./types');
const { LobStore } = require('./lobs');
const { REGION_IDS } = require('./tzregions');
const { CHARSET_WE8MSWIN1252, encode1252, decode1252 } = require('./charsets');

const SERVER_BANNER = 'x86_64/Linux 2.4.xx';
// 23.4.0.24.5 in the layout used from TTC field version 11 on
const SERVER_VERSION_NO = (23 << 24) | (4 << 16) | (0 << 12) | (24 << 4) | 5;
const MSG_NO_DATA = 'ORA-01403: no data found';

class OraFail extends Error {
  constructor(code, message) {
    super(message);
    this.code = code;
  }
}

function oraError(code, text) {
  return new OraFail(code, `ORA-${String(code).padStart(5, '0')}: ${text}`);
}

// Normalises anything thrown while serving a call into an ORA error.
function asOra(err) {
  if (err instanceof OraFail) return err;
  if (err && typeof err.code === 'number' && typeof err.message === 'string' && /^ORA-\d{5}/.test(err.message)) {
    const e = new OraFail(err.code, err.message);
    e.offset = err.offset || 0;
    return e;
  }
  if (err && err.oraCode) return oraError(err.oraCode, err.message);
  return oraError(600, `internal error code, arguments: [test-server], [${err && err.message ? err.message : err}]`);
}

class Session {
  constructor(socket, server, opts = {}) {
    this.socket = socket;
    this.server = server;
    this.cfg = server.cfg;
    this.redirected = !!opts.secondary;
    this.reader = new P.PacketReader(socket);
    this.large = false;
    this.sdu = 8192;
    this.fieldVersion = C.FIELD_VERSION;
    this.pending = Buffer.alloc(0);
    this.cursors = new Map();
    this.nextCursor = 1;
    this.lobs = new LobStore(this.cfg.charset === 'WE8MSWIN1252');
    this.db = null;
    this.txn = false;
    this.fetchCalls = 0;
    this.regionIds = this.cfg.tz === 'regions' ? REGION_IDS : null;
    this.valueOptions = { regionIds: this.regionIds, singleByte: this.cfg.charset === 'WE8MSWIN1252' };
    this.writeChain = Promise.resolve();
    socket.setNoDelay(true);
  }

  log(...args) { if (this.cfg.debug) console.error('[session]', ...args); }

  // ------------------------------------------------------------ output

  send(buf) {
    const fault = this.cfg.fault;
    if (fault && fault.name === 'split7') {
      this.writeChain = this.writeChain.then(async () => {
        for (let off = 0; off < buf.length; off += 7) {
          if (this.socket.destroyed) return;
          this.socket.write(buf.subarray(off, Math.min(buf.length, off + 7)));
          await new Promise((r) => setImmediate(r));
        }
      });
    } else if (!this.socket.destroyed) {
      this.socket.write(buf);
    }
    return this.writeChain;
  }

  sendTTC(payload) {
    const fault = this.cfg.fault;
    if (fault && fault.name === 'split7') {
      // each packet cut into pieces of its own
      let last;
      for (const p of P.dataPackets(payload, this.sdu, this.large)) last = this.send(p);
      return last;
    }
    return this.send(P.dataStream(payload, this.sdu, this.large));
  }

  close() {
    this.writeChain.then(() => this.socket.end()).catch(() => {});
  }

  // ------------------------------------------------------------ connect phase

  async run() {
    try {
      if (!(await this.connectPhase())) return;
      await this.ttcLoop();
    } catch (err) {
      this.log('session ended:', err && err.stack ? err.stack : err);
    } finally {
      if (this.db) { try { this.db.close(); } catch (e) { /* already gone */ } }
      this.close();
    }
  }

  async connectPhase() {
    let resent = false;
    for (;;) {
      const pkt = await this.reader.next();
      if (!pkt) return false;
      if (pkt.type !== C.PKT_CONNECT) throw new Error(`expected CONNECT, got packet type ${pkt.type}`);
      const b = pkt.buf;
      const version = b.readUInt16BE(8);
      const cdLen = b.readUInt16BE(24);
      const cdOff = b.readUInt16BE(26);
      let sdu = b.readUInt16BE(14);
      if (b.length >= 66 && version >= C.VERSION_LARGE_SDU) sdu = b.readUInt32BE(58) || sdu;
      let connectData;
      if (cdLen > 0 && cdOff + cdLen <= b.length) {
        connectData = b.toString('ascii', cdOff, cdOff + cdLen);
      } else if (cdLen > 0) {
        const more = await this.reader.next();      // connect data too long for CONNECT: in a DATA packet
        if (!more) return false;
        connectData = more.buf.toString('ascii', 10);
      } else connectData = '';
      this.log('CONNECT', version, sdu, connectData);

      if (version < C.VERSION_MIN) {
        this.send(P.refusePacket('(DESCRIPTION=(TMP=)(VSNNUM=0)(ERR=12618)(ERROR_STACK=(ERROR=(CODE=12618)(EMFI=4))))'));
        return false;
      }
      if (this.cfg.fault && this.cfg.fault.name === 'resend' && !resent) {
        resent = true;
        this.send(P.resendPacket());
        continue;
      }
      if (this.cfg.fault && this.cfg.fault.name === 'redirect' && !this.redirected) {
        const addr = `(ADDRESS=(PROTOCOL=${this.cfg.tls ? 'TCPS' : 'TCP'})(HOST=127.0.0.1)(PORT=${this.server.secondaryPort}))`;
        const cd = connectData.replace(/\(ADDRESS=.*?\)\)/i, addr);
        const shape = this.cfg.fault.shape;
        const sent = shape === 'list' ? `(DESCRIPTION=(ADDRESS_LIST=${addr}))` : addr;
        this.send(P.redirectPacket(sent, cd, shape === 'apart'));
        return false;
      }
      const service = /\(SERVICE_NAME\s*=\s*([^)]*)\)/i.exec(connectData);
      const sid = /\(SID\s*=\s*([^)]*)\)/i.exec(connectData);
      let err = 0;
      if (service) {
        if (service[1].trim().toUpperCase() !== this.cfg.service.toUpperCase()) err = 12514;
      } else if (sid) {
        if (sid[1].trim().toUpperCase() !== this.cfg.sid.toUpperCase()) err = 12505;
      } else err = 12504;
      if (err) {
        this.send(P.refusePacket(`(DESCRIPTION=(TMP=)(VSNNUM=0)(ERR=${err})(ERROR_STACK=(ERROR=(CODE=${err})(EMFI=4))))`));
        return false;
      }

      const nne = this.cfg.fault && this.cfg.fault.name === 'nne-required';
      const accepted = Math.min(version, C.VERSION_SERVER);
      this.sdu = Math.max(512, Math.min(sdu, 2097152));
      this.send(P.acceptPacket({
        version: accepted, sdu: this.sdu, tdu: 2097152,
        naFlags: nne ? (C.NA_WANTED | C.NA_REQUIRED) : C.NA_NO_SERVICES,
      }));
      this.large = accepted >= C.VERSION_LARGE_SDU;
      this.reader.largeLengths = this.large;
      if (nne) {
        await this.refuseNetworkServices();
        return false;
      }
      return true;
    }
  }

  // The client answers an ACCEPT that demands native network encryption with
  // its list of network services; this server has no encryption to offer and
  // answers with ORA-12660 (encryption parameters incompatible).
  async refuseNetworkServices() {
    const pkt = await this.reader.next();
    if (!pkt) return;
    const body = Buffer.alloc(13 + 8);
    body.writeUInt32BE(0xdeadbeef, 0);
    body.writeUInt16BE(body.length, 4);
    body.writeUInt32BE(0x17700000, 6);
    body.writeUInt16BE(1, 10);               // one service header follows
    body[12] = 0;
    body.writeUInt16BE(2, 13);               // encryption service
    body.writeUInt16BE(0, 15);
    body.writeUInt32BE(12660, 17);
    this.sendTTC(body);
  }

  // ------------------------------------------------------------ request reading

  async nextRequest() {
    for (;;) {
      if (this.pending.length > 0) {
        const r = new Reader(this.pending);
        try {
          const req = this.parseRequest(r);
          this.pending = this.pending.subarray(r.pos);
          return req;
        } catch (err) {
          if (!(err instanceof NeedMoreData)) {
            // a request this server cannot read: drop it and answer with an error
            this.log('unreadable request:', err.message);
            this.pending = Buffer.alloc(0);
            return { kind: 'unreadable', error: err };
          }
        }
      }
      const pkt = await this.reader.next();
      if (!pkt) return null;
      if (pkt.type === C.PKT_MARKER) {
        await this.answerClientBreak(pkt);
        continue;
      }
      if (pkt.type !== C.PKT_DATA) throw new Error(`unexpected packet type ${pkt.type}`);
      const flags = pkt.buf.readUInt16BE(8);
      if (flags & C.DATA_EOF) return null;
      const data = pkt.buf.subarray(10);
      this.pending = this.pending.length ? Buffer.concat([this.pending, data]) : Buffer.from(data);
    }
  }

  // A break from the client: confirm with a reset and report ORA-01013.
  async answerClientBreak(pkt) {
    if (pkt.buf[10] === C.MARKER_RESET) return;
    for (;;) {
      const p = await this.reader.next();
      if (!p) return;
      if (p.type === C.PKT_MARKER && p.buf[10] === C.MARKER_RESET) break;
    }
    this.pending = Buffer.alloc(0);
    this.send(P.markerPacket(C.MARKER_RESET, this.large));
    this.sendTTC(this.errorMessage(oraError(1013, 'user requested cancel of current operation')).result());
  }

  readFunctionHeader(r) {
    const fn = r.u8();
    r.u8();                                   // sequence number
    if (this.fieldVersion >= 18) r.ub8();     // token number
    return fn;
  }

  parseRequest(r) {
    const piggybacks = [];
    for (;;) {
      const type = r.u8();
      if (type === C.MSG_PROTOCOL) {
        r.u8(); r.u8();
        const name = [];
        for (let c = r.u8(); c !== 0; c = r.u8()) name.push(c);
        return { kind: 'protocol', client: Buffer.from(name).toString() };
      }
      if (type === C.MSG_DATA_TYPES) {
        r.u16le(); r.u16le(); r.u8();
        const ccaps = r.bytes() || Buffer.alloc(0);
        r.bytes();
        for (;;) {
          const dty = r.u16be();
          if (dty === 0) break;
          const conv = r.u16be();
          if (conv !== 0) r.raw(4);
        }
        return { kind: 'datatypes', ccaps };
      }
      if (type === C.MSG_PIGGYBACK) {
        piggybacks.push(this.parsePiggyback(r));
        continue;
      }
      if (type === C.MSG_FUNCTION) {
        const fn = this.readFunctionHeader(r);
        const req = this.parseFunction(fn, r);
        req.piggybacks = piggybacks;
        return req;
      }
      throw new Error(`unexpected TTC message type ${type}`);
    }
  }

  parsePiggyback(r) {
    const fn = this.readFunctionHeader(r);
    switch (fn) {
      case C.FN_CLOSE_CURSORS: {
        r.u8();
        const n = r.ub4();
        const ids = [];
        for (let i = 0; i < n; i++) ids.push(r.ub4());
        return { fn, ids };
      }
      case C.FN_SET_SCHEMA: {
        r.u8();
        r.ub4();
        return { fn, schema: r.str() };
      }
      case C.FN_END_TO_END: {
        r.u8(); r.u8();
        r.ub4();                              // which attributes change
        const fields = [];
        const field = () => { const ptr = r.u8(); const len = r.ub4(); fields.push(ptr && len > 0); };
        field(); field(); field();            // client identifier, module, action
        r.u8(); r.ub4(); r.u8(); r.ub4();
        field();                              // client info
        r.u8(); r.ub4(); r.u8(); r.ub4();
        field();                              // database operation
        for (const present of fields) if (present) r.bytes();
        return { fn };
      }
      case C.FN_LOB_OP: {                    // free temporary LOBs: their locators, back to back
        r.u8();
        const total = r.ub4();
        r.u8(); r.ub4(); r.ub4(); r.ub4(); r.u8(); r.u8(); r.u8();
        r.ub4();                              // operation
        r.u8(); r.ub4(); r.ub8(); r.ub8(); r.u8();
        r.u8(); r.ub4(); r.u8(); r.ub4(); r.u8(); r.ub4();
        const all = Buffer.from(r.raw(total));
        const locators = [];
        for (let off = 0; off + 2 <= all.length;) {
          const len = all.readUInt16BE(off) + 2;
          locators.push(all.subarray(off, off + len));
          off += len;
        }
        return { fn, freeLobs: locators };
      }
      case C.FN_SESSION_STATE: {
        r.ub4(); r.ub4();
        return { fn };
      }
      default:
        throw new Error(`unsupported piggyback function ${fn}`);
    }
  }

  parseAuth(fn, r) {
    r.u8();
    const userLen = r.ub4();
    const mode = r.ub4();
    r.u8();
    const numPairs = r.ub4();
    r.u8(); r.u8();
    const user = userLen > 0 ? r.str() : '';
    const pairs = {};
    for (let i = 0; i < numPairs; i++) {
      const kv = r.keyValue();
      pairs[kv.key] = kv.value.toString('utf8');
    }
    return { kind: 'auth', fn, user, mode, pairs };
  }

  parseBindMeta(r) {
    const m = {};
    m.type = r.u8();
    m.flags = r.u8();
    r.u8(); r.u8();
    m.maxSize = r.ub4();
    m.maxElements = r.ub4();
    m.contFlags = r.ub8();
    const oidLen = r.ub4();
    if (oidLen > 0) r.bytes();
    r.ub2();                                  // version
    m.charset = r.ub2();
    m.csfrm = r.u8();
    m.lobPrefetch = r.ub4();
    if (this.fieldVersion >= C.FIELD_VERSION_12_2) r.ub4();
    return m;
  }

  readBindValue(r, meta) {
    if (meta.type === C.T_BOOLEAN) {
      const len = r.u8();
      if (len === 253) { r.u8(); return null; }
      if (len === 0 || len === 255) return null;
      return decodeBindValue(meta, r.raw(len), this.lobs);
    }
    if (meta.type === C.T_CLOB || meta.type === C.T_BLOB) {
      const n = r.ub4();
      if (n === 0) return null;
      return decodeBindValue(meta, r.bytes(), this.lobs);
    }
    return decodeBindValue(meta, r.bytes(), this.lobs);
  }

  // Bind rows: values with a buffer larger than the string limit come last.
  readBindRows(r, metas, count) {
    const rows = [];
    for (let i = 0; i < count; i++) {
      const t = r.u8();
      if (t !== C.MSG_ROW_DATA) throw new Error(`expected bind row, got message ${t}`);
      const row = new Array(metas.length);
      const late = [];
      metas.forEach((m, j) => {
        if (m.maxSize > C.MAX_STRING_SIZE && m.type !== C.T_CLOB && m.type !== C.T_BLOB) late.push(j);
        else row[j] = this.readBindValue(r, m);
      });
      for (const j of late) row[j] = this.readBindValue(r, metas[j]);
      rows.push(row);
    }
    return rows;
  }

  parseFunction(fn, r) {
    switch (fn) {
      case C.FN_AUTH_PHASE_ONE: case C.FN_AUTH_PHASE_TWO:
        return this.parseAuth(fn, r);
      case C.FN_EXECUTE: {
        const q = { kind: 'execute', fn };
        q.options = r.ub4();
        q.cursorId = r.ub4();
        const sqlPtr = r.u8();
        r.ub4();                              // statement length
        r.u8(); r.ub4();                      // al8i4 vector
        r.u8(); r.u8();
        r.ub4();                              // prefetch buffer size
        q.numIters = r.ub4();
        r.ub4();                              // maximum long size
        r.u8();
        const numBinds = r.ub4();
        r.u8(); r.u8(); r.u8(); r.u8(); r.u8();
        r.u8();
        const numDefines = r.ub4();
        r.ub4();                              // registration id
        r.u8(); r.u8(); r.u8(); r.ub4(); r.u8(); r.ub4(); r.ub4();
        r.u8(); r.ub4(); r.u8();              // DML row counts
        if (this.fieldVersion >= C.FIELD_VERSION_12_2) {
          r.u8(); r.ub4(); r.u8(); r.ub4(); r.u8();
          if (this.fieldVersion >= C.FIELD_VERSION_12_2_EXT1) { r.u8(); r.ub4(); }
        }
        if (sqlPtr) q.sql = r.str();
        const al8i4 = [];
        for (let i = 0; i < 13; i++) al8i4.push(r.ub4());
        q.execCount = al8i4[1];
        q.isQuery = al8i4[7] === 1;
        if (numDefines > 0) {
          q.defines = [];
          for (let i = 0; i < numDefines; i++) q.defines.push(this.parseBindMeta(r));
        } else if (numBinds > 0) {
          q.bindMeta = [];
          for (let i = 0; i < numBinds; i++) q.bindMeta.push(this.parseBindMeta(r));
          const rows = q.isQuery ? 1 : Math.max(1, q.execCount);
          q.bindRows = this.readBindRows(r, q.bindMeta, rows);
        }
        return q;
      }
      case C.FN_REEXECUTE: case C.FN_REEXECUTE_AND_FETCH: {
        const q = { kind: 'reexecute', fn };
        q.cursorId = r.ub4();
        q.numIters = r.ub4();
        q.flags1 = r.ub4();
        q.flags2 = r.ub4();
        const cur = this.cursors.get(q.cursorId);
        if (cur && cur.bindMeta && cur.bindMeta.length) {
          const rows = fn === C.FN_REEXECUTE_AND_FETCH || cur.isQuery ? 1 : Math.max(1, q.numIters);
          q.bindRows = this.readBindRows(r, cur.bindMeta, rows);
        }
        return q;
      }
      case C.FN_FETCH:
        return { kind: 'fetch', fn, cursorId: r.ub4(), numRows: r.ub4() };
      case C.FN_LOB_OP: {
        const q = { kind: 'lob', fn };
        r.u8();
        const srcLen = r.ub4();
        const dstPtr = r.u8();
        const dstLen = r.ub4();
        r.ub4(); r.ub4();
        const charsetPtr = r.u8();
        r.u8();
        r.u8();
        q.op = r.ub4();
        r.u8(); r.u8();
        q.srcOffset = r.ub8();
        q.dstOffset = r.ub8();
        q.sendAmount = r.u8();
        r.raw(6);
        q.locator = srcLen > 0 ? Buffer.from(r.raw(srcLen)) : null;
        if (dstPtr && dstLen > 0) r.raw(dstLen);
        if (charsetPtr) q.charset = r.ub4();
        if (q.op === C.LOB_WRITE) {
          const t = r.u8();
          if (t !== C.MSG_LOB_DATA) throw new Error(`expected LOB data, got message ${t}`);
          q.data = r.bytes() || Buffer.alloc(0);
        }
        if (q.sendAmount) q.amount = r.ub8();
        return q;
      }
      case C.FN_COMMIT: case C.FN_ROLLBACK: case C.FN_PING: case C.FN_LOGOFF:
        return { kind: 'simple', fn };
      default:
        throw new Error(`unsupported TTC function ${fn}`);
    }
  }

  // ------------------------------------------------------------ responses

  statusMessage(w = new Writer()) {
    w.u8(C.MSG_STATUS);
    w.ub4(this.txn ? C.CALL_TXN_IN_PROGRESS : 0);
    w.ub2(0);
    return w;
  }

  // End-of-call message; `err` null for success.
  errorMessage(err, { cursorId = 0, rowCount = 0 } = {}, w = new Writer()) {
    w.u8(C.MSG_ERROR);
    w.ub4(this.txn ? C.CALL_TXN_IN_PROGRESS : 0);   // call status
    w.ub2(0);                                 // end-to-end sequence
    w.ub4(0);                                 // current row
    w.ub2(err ? Math.min(err.code, 0xffff) : 0);
    w.ub2(0); w.ub2(0);                       // array element errors
    w.ub2(cursorId);
    w.sb(err && err.offset ? err.offset : 0); // error position
    w.u8(0); w.u8(0); w.u8(0); w.u8(0); w.u8(0);
    w.u8(0);                                  // warning flags
    w.ub4(0); w.ub2(0); w.u8(0); w.ub4(0); w.ub2(0);   // rowid
    w.ub4(0);                                 // OS error
    w.u8(0); w.u8(0);                         // statement error, call number
    w.ub2(0);                                 // padding
    w.ub4(0);                                 // success iterations
    w.ub4(0);                                 // logical rowid
    w.ub2(0);                                 // batch error codes
    w.ub4(0);                                 // batch error offsets
    w.ub2(0);                                 // batch error messages
    w.ub4(err ? err.code : 0);
    w.ub8(rowCount);
    if (this.fieldVersion >= 14) { w.ub4(0); w.ub4(0); }
    if (err) {
      // a message that would colour a terminal red and move its cursor
      const text = this.cfg.fault && this.cfg.fault.name === 'escapes-in-errors'
        ? err.message.replace(/^(ORA-\d{5}: )/, '$1\x1b[31m\x1b[2J') + '\x1b[0m' : err.message;
      w.str(text + '\n');
    }
    return w;
  }

  // Reports an error the way the server does during a call: a break marker,
  // waiting for the client's reset, a reset marker, then the error message.
  async failCall(err, info = {}) {
    this.send(P.markerPacket(C.MARKER_BREAK, this.large));
    for (;;) {
      const p = await this.reader.next();
      if (!p) return false;
      if (p.type === C.PKT_MARKER && p.buf[10] === C.MARKER_RESET) break;
    }
    this.send(P.markerPacket(C.MARKER_RESET, this.large));
    this.sendTTC(this.errorMessage(err, info).result());
    return true;
  }

  parameters(w, pairs) {
    w.u8(C.MSG_PARAMETER);
    w.ub2(pairs.length);
    for (const [k, v, f] of pairs) w.keyValue(k, v, f || 0);
  }

  // ------------------------------------------------------------ main loop

  async ttcLoop() {
    for (;;) {
      this.armIdleTimeout();
      const req = await this.nextRequest();
      clearTimeout(this.idleTimer);
      if (!req) return;
      // --latency: every request waits as long as a round trip over a slower network would
      if (this.cfg.latency) await new Promise((r) => setTimeout(r, this.cfg.latency));
      this.log('request', req.kind, req.fn || '', req.sql || '', req.options !== undefined ? `options 0x${req.options.toString(16)} cursor ${req.cursorId} iters ${req.numIters}` : '');
      for (const pb of req.piggybacks || []) this.applyPiggyback(pb);
      switch (req.kind) {
        case 'protocol': this.onProtocol(); break;
        case 'datatypes': this.onDataTypes(req); break;
        case 'auth': if (!(await this.onAuth(req))) return; break;
        case 'execute': case 'reexecute': await this.guard(() => this.onExecute(req), req); break;
        case 'fetch': if (!(await this.guard(() => this.onFetch(req), req))) return; break;
        case 'lob': await this.guard(() => this.onLob(req), req); break;
        case 'simple': if (!this.onSimple(req)) return; break;
        case 'unreadable':
          if (!this.db) throw req.error;          // nothing sensible to answer before logon
          await this.failCall(req.error.oraCode ? asOra(req.error)
            : oraError(3115, 'unsupported network datatype or representation'));
          break;
        default: throw new Error(`unhandled request ${req.kind}`);
      }
    }
  }

  // --fault idle-timeout[:MS]: a logged-on session left idle for MS
  // milliseconds (default 1000) is ended the way a server ends a session past
  // its profile's idle time: an in-band notification (CONTROL packet, command
  // 8) with ORA-02396, then the connection closes.
  armIdleTimeout() {
    const fault = this.cfg.fault;
    if (!fault || fault.name !== 'idle-timeout' || !this.db) return;
    this.idleTimer = setTimeout(() => {
      const body = Buffer.alloc(14);
      body.writeUInt16BE(8, 0);        // command: error
      body.writeUInt32BE(22, 2);       // an ORA error
      body.writeUInt32BE(2396, 6);     // exceeded maximum idle time
      this.send(P.controlPacket(body, this.large)).then(() => this.socket.destroy());
    }, fault.ms);
  }

  async guard(fn, req) {
    try {
      const r = await fn();
      return r !== false;
    } catch (err) {
      const e = asOra(err);
      this.log('call failed:', e.message, e.code === 600 ? err.stack : '');
      const cur = req.cursorId ? this.cursors.get(req.cursorId) : null;
      return this.failCall(e, { cursorId: cur ? cur.id : (req.newCursorId || 0), rowCount: cur ? cur.rowCount : 0 });
    }
  }

  applyPiggyback(pb) {
    if (pb.fn === C.FN_CLOSE_CURSORS) {
      for (const id of pb.ids) this.closeCursor(id);
    } else if (pb.fn === C.FN_LOB_OP) {
      for (const loc of pb.freeLobs) this.lobs.free(loc);
    }
  }

  closeCursor(id) {
    const cur = this.cursors.get(id);
    if (cur && cur.rows && cur.rows.close) { try { cur.rows.close(); } catch (e) { /* ignore */ } }
    this.cursors.delete(id);
  }

  onProtocol() {
    const w = new Writer();
    w.u8(C.MSG_PROTOCOL);
    w.u8(6); w.u8(0);
    w.raw(Buffer.from(SERVER_BANNER + '\0', 'ascii'));
    w.u16le(this.cfg.charset === 'WE8MSWIN1252' ? CHARSET_WE8MSWIN1252 : C.CHARSET_UTF8);
    w.u8(1);                                   // server flags
    w.u16le(0);                                // no elements
    const fdo = Buffer.alloc(16);              // format descriptor: only the national charset matters
    fdo.writeUInt16BE(C.CHARSET_UTF16, 9);
    w.u16be(fdo.length);
    w.raw(fdo);
    const ccaps = Buffer.alloc(53);
    ccaps[0] = 6; ccaps[1] = 1; ccaps[4] = 0xea;
    ccaps[7] = C.FIELD_VERSION;
    ccaps[15] = 0x29; ccaps[17] = 3; ccaps[18] = 7; ccaps[19] = 3; ccaps[21] = 1;
    ccaps[23] = 0xcf; ccaps[27] = 1; ccaps[37] = 0xb8;
    w.bytes(ccaps);
    w.bytes(Buffer.from([2, 0, 0, 0, 0, 0, 0x05]));
    this.sendTTC(w.result());
  }

  onDataTypes(req) {
    if (req.ccaps.length > 7) this.fieldVersion = Math.min(C.FIELD_VERSION, req.ccaps[7]);
    const w = new Writer();
    w.u8(C.MSG_DATA_TYPES);
    w.u16be(0);
    this.sendTTC(w.result());
  }

  extraPiggyback(w, opcode) {
    if (!this.cfg.fault || this.cfg.fault.name !== 'auth-msg23') return;
    w.u8(C.MSG_SERVER_PIGGYBACK);
    if (opcode === 2) {                        // server process id
      w.u8(2);
      w.ub2(4); w.bytes(Buffer.from([0, 0, 0x30, 0x39]));   // a count, then bytes with their length
    } else {                                   // session state: current schema
      w.u8(5);
      w.ub2(0); w.u8(0);
      w.ub4(1);
      w.u8(0);
      const schema = Buffer.from(this.user.schema);
      w.ub2(schema.length); w.bytes(schema);
      w.ub2(0);
      w.ub2(168);
      w.ub4(0);
    }
  }

  async onAuth(req) {
    if (req.fn === C.FN_AUTH_PHASE_ONE) {
      const name = req.user.toUpperCase();
      const account = this.cfg.users.get(name) || null;
      this.pendingUser = { name, account };
      this.handshake = new Handshake(account ? account.verifier : this.server.unknownVerifier(name));
      const w = new Writer();
      this.extraPiggyback(w, 2);
      this.parameters(w, this.handshake.phaseOneParams());
      this.statusMessage(w);
      this.sendTTC(w.result());
      return true;
    }
    const hs = this.handshake;
    const pu = this.pendingUser;
    if (!hs || !pu) {
      this.sendTTC(this.errorMessage(oraError(1017, 'invalid username/password; logon denied')).result());
      return true;
    }
    this.handshake = null;
    const ok = hs.verify(req.pairs.AUTH_SESSKEY, req.pairs.AUTH_PASSWORD) && pu.account;
    if (!ok) {
      this.sendTTC(this.errorMessage(oraError(1017, 'invalid username/password; logon denied')).result());
      return true;
    }
    const wantsDba = (req.mode & C.AUTH_MODE_SYSDBA) !== 0;
    const wantsOper = (req.mode & C.AUTH_MODE_SYSOPER) !== 0;
    if ((wantsDba && !pu.account.sysdba) || (wantsOper && !pu.account.sysoper)) {
      this.sendTTC(this.errorMessage(oraError(1031, 'insufficient privileges')).result());
      return true;
    }
    this.user = { name: pu.name, schema: pu.name };
    try {
      this.db = this.server.backend.openSession({ user: pu.name, schema: pu.name });
      if (this.db.ctx) this.db.ctx.temporaryLobs = () => this.lobs.temporaryCount();
    } catch (err) {
      this.sendTTC(this.errorMessage(asOra(err)).result());
      return true;
    }
    // The client's session settings (its time zone: "ALTER SESSION SET TIME_ZONE='+02:00'") come with the
    // logon and apply before its first statement; a zone the server does not know fails the logon.
    const alter = (req.pairs.AUTH_ALTER_SESSION || '').replace(/\0+$/, '').trim();
    if (alter) {
      try {
        this.db.execute(alter);
      } catch (err) {
        try { this.db.close(); } catch (e) { /* already gone */ }
        this.db = null;
        this.sendTTC(this.errorMessage(asOra(err)).result());
        return true;
      }
    }
    this.sessionId = this.server.nextSessionId++;
    const w = new Writer();
    this.extraPiggyback(w, 5);
    this.parameters(w, [
      ['AUTH_VERSION_STRING', '- Production'],
      ['AUTH_VERSION_SQL', '23'],
      ['AUTH_XACTION_TRAITS', '3'],
      ['AUTH_VERSION_NO', String(SERVER_VERSION_NO)],
      ['AUTH_VERSION_STATUS', '0'],
      ['AUTH_CAPABILITY_TABLE', ''],
      ['AUTH_DBNAME', this.cfg.sid.toUpperCase()],
      ['AUTH_DB_ID', '1585620736'],
      ['AUTH_USER_ID', String(100 + this.sessionId)],
      ['AUTH_SESSION_ID', String(this.sessionId)],
      ['AUTH_SERIAL_NUM', String(1000 + this.sessionId)],
      ['AUTH_INSTANCE_NO', '1'],
      ['AUTH_SERVER_PID', String(process.pid)],
      ['AUTH_SC_SERVER_HOST', 'localhost'],
      ['AUTH_SC_DBUNIQUE_NAME', this.cfg.sid.toUpperCase()],
      ['AUTH_SC_INSTANCE_NAME', this.cfg.sid.toUpperCase()],
      ['AUTH_SC_DB_DOMAIN', ''],
      ['AUTH_SC_SERVICE_NAME', this.cfg.service],
      ['AUTH_INSTANCENAME', this.cfg.sid.toUpperCase()],
      ['AUTH_NLS_LXCCHARSET', 'AL32UTF8'],
      ['AUTH_NLS_LXCNCHARSET', 'AL16UTF16'],
      ['AUTH_MAX_OPEN_CURSORS', '300'],
      ['AUTH_MAX_IDEN_LENGTH', '128'],
      ['AUTH_SVR_RESPONSE', hs.serverResponse()],
    ]);
    this.statusMessage(w);
    this.sendTTC(w.result());
    return true;
  }

  onSimple(req) {
    switch (req.fn) {
      case C.FN_COMMIT: if (this.db) this.db.commit(); this.txn = false; break;
      case C.FN_ROLLBACK: if (this.db) this.db.rollback(); this.txn = false; break;
      case C.FN_LOGOFF:
        // Logoff ends the database session. Oracle commits what is open
        // (--logoff commit, the default); --logoff rollback discards it. The
        // SQLite connection goes back now, not when the socket closes.
        if (this.db) {
          if (this.cfg.logoff === 'rollback') {
            try { this.db.rollback(); } catch (e) { /* nothing open */ }
          } else {
            try { this.db.commit(); } catch (e) { /* ends anyway, as a failed commit does */ }
          }
          try { this.db.close(); } catch (e) { /* already gone */ }
          this.db = null;
        }
        this.txn = false;
        break;
      default: break;
    }
    this.sendTTC(this.statusMessage().result());
    return true;
  }

  // ------------------------------------------------------------ cursors

  requireSession() {
    if (!this.db) throw oraError(1012, 'not logged on');
  }

  openCursor(sql) {
    const id = this.nextCursor++;
    const cur = { id, sql, columns: null, descs: null, rows: null, defines: null, bindMeta: null,
      isQuery: false, lastRow: null, rowCount: 0, exhausted: false, executed: false };
    this.cursors.set(id, cur);
    return cur;
  }

  runStatement(cur, binds) {
    if (cur.rows && cur.rows.close) { try { cur.rows.close(); } catch (e) { /* ignore */ } }
    const res = this.db.execute(cur.sql, binds || []);
    cur.executed = true;
    cur.lastRow = null;
    cur.rowCount = 0;
    cur.exhausted = false;
    if (res.kind === 'query') {
      cur.isQuery = true;
      cur.columns = res.columns;
      cur.descs = res.columns.map(describeColumn);
      cur.rows = res.cursor;
      return 0;
    }
    cur.isQuery = false;
    cur.rows = null;
    // result sets a PL/SQL block returned (DBMS_SQL.RETURN_RESULT): each a cursor of its own, fetched by id
    cur.implicit = (res.implicitResults || []).map((r) => {
      const child = this.openCursor(null);
      Object.assign(child, { isQuery: true, executed: true, columns: r.columns, descs: r.columns.map(describeColumn),
        rows: r.cursor });
      return child;
    });
    if (res.kind === 'dml') { this.txn = true; return res.rowcount || 0; }
    if (res.kind === 'ddl') this.txn = false;
    return 0;
  }

  async onExecute(req) {
    this.requireSession();
    let cur;
    let fresh = false;
    if (req.kind === 'execute' && (req.sql !== undefined) && (req.cursorId === 0 || !this.cursors.has(req.cursorId))) {
      cur = this.openCursor(req.sql);
      req.newCursorId = cur.id;
      fresh = true;
    } else {
      cur = this.cursors.get(req.cursorId);
      if (!cur) throw oraError(1001, 'invalid cursor');
      if (req.sql !== undefined && req.sql !== cur.sql) { cur.sql = req.sql; fresh = true; }
    }
    req.cursorId = cur.id;
    if (req.bindMeta) cur.bindMeta = req.bindMeta;
    if (req.defines) cur.defines = req.defines;

    let doExecute;
    let fetchRows = 0;
    let commit = false;
    if (req.kind === 'reexecute') {
      doExecute = true;
      if (req.fn === C.FN_REEXECUTE_AND_FETCH) fetchRows = req.numIters;
      commit = (req.flags2 & C.EXEC_REEXEC_COMMIT) !== 0;
    } else {
      doExecute = (req.options & C.EXEC_EXECUTE) !== 0 ||
        ((req.options & (C.EXEC_DESCRIBE | C.EXEC_PARSE)) !== 0 && req.isQuery && !cur.executed);
      if (req.options & C.EXEC_FETCH) fetchRows = req.numIters;
      commit = (req.options & C.EXEC_COMMIT) !== 0;
    }

    let rowCount = 0;
    const bindRows = req.bindRows || [[]];
    if (doExecute) {
      if (bindRows.length > 1) {
        for (const row of bindRows) rowCount += this.runStatement(cur, row);
      } else {
        rowCount = this.runStatement(cur, bindRows[0]);
      }
      if (!cur.isQuery && fresh === false && cur.defines && !req.defines) cur.defines = null;
      if (commit) { this.db.commit(); this.txn = false; }
    }

    const w = new Writer();
    if (cur.isQuery) {
      const describe = fresh || (req.kind === 'execute' && (req.options & (C.EXEC_PARSE | C.EXEC_DESCRIBE)) !== 0);
      if (describe && doExecute) this.describe(w, cur);
      // LOB columns are only sent once the client has defined how it wants them
      const needsDefine = cur.descs.some(isLob) && !cur.defines;
      // a fetch without execute reads on from an open cursor (an implicit result, say)
      if (fetchRows > 0 && (doExecute || cur.executed) && !needsDefine) {
        this.writeRows(w, cur, fetchRows);
        this.sendTTC(w.result());
        return true;
      }
      this.answerExtras(w);
      this.errorMessage(null, { cursorId: cur.id, rowCount: 0 }, w);
    } else {
      if (this.cfg.fault && this.cfg.fault.name === 'flush-out-binds') await this.holdBackEnd();
      if (doExecute && cur.implicit && cur.implicit.length) {
        w.u8(C.MSG_IMPLICIT_RESULTSET);
        w.ub4(cur.implicit.length);
        for (const child of cur.implicit) {
          w.u8(0);                               // no bytes before the description
          this.describeBody(w, child);
          w.ub2(child.id);
        }
        cur.implicit = null;
      }
      this.answerExtras(w);
      this.errorMessage(null, { cursorId: cur.id, rowCount }, w);
    }
    this.sendTTC(w.result());
    return true;
  }

  // Messages real servers put into ordinary answers, before their end:
  // --fault warnings adds a WARNING (ORA-24344, as after creating a PL/SQL
  // unit with compilation errors), --fault piggybacks one server piggyback of
  // each kind a client must step over.
  answerExtras(w) {
    const fault = this.cfg.fault;
    if (fault && fault.name === 'warnings') {
      const text = Buffer.from('ORA-24344: success with compilation error\n');
      w.u8(C.MSG_WARNING);
      w.ub2(24344);
      w.ub2(text.length);
      w.ub2(0);                                  // flags
      w.bytes(text);
    }
    if (fault && fault.name === 'piggybacks') {
      const pb = (opcode) => { w.u8(C.MSG_SERVER_PIGGYBACK); w.u8(opcode); };
      pb(1);                                     // query cache invalidation
      pb(3);                                     // trace event
      pb(2);                                     // shared server process id
      w.ub2(4); w.bytes(Buffer.from([0, 0, 0x30, 0x39]));   // a count, then bytes with their length
      pb(7);                                     // logical transaction id
      const ltxid = Buffer.alloc(20, 0x4c);
      w.ub4(ltxid.length); w.bytes(ltxid);
      pb(8);                                     // application continuity replay context
      const replay = Buffer.alloc(12, 0x52);
      w.ub2(1); w.u8(0); w.ub4(0); w.ub4(0); w.u8(0); w.ub4(replay.length); w.bytes(replay);
      pb(9);                                     // extended sync
      w.ub2(0); w.u8(0);
      pb(10);                                    // session signature
      w.ub2(3); w.u8(0); w.ub8(1); w.ub8(2); w.ub8(3);
      pb(4);                                     // session state returned, no elements
      w.ub2(0); w.u8(0); w.ub2(0); w.ub4(0); w.ub4(this.sessionId || 0); w.ub2(1000 + (this.sessionId || 0));
    }
  }

  // --fault flush-out-binds: the end of a DML call is held back, as a server
  // holds back out binds, until the client asks for it with a message of the
  // same type.
  async holdBackEnd() {
    this.sendTTC(Buffer.from([C.MSG_FLUSH_OUT_BINDS]));
    const pkt = await this.reader.next();
    const ask = pkt && pkt.type === C.PKT_DATA ? pkt.buf.subarray(10) : null;
    if (!ask || ask.length !== 1 || ask[0] !== C.MSG_FLUSH_OUT_BINDS) {
      throw new Error('the client did not ask for the rest of the answer');
    }
  }

  describe(w, cur) {
    w.u8(C.MSG_DESCRIBE_INFO);
    w.u8(0);                                   // no describe blob
    this.describeBody(w, cur);
  }

  // The columns of a query, as in a describe and in an implicit result.
  describeBody(w, cur) {
    w.ub4(cur.descs.reduce((a, d) => a + (d.maxSize || 0), 0));
    w.ub4(cur.descs.length);
    if (cur.descs.length > 0) w.u8(0);
    cur.descs.forEach((d, i) => {
      w.u8(d.wireType);
      w.u8(0);                                 // flags
      w.u8(d.precision & 0xff);
      w.u8(d.scale & 0xff);
      w.ub4(d.maxSize);
      w.ub4(0);                                // array elements
      w.ub8(0);                                // continuation flags
      w.ub4(0);                                // no type OID
      w.ub2(0);                                // version
      w.ub2(d.charset);
      w.u8(d.csfrm);
      w.ub4(d.charSize);
      if (this.fieldVersion >= C.FIELD_VERSION_12_2) w.ub4(0);
      w.u8(d.nullable ? 1 : 0);
      w.u8(0);
      const name = Buffer.from(d.name, 'utf8');
      w.ub4(name.length);
      w.bytes(name);
      for (const part of [d.typeSchema, d.typeName]) {   // the object type's schema and name
        const b = Buffer.from(part || '', 'utf8');
        w.ub4(b.length);
        if (b.length) w.bytes(b);
      }
      w.ub2(i + 1);
      w.ub4(0);                                // uds flags
    });
    w.ub4(0);                                  // current date
    w.ub4(0); w.ub4(0); w.ub4(0); w.ub4(0);
    w.ub4(0);
  }

  columnType(cur, i) {
    const d = cur.descs[i];
    if (cur.defines && cur.defines[i]) {
      const t = cur.defines[i].type;
      // LOBs may be asked for inline; other defines keep the column's own format
      // (a ROWID defined as VARCHAR still travels as a ROWID)
      if (isLob(d) && (t === C.T_LONG || t === C.T_LONG_RAW || t === C.T_CLOB || t === C.T_BLOB)) return t;
    }
    return d.wireType;
  }

  // The writer of fetch answers, emptied: one buffer for the session's fetches, grown as they need, as
  // each answer is copied into its packets before the next is written. One that grew past a few
  // megabytes (long values inline) is not kept.
  fetchWriter() {
    if (!this.rowWriter || this.rowWriter.buf.length > 4 << 20) this.rowWriter = new Writer(64 << 10);
    this.rowWriter.pos = 0;
    return this.rowWriter;
  }

  // Sends up to n rows, then the end-of-call message.
  writeRows(w, cur, n) {
    const rows = cur.exhausted ? [] : cur.rows.fetch(n);
    // a backend cursor may also say that the batch it returned was its last
    if (rows.length < n || cur.rows.exhausted === true) cur.exhausted = true;
    const ncols = cur.descs.length;
    const types = cur.descs.map((d, i) => this.columnType(cur, i));
    const writers = types.map((t, i) => columnWriter(cur.descs[i], t, this.lobs, this.valueOptions));
    // LONG and LOB values go with every row, even when they equal the previous row's
    const always = types.map((t) => t === C.T_LONG || t === C.T_LONG_RAW || t === C.T_CLOB || t === C.T_BLOB);
    const sent = new Array(ncols).fill(true);
    const vectorBytes = Math.ceil(ncols / 8);
    if (rows.length > 0) {
      w.u8(C.MSG_ROW_HEADER);
      w.u8(0); w.ub2(0); w.ub4(0); w.ub4(rows.length); w.ub2(0); w.ub4(0); w.ub4(0);
    }
    for (const row of rows) {
      // a row that repeats values of the previous one says which columns it sends
      let repeats = 0;
      const lastRow = cur.lastRow;
      if (lastRow) {
        for (let i = 0; i < ncols; i++) {
          const a = row[i], b = lastRow[i];
          // most values are numbers or text that differ from the last row's: one comparison tells
          const plain = a !== b && typeof a !== 'object' && typeof b !== 'object' && a !== undefined && b !== undefined;
          sent[i] = always[i] || (plain ? true : !sameValue(a, b));
          if (!sent[i]) repeats++;
        }
      }
      if (repeats > 0) {
        w.u8(C.MSG_BIT_VECTOR);
        w.ub2(ncols - repeats);
        w.ensure(vectorBytes);
        w.buf.fill(0, w.pos, w.pos + vectorBytes);
        for (let i = 0; i < ncols; i++) if (sent[i]) w.buf[w.pos + (i >> 3)] |= 1 << (i & 7);
        w.pos += vectorBytes;
      }
      w.u8(C.MSG_ROW_DATA);
      for (let i = 0; i < ncols; i++) {
        if (repeats > 0 && !sent[i]) continue;
        writers[i](w, row[i]);
      }
      cur.lastRow = row;
      cur.rowCount++;
    }
    if (cur.exhausted) this.errorMessage(oraError(1403, 'no data found'), { cursorId: cur.id, rowCount: cur.rowCount }, w);
    else this.errorMessage(null, { cursorId: cur.id, rowCount: cur.rowCount }, w);
  }

  async onFetch(req) {
    this.requireSession();
    this.fetchCalls++;
    const fault = this.cfg.fault;
    const cur = this.cursors.get(req.cursorId);
    if (!cur || !cur.isQuery || !cur.rows) throw oraError(1002, 'fetch out of sequence');
    if (fault && fault.name === 'ora-on-fetch' && this.fetchCalls === fault.n) {
      throw oraError(fault.code, fault.text);
    }
    const w = this.fetchWriter();
    this.writeRows(w, cur, req.numRows);
    const out = w.result();
    if (fault && fault.name === 'drop-mid-fetch') {
      // send part of the rows, then vanish
      const packets = P.dataPackets(out, this.sdu, this.large);
      const first = packets[0];
      await this.send(first.subarray(0, Math.max(12, Math.floor(first.length / 2))));
      await this.writeChain;
      this.socket.destroy();
      return false;
    }
    if (fault && fault.name === 'stall-mid-fetch') {
      // send part of the rows, then fall silent with the connection open:
      // nothing more is read or answered, not even a break
      const packets = P.dataPackets(out, this.sdu, this.large);
      const first = packets[0];
      await this.send(first.subarray(0, Math.max(12, Math.floor(first.length / 2))));
      await new Promise((resolve) => this.socket.once('close', resolve));
      return false;
    }
    this.sendTTC(out);
    return true;
  }

  // ------------------------------------------------------------ LOB operations

  onLob(req) {
    const w = new Writer();
    const item = req.locator ? this.lobs.lookup(req.locator) : null;
    const unitBytes = item && item.isChar && !item.singleByte ? 2 : 1;
    let amount = req.amount || 0;
    let flag = null;
    switch (req.op) {
      case C.LOB_GET_LENGTH:
        if (!item) throw oraError(22922, 'nonexistent LOB value');
        amount = item.data.length / unitBytes;
        break;
      case C.LOB_GET_CHUNK_SIZE:
        amount = 8132;
        break;
      case C.LOB_READ: {
        if (!item) throw oraError(22922, 'nonexistent LOB value');
        const total = item.data.length / unitBytes;
        const start = Math.max(0, req.srcOffset - 1);
        const count = Math.max(0, Math.min(amount, total - start));
        if (count === 0 && start >= total && total > 0) {
          throw oraError(1403, 'no data found');
        }
        if (count > 0) {
          w.u8(C.MSG_LOB_DATA);
          const piece = item.data.subarray(start * unitBytes, (start + count) * unitBytes);
          w.bytes(item.singleByte ? Buffer.from(decode1252(piece), 'utf8') : piece);
        }
        amount = count;
        break;
      }
      case C.LOB_CREATE_TEMP: {
        // the client passes the LOB type as destination offset, the form as source offset
        const lob = this.lobs.createTemp(req.dstOffset === C.T_CLOB, req.srcOffset === C.CSFRM_NCHAR);
        lob.locator.copy(req.locator, 0, 0, Math.min(lob.locator.length, req.locator.length));
        break;
      }
      case C.LOB_WRITE: {
        if (!item) throw oraError(22922, 'nonexistent LOB value');
        const start = Math.max(0, req.srcOffset - 1) * unitBytes;
        const head = item.data.subarray(0, Math.min(start, item.data.length));
        const pad = Buffer.alloc(Math.max(0, start - item.data.length));
        const data = item.singleByte ? encode1252(req.data.toString('utf8')) : req.data;
        const tail = item.data.subarray(Math.min(item.data.length, start + data.length));
        item.data = Buffer.concat([head, pad, data, tail]);
        break;
      }
      case C.LOB_TRIM:
        if (!item) throw oraError(22922, 'nonexistent LOB value');
        item.data = item.data.subarray(0, amount * unitBytes);
        break;
      case C.LOB_FREE_TEMP:
        this.lobs.free(req.locator);
        break;
      case C.LOB_OPEN: case C.LOB_CLOSE:
        break;
      case C.LOB_IS_OPEN:
        flag = 0;
        break;
      default:
        throw oraError(22275, 'invalid LOB locator specified');
    }
    w.u8(C.MSG_PARAMETER);
    if (req.locator) w.raw(req.locator);
    if (req.op === C.LOB_CREATE_TEMP) { w.ub2(C.CHARSET_UTF8); w.u8(0); } else if (req.sendAmount) w.sb(amount);
    if (flag !== null) w.u8(flag);
    this.statusMessage(w);
    this.sendTTC(w.result());
    return true;
  }
}

function sameValue(a, b) {
  if (a === null || a === undefined) return b === null || b === undefined;
  if (b === null || b === undefined) return false;
  if (Buffer.isBuffer(a)) return Buffer.isBuffer(b) && a.equals(b);
  return a === b;
}

module.exports = { Session, oraError, OraFail };
