#!/usr/bin/env node
'use strict';
// Local Oracle-protocol test server backed by SQLite. For tests and demos only.
//
//   node tests/oracle-server/server.js --port 0 --db FILE [--seed FILE.sql]
//        [--service FREEPDB1] [--sid FREE] [--user scott/tiger[@sysdba][@sysoper]]...
//        [--verifier 12c|11g|11g-on-12c] [--rows N] [--clob-rows N] [--fault NAME]
//        [--logoff commit|rollback] [--tz offsets|regions] [--charset AL32UTF8|WE8MSWIN1252]
//        [--tls CERTFILE KEYFILE [--client-ca FILE]] [--latency MS]
//
// With --tls the listener speaks TLS (1.2 or later) only; with --client-ca it
// also requires a client certificate issued by that CA.
//
// Prints "LISTENING 127.0.0.1:<port>" once ready and serves until SIGTERM.

const fs = require('fs');
const net = require('net');
const tls = require('tls');
const path = require('path');
const { Session } = require('./protocol/session');
const { Verifier } = require('./protocol/auth');

const USAGE = 'usage: server.js --port N --db FILE [--seed FILE.sql] [--service NAME] [--sid NAME] ' +
  '[--user name/password[@sysdba][@sysoper]]... [--verifier 12c|11g|11g-on-12c] [--rows N] [--clob-rows N] [--fault NAME] ' +
  '[--logoff commit|rollback] [--tz offsets|regions] [--charset AL32UTF8|WE8MSWIN1252] ' +
  '[--tls CERTFILE KEYFILE [--client-ca FILE]] [--latency MS]';

const FAULTS = ['drop-mid-fetch', 'stall-mid-fetch', 'split7', 'nne-required', 'auth-msg23', 'ora-on-fetch',
  'redirect', 'resend', 'escapes-in-errors', 'idle-timeout', 'flush-out-binds',
  'warnings', 'piggybacks'];

function fail(msg) {
  process.stderr.write(`${msg}\n${USAGE}\n`);
  process.exit(2);
}

// --fault ora-on-fetch:N[:CODE], --fault idle-timeout[:MS], --fault redirect[:apart|:list]; the other faults
// take no argument.
function parseFault(text) {
  const [name, ...args] = text.split(':');
  if (!FAULTS.includes(name)) fail(`unknown fault "${name}" (known: ${FAULTS.join(', ')})`);
  if (name === 'ora-on-fetch') {
    const n = parseInt(args[0] || '1', 10);
    const code = parseInt(args[1] || '1555', 10);
    if (!(n >= 1) || !(code >= 1)) fail(`bad fault argument in "${text}"`);
    const texts = {
      1555: 'snapshot too old: rollback segment number 7 with name "_SYSSMU7$" too small',
      1013: 'user requested cancel of current operation',
      1722: 'invalid number',
    };
    return { name, n, code, text: texts[code] || 'error injected by the test server' };
  }
  if (name === 'idle-timeout') {
    const ms = parseInt(args[0] || '1000', 10);
    if (!(ms >= 1) || args.length > 1) fail(`bad fault argument in "${text}"`);
    return { name, ms };
  }
  if (name === 'redirect') {
    if (args.length > 1 || (args.length && !['apart', 'list'].includes(args[0]))) fail(`bad fault argument in "${text}"`);
    return { name, shape: args[0] || '' };
  }
  if (args.length) fail(`fault "${name}" takes no argument`);
  return { name };
}

function parseArgs(argv) {
  const cfg = {
    port: null, db: null, seed: null, service: 'FREEPDB1', sid: 'FREE', userSpecs: [],
    verifier: '12c', rows: 0, clobRows: 0, fault: null, debug: !!process.env.ORACLE_TEST_SERVER_DEBUG,
    backendModule: null, tls: null, clientCa: null,
    logoff: 'commit', tz: 'offsets', charset: 'AL32UTF8', latency: 0,
  };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const val = () => {
      if (i + 1 >= argv.length) fail(`${a} needs a value`);
      return argv[++i];
    };
    switch (a) {
      case '--port': cfg.port = parseInt(val(), 10); break;
      case '--db': cfg.db = val(); break;
      case '--seed': cfg.seed = val(); break;
      case '--service': cfg.service = val(); break;
      case '--sid': cfg.sid = val(); break;
      case '--user': cfg.userSpecs.push(val()); break;
      case '--verifier': cfg.verifier = val(); break;
      case '--rows': cfg.rows = parseInt(val(), 10); break;
      case '--clob-rows': cfg.clobRows = parseInt(val(), 10); break;
      case '--fault': cfg.fault = parseFault(val()); break;
      case '--backend': cfg.backendModule = path.resolve(val()); break;   // replacement backend (tests)
      case '--debug': cfg.debug = true; break;
      case '--tls': cfg.tls = { cert: val(), key: val() }; break;
      case '--client-ca': cfg.clientCa = val(); break;
      case '--logoff': cfg.logoff = val(); break;
      case '--tz': cfg.tz = val(); break;
      case '--charset': cfg.charset = val().toUpperCase(); break;
      case '--latency': cfg.latency = Number(val()); break;
      case '-h': case '--help': process.stdout.write(USAGE + '\n'); process.exit(0); break;
      default: fail(`unknown option ${a}`);
    }
  }
  if (cfg.port === null || !(cfg.port >= 0 && cfg.port <= 65535)) fail('--port is required (0 picks a free port)');
  if (!cfg.db) fail('--db is required');
  if (!['12c', '11g', '11g-on-12c'].includes(cfg.verifier)) fail('--verifier must be 12c, 11g or 11g-on-12c');
  if (!['commit', 'rollback'].includes(cfg.logoff)) fail('--logoff must be commit or rollback');
  if (!['offsets', 'regions'].includes(cfg.tz)) fail('--tz must be offsets or regions');
  if (!['AL32UTF8', 'WE8MSWIN1252'].includes(cfg.charset)) fail('--charset must be AL32UTF8 or WE8MSWIN1252');
  if (!(cfg.rows >= 0)) fail('--rows must be a number of rows');
  if (!(cfg.clobRows >= 0)) fail('--clob-rows must be a number of rows');
  if (!(Number.isInteger(cfg.latency) && cfg.latency >= 0)) fail('--latency must be a whole number of milliseconds');
  if (cfg.clientCa && !cfg.tls) fail('--client-ca needs --tls');
  if (cfg.userSpecs.length === 0) cfg.userSpecs.push('scott/tiger');
  cfg.users = new Map();
  for (const userArg of cfg.userSpecs) {
    const m = /^([^/@]+)\/([^@]*)((?:@(?:sysdba|sysoper))*)$/i.exec(userArg);
    if (!m) fail(`bad --user "${userArg}"`);
    const flags = m[3].toLowerCase();
    cfg.users.set(m[1].toUpperCase(), {
      name: m[1].toUpperCase(),
      verifier: new Verifier(cfg.verifier, m[2]),
      sysdba: flags.includes('@sysdba'),
      sysoper: flags.includes('@sysoper'),
    });
  }
  return cfg;
}

class Server {
  constructor(cfg, backend) {
    this.cfg = cfg;
    this.backend = backend;
    this.nextSessionId = 1;
    this.sockets = new Set();
    this.unknown = new Map();
  }

  // Stable decoy verifier for names that are not users.
  unknownVerifier(name) {
    if (!this.unknown.has(name)) this.unknown.set(name, new Verifier(this.cfg.verifier, null, `decoy:${name}`));
    return this.unknown.get(name);
  }

  // Key material is read once, at start: a file that cannot be read ends the
  // server before its LISTENING line.
  tlsOptions() {
    const t = this.cfg.tls;
    const opts = { cert: fs.readFileSync(t.cert), key: fs.readFileSync(t.key), minVersion: 'TLSv1.2' };
    if (this.cfg.clientCa) {
      opts.ca = fs.readFileSync(this.cfg.clientCa);
      opts.requestCert = true;
      opts.rejectUnauthorized = true;
    }
    return opts;
  }

  listen(port, opts) {
    const serve = (socket) => {
      this.sockets.add(socket);
      socket.on('close', () => this.sockets.delete(socket));
      socket.on('error', () => {});
      new Session(socket, this, opts).run();
    };
    let srv;
    if (this.cfg.tls) {
      srv = tls.createServer(this.tlsOptions(), serve);
      // A client that fails the handshake (plain TCP, an untrusted or
      // missing certificate) is dropped; the listener goes on.
      srv.on('tlsClientError', (err, socket) => {
        if (this.cfg.debug) console.error('[tls]', err.message);
        socket.destroy();
      });
    } else {
      srv = net.createServer(serve);
    }
    return new Promise((resolve, reject) => {
      srv.once('error', reject);
      srv.listen(port, '127.0.0.1', () => resolve(srv));
    });
  }

  async start() {
    if (this.cfg.fault && this.cfg.fault.name === 'redirect') {
      this.secondary = await this.listen(0, { secondary: true });
      this.secondaryPort = this.secondary.address().port;
    }
    this.primary = await this.listen(this.cfg.port, {});
    return this.primary.address().port;
  }

  stop() {
    for (const s of [this.primary, this.secondary]) if (s) s.close();
    for (const sock of this.sockets) sock.destroy();
  }
}

async function main() {
  const cfg = parseArgs(process.argv.slice(2));
  let server = null;
  let backend = null;
  // installed first, so that a SIGTERM right after the LISTENING line still ends cleanly
  const shutdown = () => {
    if (server) server.stop();
    try { if (backend && backend.close) backend.close(); } catch (e) { /* closing anyway */ }
    process.exit(0);
  };
  process.on('SIGTERM', shutdown);
  process.on('SIGINT', shutdown);
  const { Backend } = require(cfg.backendModule || './sql/backend');
  const users = [...cfg.users.keys()];
  backend = new Backend({ dbFile: cfg.db, seedFile: cfg.seed, rows: cfg.rows, clobRows: cfg.clobRows, users });
  server = new Server(cfg, backend);
  const port = await server.start();
  process.stdout.write(`LISTENING 127.0.0.1:${port}\n`);
}

if (require.main === module) {
  main().catch((err) => {
    process.stderr.write(`oracle test server: ${err && err.stack ? err.stack : err}\n`);
    process.exit(1);
  });
}

module.exports = { parseArgs, Server };
