'use strict';
// Helpers for running the conformance table through node-oracledb (thin mode)
// against the test server started on a free port.

const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const oracledb = require('oracledb');

const SERVER = path.join(__dirname, '..', 'server.js');
const CONFORMANCE = path.join(__dirname, '..', 'conformance');

function loadTable(name) {
  return JSON.parse(fs.readFileSync(path.join(CONFORMANCE, `${name}.json`), 'utf8'));
}

function tempDir() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'oracle-server-test-'));
}

// With ORACLE_TEST_SERVER_TLS=1 every server listens with TLS, on throwaway
// certificates made once per run, and every client connects with tcps:// and
// a wallet that trusts their CA. node-oracledb loads the wallet as its own
// certificate and key too, so it takes the wallet with a client certificate,
// as a downloaded wallet has; the server does not ask for it.
let tlsDir = null;
function tlsCertificates() {
  if (process.env.ORACLE_TEST_SERVER_TLS !== '1') return null;
  if (!tlsDir) {
    const dir = tempDir();
    const made = spawnSync(path.join(__dirname, '..', 'tls', 'make-test-certs.sh'), [dir], { encoding: 'utf8' });
    if (made.status !== 0) throw new Error(`cannot make the test certificates: ${made.stderr || made.error}`);
    process.once('exit', () => fs.rmSync(dir, { recursive: true, force: true }));
    tlsDir = dir;
  }
  return tlsDir;
}

function tlsRoute(connectString) {
  const m = /^127\.0\.0\.1:(.*\/.*)$/.exec(connectString);
  if (m) return `tcps://localhost:${m[1]}`;
  return connectString.replace(/\(PROTOCOL=TCP\)\(HOST=127\.0\.0\.1\)/i, '(PROTOCOL=TCPS)(HOST=localhost)');
}

// Starts the server; resolves to { port, stop, output }.
function startServer(args, { dbFile } = {}) {
  const dir = dbFile ? null : tempDir();
  const db = dbFile || path.join(dir, 'test.db');
  const extra = process.env.ORACLE_TEST_SERVER_BACKEND ? ['--backend', process.env.ORACLE_TEST_SERVER_BACKEND] : [];
  const tls = tlsCertificates();
  if (tls) extra.push('--tls', path.join(tls, 'server.crt'), path.join(tls, 'server.key'));
  const child = spawn(process.execPath, [SERVER, '--port', '0', '--db', db, ...extra, ...args],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  let err = '';
  const cleanup = () => { if (dir) fs.rmSync(dir, { recursive: true, force: true }); };
  child.once('exit', cleanup);
  child.stderr.on('data', (d) => { err += d; });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => { child.kill('SIGKILL'); reject(new Error(`server did not start: ${err}`)); }, 60000);
    child.stdout.on('data', (d) => {
      out += d;
      const m = /^LISTENING 127\.0\.0\.1:(\d+)$/m.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve({
          port: Number(m[1]),
          output: () => ({ out, err }),
          stop: () => new Promise((res) => {
            if (child.exitCode !== null || child.signalCode !== null) { res(child.exitCode); return; }
            child.once('exit', (code) => res(code));
            child.kill('SIGTERM');
          }),
        });
      }
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`server exited with ${code} before listening: ${err}`));
    });
  });
}

function connect(port, client = {}) {
  const cfg = {
    user: client.user || 'scott',
    password: client.password === undefined ? 'tiger' : client.password,
    connectString: (client.connect || '127.0.0.1:{port}/FREEPDB1').replace('{port}', port),
  };
  const tls = tlsCertificates();
  if (tls) {
    cfg.connectString = tlsRoute(cfg.connectString);
    cfg.walletLocation = path.join(tls, 'mtls-wallet');
  }
  if (client.privilege) cfg.privilege = oracledb[client.privilege];
  return oracledb.getConnection(cfg);
}

// ------------------------------------------------------------------ values

const two = (n) => String(n).padStart(2, '0');

function localText(d) {
  return `${String(d.getFullYear()).padStart(4, '0')}-${two(d.getMonth() + 1)}-${two(d.getDate())} ` +
    `${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}`;
}

function utcText(d) {
  return `${String(d.getUTCFullYear()).padStart(4, '0')}-${two(d.getUTCMonth() + 1)}-${two(d.getUTCDate())} ` +
    `${two(d.getUTCHours())}:${two(d.getUTCMinutes())}:${two(d.getUTCSeconds())}`;
}

function ms(d) { return String(d.getMilliseconds()).padStart(3, '0'); }

// Expected value of a case: text, null, or generated from a rule.
function expandExpected(e) {
  if (e && typeof e === 'object') {
    if (e.repeat !== undefined) return e.repeat.repeat(e.count);
    if (e.repeatHex !== undefined) return e.repeatHex.repeat(e.count).toUpperCase();
  }
  return e;
}

function expandBind(b) {
  if (b.repeat !== undefined) return b.repeat.repeat(b.count);
  if (b.repeatHex !== undefined) return Buffer.from(b.repeatHex.repeat(b.count), 'hex');
  return b;
}

// UTC milliseconds of an expected "YYYY-MM-DD HH:MI:SS.f ZONE" text.
function instantOf(text) {
  const m = /^(\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d)(?:\.(\d+))? ?(.*)$/.exec(text);
  const msPart = m[7] ? Number(m[7].padEnd(3, '0').slice(0, 3)) : 0;
  const local = Date.UTC(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], +m[6], msPart);
  const zone = m[8] || '+00:00';
  const om = /^([+-])(\d\d):(\d\d)$/.exec(zone);
  if (om) return local - (om[1] === '-' ? -1 : 1) * (+om[2] * 60 + +om[3]) * 60000;
  // region: find the offset in force at that local time
  const fmt = new Intl.DateTimeFormat('en-US', { timeZone: zone, hourCycle: 'h23', year: 'numeric',
    month: '2-digit', day: '2-digit', hour: '2-digit', minute: '2-digit', second: '2-digit' });
  const offsetAt = (utc) => {
    const p = Object.fromEntries(fmt.formatToParts(new Date(utc)).map((x) => [x.type, x.value]));
    return Date.UTC(+p.year, +p.month - 1, +p.day, +p.hour, +p.minute, +p.second) - Math.floor(utc / 1000) * 1000;
  };
  let utc = local - offsetAt(local);
  utc = local - offsetAt(utc);
  return utc;
}

// Brings what node-oracledb returned and what the table expects to comparable
// text, at the precision node-oracledb can represent.
async function comparable(value, expected, typeName) {
  const t = typeName;
  // node-oracledb returns null for an empty LOB and for the all-zero ROWID
  if (expected === '' && /LOB/.test(t)) expected = null;
  if (t === 'DB_TYPE_ROWID' && expected === 'A'.repeat(18)) expected = null;
  if (value === null || value === undefined) return { got: null, want: expected === null ? null : expected };
  if (value instanceof Date) {
    if (t === 'DB_TYPE_TIMESTAMP_TZ' || t === 'DB_TYPE_TIMESTAMP_LTZ') {
      const want = expected === null ? null : (() => {
        const zoneLess = t === 'DB_TYPE_TIMESTAMP_LTZ' ? expected + ' +00:00' : expected;
        const d = new Date(instantOf(zoneLess));
        return `${utcText(d)}.${ms(d)}Z`;
      })();
      return { got: `${utcText(value)}.${ms(value)}Z`, want };
    }
    if (t === 'DB_TYPE_TIMESTAMP') {
      return { got: `${localText(value)}.${ms(value)}`, want: expected === null ? null : expected.slice(0, 23) };
    }
    return { got: localText(value), want: expected };
  }
  if (Buffer.isBuffer(value)) return { got: value.toString('hex').toUpperCase(), want: expected };
  if (typeof value === 'boolean') return { got: value ? '1' : '0', want: expected };
  if (value && typeof value === 'object' && typeof value.getData === 'function') {
    const data = await value.getData();
    return comparable(data === undefined ? null : data, expected, t);
  }
  if (value && value.constructor && value.constructor.name === 'IntervalYM') {
    const neg = value.years < 0 || value.months < 0;
    return { got: `${neg ? '-' : '+'}${two(Math.abs(value.years))}-${two(Math.abs(value.months))}`, want: expected };
  }
  if (value && value.constructor && value.constructor.name === 'IntervalDS') {
    const v = value;
    const neg = v.days < 0 || v.hours < 0 || v.minutes < 0 || v.seconds < 0 || v.fseconds < 0;
    const A = Math.abs;
    return { got: `${neg ? '-' : '+'}${A(v.days)} ${two(A(v.hours))}:${two(A(v.minutes))}:${two(A(v.seconds))}.` +
      `${String(A(v.fseconds)).padStart(9, '0')}`, want: expected };
  }
  if (typeof value === 'number') return { got: String(value), want: expected };
  if (t === 'DB_TYPE_NUMBER' && typeof value === 'string') {
    // node-oracledb writes numbers below one without the leading zero
    return { got: value.replace(/^(-?)\./, '$10.'), want: expected };
  }
  return { got: String(value), want: expected };
}

// Bind value in node-oracledb terms from the table's text forms.
function nodeBind(v) {
  if (v === null) return null;
  if (typeof v === 'string') return v;
  if (v.nchar !== undefined) return { val: v.nchar, type: oracledb.DB_TYPE_NVARCHAR };
  if (v.date !== undefined) {
    const m = /^(\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d)$/.exec(v.date);
    return { val: new Date(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], +m[6]), type: oracledb.DB_TYPE_DATE };
  }
  if (v.timestamp !== undefined) {
    const m = /^(\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d)\.(\d{3})$/.exec(v.timestamp);
    return { val: new Date(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], +m[6], +m[7]), type: oracledb.DB_TYPE_TIMESTAMP };
  }
  if (v.binary_float !== undefined) return { val: Number(v.binary_float), type: oracledb.DB_TYPE_BINARY_FLOAT };
  if (v.binary_double !== undefined) return { val: Number(v.binary_double), type: oracledb.DB_TYPE_BINARY_DOUBLE };
  if (v.hex !== undefined) return Buffer.from(v.hex, 'hex');
  if (v.interval_ym !== undefined) {
    const m = /^([+-])(\d+)-(\d+)$/.exec(v.interval_ym);
    const s = m[1] === '-' ? -1 : 1;
    return { val: new oracledb.IntervalYM({ years: s * +m[2], months: s * +m[3] }), type: oracledb.DB_TYPE_INTERVAL_YM };
  }
  if (v.interval_ds !== undefined) {
    const m = /^([+-])(\d+) (\d\d):(\d\d):(\d\d)\.(\d{9})$/.exec(v.interval_ds);
    const s = m[1] === '-' ? -1 : 1;
    return { val: new oracledb.IntervalDS({ days: s * +m[2], hours: s * +m[3], minutes: s * +m[4],
      seconds: s * +m[5], fseconds: s * +m[6] }), type: oracledb.DB_TYPE_INTERVAL_DS };
  }
  return expandBind(v);
}

// Rows of a result in text form, numbers kept exact.
async function textRows(result) {
  const out = [];
  for (const row of result.rows) {
    const r = [];
    for (let i = 0; i < row.length; i++) {
      const md = result.metaData[i];
      const c = await comparable(row[i], null, md.dbType ? md.dbType.name : '');
      r.push(c.got);
    }
    out.push(r);
  }
  return out;
}

module.exports = {
  loadTable, startServer, connect, comparable, nodeBind, expandExpected, expandBind, textRows, tempDir, oracledb,
};
