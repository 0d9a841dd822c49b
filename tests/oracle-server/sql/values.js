'use strict';
// Conversions between the values the SQLite file holds, the value forms handed to the protocol side and the
// values written into columns. Writing follows Oracle's implicit conversions and column rules (rounding to
// the scale, blank-padding CHAR, length and precision errors); reading turns SQLite values into value forms.

const { OraError } = require('./errors');
const dec = require('./decimal');
const dt = require('./datetime');
const { classOf, NATIONAL } = require('./types');

// Does SQLite's NUMERIC/INTEGER affinity turn this text into a number? (Then it must be stored as a BLOB.)
const SQLITE_NUMERIC_RE = /^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$/;

function typeName(v) {
  if (v === null || v === undefined) return 'NULL';
  if (Buffer.isBuffer(v)) return 'BINARY';
  if (typeof v === 'number' || typeof v === 'bigint') return 'NUMBER';
  return 'CHAR';
}

// ---- generic conversions (value of any SQLite/JS kind into one Oracle class) ---------------------------

function toDecimal(v) {
  if (typeof v === 'bigint') return dec.fromBigInt(v);
  if (typeof v === 'number') return dec.fromNumber(v);
  if (typeof v === 'string') {
    const d = dec.parse(v);
    if (!d) throw new OraError(1722);
    return d;
  }
  if (Buffer.isBuffer(v)) {
    // exact numbers are kept as ASCII BLOBs
    const d = dec.parse(v.toString('latin1'));
    if (!d) throw new OraError(932, 'NUMBER', 'BINARY');
    return d;
  }
  throw new OraError(932, 'NUMBER', typeName(v));
}

function numberText(v) {
  return dec.formatOracle(toDecimal(v));
}

function toText(v, ctx) {
  if (typeof v === 'string') return v;
  if (typeof v === 'bigint' || typeof v === 'number') return numberText(v);
  if (Buffer.isBuffer(v)) return v.toString('hex').toUpperCase();
  return String(v);
}

function now(ctx) {
  return ctx && ctx.now ? ctx.now : dt.fromSeconds(Math.floor(Date.now() / 1000));
}

// Text to a datetime: the value form first, then the session's NLS format.
function textToDatetime(text, ctx, fmtName) {
  const s = text.trim();
  const v = dt.parseValue(s);
  if (v) return v;
  const nls = (ctx && ctx.nls) || dt.NLS_DEFAULTS;
  const order = fmtName === 'NLS_TIMESTAMP_TZ_FORMAT'
    ? ['NLS_TIMESTAMP_TZ_FORMAT', 'NLS_TIMESTAMP_FORMAT', 'NLS_DATE_FORMAT']
    : fmtName === 'NLS_TIMESTAMP_FORMAT' ? ['NLS_TIMESTAMP_FORMAT', 'NLS_DATE_FORMAT'] : ['NLS_DATE_FORMAT'];
  let firstErr = null;
  for (const name of order) {
    try {
      return dt.parseWith(s, nls[name] || dt.NLS_DEFAULTS[name], now(ctx));
    } catch (e) {
      if (!(e instanceof OraError)) throw e;
      firstErr = firstErr || e;
    }
  }
  throw firstErr;
}

function toDatetime(v, ctx, fmtName = 'NLS_DATE_FORMAT') {
  if (typeof v === 'string') return textToDatetime(v, ctx, fmtName);
  throw new OraError(932, 'DATE', typeName(v));
}

function toBuffer(v) {
  if (Buffer.isBuffer(v)) return v;
  if (typeof v === 'string') {
    const s = v.trim();
    if (!/^[0-9A-Fa-f]*$/.test(s)) throw new OraError(1465);
    return Buffer.from(s.length % 2 ? '0' + s : s, 'hex');
  }
  throw new OraError(932, 'BINARY', typeName(v));
}

// ---- writing into a column ---------------------------------------------------------------------------

function columnLabel(col) {
  return `"${col.owner}"."${col.table}"."${col.column}"`;
}

function tooLarge(col, actual, max) {
  return new OraError(12899, columnLabel(col), actual, max);
}

function utf8Length(s) {
  return Buffer.byteLength(s, 'utf8');
}

function charCount(s) {
  let n = 0;
  for (const _ of s) n++;
  return n;
}

function numberToStorage(d, t, col) {
  let x = d;
  if (t.base === 'FLOAT') {
    x = dec.roundSignificant(x, Math.ceil(t.precision * 0.30103));
  } else if (t.scale !== null && t.scale !== undefined) {
    x = dec.roundScale(x, t.scale);
    const p = t.precision === '*' || t.precision === null ? 38 : t.precision;
    if (x.digits !== '' && dec.magnitude(x) > p - t.scale) throw new OraError(1438);
  }
  x = dec.roundOracle(x);
  return dec.toStorage(x);
}

// Converts v (any SQLite value) for storage in column col = { owner, table, column, t }.
function toColumn(v, col, ctx) {
  if (v === null || v === undefined) return null;
  const t = col.t;
  switch (t.base) {
    case 'VARCHAR2': case 'CHAR': case 'NVARCHAR2': case 'NCHAR': {
      let s = toText(v, ctx);
      if (s === '') return null;
      const national = NATIONAL.has(t.base);
      const chars = national ? s.length : charCount(s);
      if (t.base === 'CHAR' || t.base === 'NCHAR') {
        // blank-pad, trailing blanks beyond the length may be cut
        if (chars > t.len) {
          const trimmed = s.replace(/ +$/, '');
          const tc = national ? trimmed.length : charCount(trimmed);
          if (tc <= t.len) s = trimmed;
        }
      }
      const curChars = national ? s.length : charCount(s);
      if (t.charSem || national) {
        if (curChars > t.len) throw tooLarge(col, curChars, t.len);
      } else {
        const bytes = utf8Length(s);
        if (bytes > t.len) throw tooLarge(col, bytes, t.len);
      }
      if (t.base === 'CHAR' || t.base === 'NCHAR') {
        if (curChars < t.len) {
          if (t.charSem || national) s += ' '.repeat(t.len - curChars);
          else s += ' '.repeat(t.len - utf8Length(s));
        }
      }
      return s;
    }
    case 'NUMBER': case 'FLOAT':
      return numberToStorage(toDecimal(v), t, col);
    case 'BINARY_FLOAT': case 'BINARY_DOUBLE': {
      let x;
      if (typeof v === 'number') x = v;
      else if (typeof v === 'bigint') x = Number(v);
      else if (typeof v === 'string') {
        const s = v.trim();
        if (/^[+-]?inf(inity)?$/i.test(s)) x = s.startsWith('-') ? -Infinity : Infinity;
        else {
          if (!dec.parse(s)) throw new OraError(1722);
          x = Number(s);
        }
      } else if (Buffer.isBuffer(v)) x = Number(dec.format(toDecimal(v)));
      else throw new OraError(932, t.base, typeName(v));
      // SQLite keeps no NaN (it would come back as NULL)
      if (Number.isNaN(x)) throw new OraError(3001);
      return t.base === 'BINARY_FLOAT' ? Math.fround(x) : x;
    }
    case 'DATE': {
      const d = toDatetime(v, ctx, 'NLS_DATE_FORMAT');
      return dt.formatDate(d);
    }
    case 'TIMESTAMP': {
      const d = dt.roundFraction(toDatetime(v, ctx, 'NLS_TIMESTAMP_FORMAT'), t.fsp);
      return dt.formatTimestamp(d);
    }
    case 'TIMESTAMP WITH LOCAL TIME ZONE': {
      // Stored in the database time zone (UTC); a value without a zone is in the session's.
      let d = toDatetime(v, ctx, 'NLS_TIMESTAMP_TZ_FORMAT');
      if (d.tz) {
        const off = d.tz.region ? dt.regionOffset(d.tz.region, d) : d.tz.offset;
        d = dt.addSeconds(d, -off * 60);
      } else if (ctx && ctx.sessionTz) {
        d = dt.zoneToUtc(d, ctx.sessionTz);
      }
      return dt.formatTimestamp(dt.roundFraction(d, t.fsp));
    }
    case 'TIMESTAMP WITH TIME ZONE': {
      let d = toDatetime(v, ctx, 'NLS_TIMESTAMP_TZ_FORMAT');
      if (!d.tz) d = Object.assign({}, d, { tz: (ctx && ctx.sessionTz) || { offset: 0 } });
      return dt.formatTstz(dt.roundFraction(d, t.fsp));
    }
    case 'INTERVAL YEAR TO MONTH': {
      if (typeof v !== 'string') throw new OraError(932, 'INTERVAL YEAR TO MONTH', typeName(v));
      const m = dt.parseYMValue(v);
      if (m === null) throw new OraError(1867);
      if (String(Math.floor(Math.abs(m) / 12)).length > t.lp) throw new OraError(1873);
      return dt.formatYM(m);
    }
    case 'INTERVAL DAY TO SECOND': {
      if (typeof v !== 'string') throw new OraError(932, 'INTERVAL DAY TO SECOND', typeName(v));
      let ns = dt.parseDSValue(v);
      if (ns === null) throw new OraError(1867);
      const unit = 10n ** BigInt(9 - t.fsp);
      const neg = ns < 0n;
      let a = neg ? -ns : ns;
      a = ((a + unit / 2n) / unit) * unit;
      ns = neg ? -a : a;
      const days = (neg ? -ns : ns) / (86400n * dt.NS_PER_SEC);
      if (String(days).length > t.lp) throw new OraError(1873);
      return dt.formatDS(ns);
    }
    case 'RAW': {
      const b = toBuffer(v);
      if (b.length === 0) return null;
      if (b.length > t.len) throw tooLarge(col, b.length, t.len);
      return b;
    }
    case 'LONG RAW': {
      const b = toBuffer(v);
      return b.length === 0 ? null : b;
    }
    case 'BLOB':
      return toBuffer(v);
    case 'LONG': {
      const s = toText(v, ctx);
      if (s === '') return null;
      return SQLITE_NUMERIC_RE.test(s) ? Buffer.from(s, 'utf8') : s;
    }
    case 'CLOB': case 'NCLOB':
      return toText(v, ctx);
    case 'ROWID': {
      const s = toText(v, ctx);
      return s === '' ? null : s;
    }
    case 'BOOLEAN': {
      // numbers (zero is FALSE) and the words Oracle takes for truth values
      if (typeof v === 'boolean') return v ? 1n : 0n;
      if (typeof v === 'number' || typeof v === 'bigint') return Number(v) !== 0 ? 1n : 0n;
      const s = toText(v, ctx).trim().toUpperCase();
      if (s === '') return null;
      if (['TRUE', 'YES', 'ON', 'T', 'Y'].includes(s)) return 1n;
      if (['FALSE', 'NO', 'OFF', 'F', 'N'].includes(s)) return 0n;
      const d = dec.parse(s);
      if (!d) throw new OraError(1722);
      return canonicalNumber(s, true) === '0' ? 0n : 1n;
    }
    default:
      return v;
  }
}

// ---- reading ------------------------------------------------------------------------------------------

function canonicalNumber(v, exact) {
  if (v === null) return null;
  if (typeof v === 'bigint') return v.toString();
  if (typeof v === 'number') {
    if (!Number.isFinite(v)) throw new OraError(1426);
    if (exact) {
      // a stored double prints as its decimal; only exponent forms need rewriting
      const s = String(v);
      if (s.indexOf('e') < 0) return s === '-0' ? '0' : s;
    } else if (Number.isInteger(v) && Math.abs(v) < 1e15) return String(v === 0 ? 0 : v);
    // a computed double carries binary noise beyond 15 digits; a stored one prints back exactly
    const d = exact ? dec.fromNumber(v) : dec.roundSignificant(dec.fromNumber(v), 15);
    return dec.format(d);
  }
  if (typeof v === 'string') {
    const d = dec.parse(v);
    if (!d) throw new OraError(1722);
    return dec.format(dec.roundOracle(d));
  }
  if (Buffer.isBuffer(v)) return dec.format(toDecimal(v));
  return String(v);
}

function bufferToText(v) {
  return v.toString('utf8');
}

// A function turning the SQLite value of a result column into its value form.
function reader(t, { exact = false, ctx = null } = {}) {
  if (t.base === 'BOOLEAN') return (v) => (v === null ? null : Number(v) !== 0);
  switch (classOf(t)) {
    case 'N':
      if (t.base === 'BINARY_FLOAT' || t.base === 'BINARY_DOUBLE') {
        const f = t.base === 'BINARY_FLOAT' ? Math.fround : (x) => x;
        return (v) => {
          if (v === null) return null;
          if (typeof v === 'number') return f(v);
          if (typeof v === 'bigint') return f(Number(v));
          if (typeof v === 'string') {
            if (/^[+-]?inf(inity)?$/i.test(v.trim())) return v.trim().startsWith('-') ? -Infinity : Infinity;
            const d = dec.parse(v);
            if (!d) throw new OraError(1722);
            return f(Number(v));
          }
          return f(Number(canonicalNumber(v, true)));
        };
      }
      return (v) => canonicalNumber(v, exact);
    case 'C':
      return (v) => {
        if (v === null) return null;
        if (typeof v === 'string') return v === '' ? null : v;
        if (Buffer.isBuffer(v)) return v.length ? bufferToText(v) : null;
        return numberText(v);
      };
    case 'LONG':
      return (v) => {
        if (v === null) return null;
        if (Buffer.isBuffer(v)) return bufferToText(v);
        if (typeof v === 'string') return v === '' ? null : v;
        return numberText(v);
      };
    case 'CLOB':
      return (v) => {
        if (v === null) return null;
        if (Buffer.isBuffer(v)) return bufferToText(v);
        if (typeof v === 'string') return v;
        return numberText(v);
      };
    case 'D':
      return (v) => {
        if (v === null) return null;
        if (typeof v !== 'string') throw new OraError(932, 'DATE', typeName(v));
        if (v.length === 19) return v;
        return dt.formatDate(toDatetime(v, ctx));
      };
    case 'T':
      if (t.base === 'TIMESTAMP WITH LOCAL TIME ZONE') {
        // Shown in the session time zone.
        return (v) => {
          if (v === null) return null;
          if (typeof v !== 'string') throw new OraError(932, 'TIMESTAMP', typeName(v));
          const d = toDatetime(v, ctx, 'NLS_TIMESTAMP_FORMAT');
          return dt.formatTimestamp(ctx && ctx.sessionTz ? dt.utcToZone(d, ctx.sessionTz) : d);
        };
      }
      return (v) => {
        if (v === null) return null;
        if (typeof v !== 'string') throw new OraError(932, 'TIMESTAMP', typeName(v));
        if (v.length === 29) return v;
        return dt.formatTimestamp(toDatetime(v, ctx, 'NLS_TIMESTAMP_FORMAT'));
      };
    case 'Z':
      return (v) => {
        if (v === null) return null;
        if (typeof v !== 'string') throw new OraError(932, 'TIMESTAMP WITH TIME ZONE', typeName(v));
        let d = toDatetime(v, ctx, 'NLS_TIMESTAMP_TZ_FORMAT');
        if (!d.tz) d = Object.assign({}, d, { tz: { offset: 0 } });
        return dt.formatTstz(d);
      };
    case 'IYM': case 'IDS':
      return (v) => (v === null ? null : String(v));
    case 'R': case 'LONGRAW':
      return (v) => {
        if (v === null) return null;
        const b = toBuffer(v);
        return b.length ? b : null;
      };
    case 'BLOB':
      return (v) => (v === null ? null : toBuffer(v));
    default:
      return (v) => v;
  }
}

// A bind value as SQLite takes it.
function bindToSqlite(v) {
  if (v === undefined || v === null) return null;
  if (typeof v === 'boolean') return v ? 1n : 0n;
  if (typeof v === 'number') {
    if (Number.isInteger(v) && Number.isSafeInteger(v)) return BigInt(v);
    return v;
  }
  if (typeof v === 'string') return v === '' ? null : v;
  if (typeof v === 'bigint' || Buffer.isBuffer(v)) return v;
  if (v instanceof Date) return dt.formatTimestamp(dt.fromSeconds(Math.floor(v.getTime() / 1000), (v.getTime() % 1000) * 1e6));
  if (v instanceof Uint8Array) return Buffer.from(v);
  throw new OraError(932, 'CHAR', typeof v);
}

module.exports = {
  toDecimal, numberText, toText, toDatetime, textToDatetime, toBuffer, toColumn, reader, canonicalNumber,
  bindToSqlite, SQLITE_NUMERIC_RE, typeName, columnLabel,
};
