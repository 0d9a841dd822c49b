'use strict';
// Oracle data types: parsing a declared type (as written in DDL, CAST or kept as SQLite's declared column
// type), its canonical text, the describe metadata sent to clients and the dictionary columns
// (DATA_TYPE, DATA_LENGTH, DATA_PRECISION, …).

const { OraError } = require('./errors');
const { tokenize } = require('./lexer');

const CHAR_TYPES = new Set(['VARCHAR2', 'CHAR', 'NVARCHAR2', 'NCHAR']);
const NATIONAL = new Set(['NVARCHAR2', 'NCHAR', 'NCLOB']);
const NUMERIC = new Set(['NUMBER', 'FLOAT', 'BINARY_FLOAT', 'BINARY_DOUBLE']);
const DATETIME = new Set(['DATE', 'TIMESTAMP', 'TIMESTAMP WITH TIME ZONE', 'TIMESTAMP WITH LOCAL TIME ZONE']);
const INTERVALS = new Set(['INTERVAL YEAR TO MONTH', 'INTERVAL DAY TO SECOND']);
const LOBS = new Set(['CLOB', 'NCLOB', 'BLOB']);
const BINARY = new Set(['RAW', 'LONG RAW', 'BLOB']);
const TEXTUAL = new Set(['VARCHAR2', 'CHAR', 'NVARCHAR2', 'NCHAR', 'LONG', 'CLOB', 'NCLOB', 'ROWID']);

// A type: { base, len, charSem, precision, scale, fsp, lp }. precision '*' marks NUMBER(*,s).
function makeType(base, opts = {}) {
  return Object.assign({ base, len: null, charSem: false, precision: null, scale: null, fsp: null, lp: null }, opts);
}

const T = {
  number: () => makeType('NUMBER'),
  varchar2: (n = 4000) => makeType('VARCHAR2', { len: n }),
  char: (n) => makeType('CHAR', { len: n }),
  date: () => makeType('DATE'),
  timestamp: (fsp = 6) => makeType('TIMESTAMP', { fsp }),
  tstz: (fsp = 6) => makeType('TIMESTAMP WITH TIME ZONE', { fsp }),
  long: () => makeType('LONG'),
  raw: (n = 2000) => makeType('RAW', { len: n }),
  clob: () => makeType('CLOB'),
  blob: () => makeType('BLOB'),
  binaryDouble: () => makeType('BINARY_DOUBLE'),
  binaryFloat: () => makeType('BINARY_FLOAT'),
};

function classOf(t) {
  const b = t.base;
  if (NUMERIC.has(b)) return 'N';
  if (CHAR_TYPES.has(b) || b === 'ROWID') return 'C';
  if (b === 'DATE') return 'D';
  if (b === 'TIMESTAMP' || b === 'TIMESTAMP WITH LOCAL TIME ZONE') return 'T';
  if (b === 'TIMESTAMP WITH TIME ZONE') return 'Z';
  if (b === 'INTERVAL YEAR TO MONTH') return 'IYM';
  if (b === 'INTERVAL DAY TO SECOND') return 'IDS';
  if (b === 'RAW') return 'R';
  if (b === 'LONG') return 'LONG';
  if (b === 'LONG RAW') return 'LONGRAW';
  if (b === 'CLOB' || b === 'NCLOB') return 'CLOB';
  if (b === 'BLOB') return 'BLOB';
  return 'C';
}

// Parses a type starting at tokens[i]; returns { type, next }. Throws ORA-00902 for an unknown type.
function parseTypeTokens(tokens, i) {
  const tok = (k) => tokens[i + k] || { t: 'eof' };
  const isWord = (k, w) => tok(k).t === 'id' && tok(k).v === w;
  const isOp = (k, o) => tok(k).t === 'op' && tok(k).v === o;
  const intAt = (k) => {
    const x = tok(k);
    if (x.t !== 'num' || !/^\d+$/.test(x.text)) throw new OraError(x.t === 'eof' ? 921 : 906).at(x.pos);
    return parseInt(x.text, 10);
  };
  const start = tok(0);
  if (start.t !== 'id') throw new OraError(902).at(start.pos);
  const w = start.v;
  let next = i + 1;
  // optional "(n)" with an optional BYTE/CHAR qualifier
  const lenParen = (allowSem) => {
    if (!(tokens[next] && tokens[next].t === 'op' && tokens[next].v === '(')) return null;
    const n = intAt(next - i + 1);
    let sem = null;
    let k = next + 2;
    if (allowSem && tokens[k].t === 'id' && (tokens[k].v === 'BYTE' || tokens[k].v === 'CHAR')) {
      sem = tokens[k].v;
      k++;
    }
    if (!(tokens[k].t === 'op' && tokens[k].v === ')')) throw new OraError(907).at(tokens[k].pos);
    next = k + 1;
    return { n, sem };
  };
  const word = (w2) => tokens[next] && tokens[next].t === 'id' && tokens[next].v === w2;
  let type;
  switch (w) {
    case 'VARCHAR2': case 'VARCHAR': case 'NVARCHAR2': case 'CHAR': case 'NCHAR': case 'CHARACTER': {
      let base = w === 'VARCHAR' ? 'VARCHAR2' : w === 'CHARACTER' ? 'CHAR' : w;
      if ((base === 'CHAR') && word('VARYING')) { next++; base = 'VARCHAR2'; }
      if (base === 'CHAR' && word('LARGE')) {
        next++;
        if (!word('OBJECT')) throw new OraError(902).at(start.pos);
        next++;
        type = makeType('CLOB');
        break;
      }
      const national = base.startsWith('N');
      const p = lenParen(!national);
      if (!p && base.endsWith('VARCHAR2')) throw new OraError(906).at(tokens[next].pos);
      const n = p ? p.n : 1;
      const max = base.endsWith('VARCHAR2') ? 32767 : 2000;
      if (n < 1 || n > max) throw new OraError(910, max).at(start.pos);
      type = makeType(base, { len: n, charSem: national || (p && p.sem === 'CHAR') });
      break;
    }
    case 'NATIONAL': {
      if (!(word('CHAR') || word('CHARACTER'))) throw new OraError(902).at(start.pos);
      next++;
      let base = 'NCHAR';
      if (word('VARYING')) { next++; base = 'NVARCHAR2'; }
      const p = lenParen(false);
      type = makeType(base, { len: p ? p.n : 1, charSem: true });
      break;
    }
    case 'NUMBER': case 'NUMERIC': case 'DECIMAL': case 'DEC': {
      let precision = null;
      let scale = null;
      if (tokens[next].t === 'op' && tokens[next].v === '(') {
        let k = next + 1;
        if (tokens[k].t === 'op' && tokens[k].v === '*') precision = '*';
        else precision = intAt(k - i);
        k++;
        if (tokens[k].t === 'op' && tokens[k].v === ',') {
          k++;
          let sign = 1;
          if (tokens[k].t === 'op' && (tokens[k].v === '-' || tokens[k].v === '+')) { sign = tokens[k].v === '-' ? -1 : 1; k++; }
          scale = sign * intAt(k - i);
          k++;
        } else scale = 0;
        if (!(tokens[k].t === 'op' && tokens[k].v === ')')) throw new OraError(907).at(tokens[k].pos);
        next = k + 1;
        if (precision !== '*' && (precision < 1 || precision > 38)) throw new OraError(1727).at(start.pos);
        if (scale < -84 || scale > 127) throw new OraError(1728).at(start.pos);
      } else if (w !== 'NUMBER') {
        precision = '*';
        scale = 0;
      }
      type = makeType('NUMBER', { precision, scale });
      break;
    }
    case 'INTEGER': case 'INT': case 'SMALLINT':
      type = makeType('NUMBER', { precision: '*', scale: 0 });
      break;
    case 'FLOAT': {
      const p = lenParen(false);
      const precision = p ? p.n : 126;
      if (precision < 1 || precision > 126) throw new OraError(1724).at(start.pos);
      type = makeType('FLOAT', { precision });
      break;
    }
    case 'REAL':
      type = makeType('FLOAT', { precision: 63 });
      break;
    case 'DOUBLE':
      if (!word('PRECISION')) throw new OraError(902).at(start.pos);
      next++;
      type = makeType('FLOAT', { precision: 126 });
      break;
    case 'BINARY_FLOAT': case 'BINARY_DOUBLE': case 'DATE': case 'CLOB': case 'NCLOB': case 'BLOB': case 'ROWID':
      type = makeType(w);
      break;
    case 'BOOLEAN':
      type = makeType('BOOLEAN');
      break;
    case 'XMLTYPE':
      // kept as a CLOB; clients see the object type SYS.XMLTYPE (see describe)
      type = makeType('CLOB', { object: 'SYS.XMLTYPE' });
      break;
    case 'UROWID': {
      lenParen(false);
      type = makeType('ROWID');
      break;
    }
    case 'LONG':
      if (word('RAW')) { next++; type = makeType('LONG RAW'); } else {
        if (word('VARCHAR')) next++;
        type = makeType('LONG');
      }
      break;
    case 'RAW': {
      const p = lenParen(false);
      if (!p) throw new OraError(906).at(tokens[next].pos);
      if (p.n < 1 || p.n > 32767) throw new OraError(910, 32767).at(start.pos);
      type = makeType('RAW', { len: p.n });
      break;
    }
    case 'TIMESTAMP': {
      const p = lenParen(false);
      const fsp = p ? p.n : 6;
      if (fsp > 9) throw new OraError(30088).at(start.pos);
      let base = 'TIMESTAMP';
      if (word('WITH')) {
        next++;
        if (word('LOCAL')) { next++; base = 'TIMESTAMP WITH LOCAL TIME ZONE'; } else base = 'TIMESTAMP WITH TIME ZONE';
        if (!word('TIME')) throw new OraError(905).at(tokens[next].pos);
        next++;
        if (!word('ZONE')) throw new OraError(905).at(tokens[next].pos);
        next++;
      }
      type = makeType(base, { fsp });
      break;
    }
    case 'INTERVAL': {
      if (word('YEAR')) {
        next++;
        const p = lenParen(false);
        if (!word('TO')) throw new OraError(905).at(tokens[next].pos);
        next++;
        if (!word('MONTH')) throw new OraError(905).at(tokens[next].pos);
        next++;
        const lp = p ? p.n : 2;
        if (lp > 9) throw new OraError(30088).at(start.pos);
        type = makeType('INTERVAL YEAR TO MONTH', { lp });
      } else if (word('DAY')) {
        next++;
        const p = lenParen(false);
        if (!word('TO')) throw new OraError(905).at(tokens[next].pos);
        next++;
        if (!word('SECOND')) throw new OraError(905).at(tokens[next].pos);
        next++;
        const q = lenParen(false);
        const lp = p ? p.n : 2;
        const fsp = q ? q.n : 6;
        if (lp > 9 || fsp > 9) throw new OraError(30088).at(start.pos);
        type = makeType('INTERVAL DAY TO SECOND', { lp, fsp });
      } else throw new OraError(902).at(start.pos);
      break;
    }
    default:
      throw new OraError(902).at(start.pos);
  }
  return { type, next };
}

const typeCache = new Map();

// Parses a declared type text as kept in the SQLite schema; null when the text is no Oracle type.
function parseTypeText(text) {
  if (typeCache.has(text)) return typeCache.get(text);
  let result = null;
  try {
    const tokens = tokenize(text);
    const { type, next } = parseTypeTokens(tokens, 0);
    if (tokens[next].t === 'eof') result = type;
  } catch (e) {
    if (!(e instanceof OraError)) throw e;
  }
  typeCache.set(text, result);
  return result;
}

// Canonical declared text: what the SQLite schema keeps and what parses back to the same type.
function typeText(t) {
  if (t.object) return t.object.slice(t.object.indexOf('.') + 1);
  switch (t.base) {
    case 'VARCHAR2': case 'CHAR':
      return `${t.base}(${t.len}${t.charSem ? ' CHAR' : ''})`;
    case 'NVARCHAR2': case 'NCHAR':
      return `${t.base}(${t.len})`;
    case 'NUMBER':
      if (t.precision === null) return 'NUMBER';
      if (t.precision === '*') return `NUMBER(*,${t.scale})`;
      return t.scale ? `NUMBER(${t.precision},${t.scale})` : `NUMBER(${t.precision})`;
    case 'FLOAT':
      return t.precision === 126 ? 'FLOAT' : `FLOAT(${t.precision})`;
    case 'RAW':
      return `RAW(${t.len})`;
    case 'TIMESTAMP':
      return `TIMESTAMP(${t.fsp})`;
    case 'TIMESTAMP WITH TIME ZONE':
      return `TIMESTAMP(${t.fsp}) WITH TIME ZONE`;
    case 'TIMESTAMP WITH LOCAL TIME ZONE':
      return `TIMESTAMP(${t.fsp}) WITH LOCAL TIME ZONE`;
    case 'INTERVAL YEAR TO MONTH':
      return `INTERVAL YEAR(${t.lp}) TO MONTH`;
    case 'INTERVAL DAY TO SECOND':
      return `INTERVAL DAY(${t.lp}) TO SECOND(${t.fsp})`;
    default:
      return t.base;
  }
}

function byteLength(t) {
  if (t.base === 'NVARCHAR2' || t.base === 'NCHAR') return t.len * 2;
  if (t.base === 'VARCHAR2' || t.base === 'CHAR') return t.charSem ? Math.min(t.len * 4, t.base === 'CHAR' ? 2000 : 32767) : t.len;
  return 0;
}

// Describe metadata for a result column of type t (see README-contract.md).
function describe(name, t, nullable = true) {
  const m = { name, type: t.base, size: 0, precision: 0, scale: 0, fsprecision: 0, nullable: !!nullable,
    csfrm: 0, charLength: 0 };
  switch (t.base) {
    case 'VARCHAR2': case 'CHAR': case 'NVARCHAR2': case 'NCHAR':
      m.size = byteLength(t);
      m.charLength = t.len;
      m.csfrm = NATIONAL.has(t.base) ? 2 : 1;
      break;
    case 'BOOLEAN':
      m.size = 4;
      break;
    case 'NUMBER':
      m.size = 22;
      if (t.precision === null) { m.precision = 0; m.scale = -127; } else if (t.precision === '*') { m.precision = 38; m.scale = t.scale; } else { m.precision = t.precision; m.scale = t.scale; }
      break;
    case 'FLOAT':
      m.size = 22;
      m.precision = t.precision;
      m.scale = -127;
      break;
    case 'BINARY_FLOAT': m.size = 4; break;
    case 'BINARY_DOUBLE': m.size = 8; break;
    case 'DATE': m.size = 7; break;
    case 'TIMESTAMP': case 'TIMESTAMP WITH LOCAL TIME ZONE': m.size = 11; m.fsprecision = t.fsp; break;
    case 'TIMESTAMP WITH TIME ZONE': m.size = 13; m.fsprecision = t.fsp; break;
    case 'INTERVAL YEAR TO MONTH': m.size = 5; m.precision = t.lp; break;
    case 'INTERVAL DAY TO SECOND': m.size = 11; m.precision = t.lp; m.fsprecision = t.fsp; break;
    case 'RAW': m.size = t.len; break;
    case 'LONG': case 'CLOB': m.csfrm = 1; break;
    case 'NCLOB': m.csfrm = 2; break;
    case 'ROWID': m.size = 10; break;
    default: break;
  }
  if (t.object) m.objectType = t.object;
  return m;
}

// Dictionary columns of ALL_TAB_COLUMNS for a column of type t.
function dictionaryInfo(t) {
  const r = { DATA_TYPE: t.base, DATA_LENGTH: 0, DATA_PRECISION: null, DATA_SCALE: null, CHAR_LENGTH: 0,
    CHAR_USED: null, CHAR_COL_DECL_LENGTH: null, CHARACTER_SET_NAME: null };
  switch (t.base) {
    case 'VARCHAR2': case 'CHAR': case 'NVARCHAR2': case 'NCHAR':
      r.DATA_LENGTH = byteLength(t);
      r.CHAR_LENGTH = t.len;
      r.CHAR_USED = t.charSem && !NATIONAL.has(t.base) ? 'C' : NATIONAL.has(t.base) ? 'C' : 'B';
      r.CHAR_COL_DECL_LENGTH = byteLength(t);
      r.CHARACTER_SET_NAME = NATIONAL.has(t.base) ? 'NCHAR_CS' : 'CHAR_CS';
      break;
    case 'NUMBER':
      r.DATA_LENGTH = 22;
      if (t.precision !== null) {
        r.DATA_PRECISION = t.precision === '*' ? null : t.precision;
        r.DATA_SCALE = t.scale;
      }
      break;
    case 'FLOAT':
      r.DATA_LENGTH = 22;
      r.DATA_PRECISION = t.precision;
      break;
    case 'BINARY_FLOAT': r.DATA_LENGTH = 4; break;
    case 'BINARY_DOUBLE': r.DATA_LENGTH = 8; break;
    case 'DATE': r.DATA_LENGTH = 7; break;
    case 'TIMESTAMP': case 'TIMESTAMP WITH LOCAL TIME ZONE':
      r.DATA_TYPE = typeText(t);
      r.DATA_LENGTH = 11;
      r.DATA_SCALE = t.fsp;
      break;
    case 'TIMESTAMP WITH TIME ZONE':
      r.DATA_TYPE = typeText(t);
      r.DATA_LENGTH = 13;
      r.DATA_SCALE = t.fsp;
      break;
    case 'INTERVAL YEAR TO MONTH':
      r.DATA_TYPE = typeText(t);
      r.DATA_LENGTH = 5;
      r.DATA_PRECISION = t.lp;
      r.DATA_SCALE = 0;
      break;
    case 'INTERVAL DAY TO SECOND':
      r.DATA_TYPE = typeText(t);
      r.DATA_LENGTH = 11;
      r.DATA_PRECISION = t.lp;
      r.DATA_SCALE = t.fsp;
      break;
    case 'RAW': r.DATA_LENGTH = t.len; break;
    case 'CLOB': r.DATA_LENGTH = 4000; r.CHARACTER_SET_NAME = 'CHAR_CS'; break;
    case 'NCLOB': r.DATA_LENGTH = 4000; r.CHARACTER_SET_NAME = 'NCHAR_CS'; break;
    case 'BLOB': r.DATA_LENGTH = 4000; break;
    case 'LONG': r.CHARACTER_SET_NAME = 'CHAR_CS'; break;
    case 'ROWID': r.DATA_LENGTH = 10; break;
    case 'BOOLEAN': r.DATA_LENGTH = 1; break;
    default: break;
  }
  if (t.object) Object.assign(r, { DATA_TYPE: typeText(t), DATA_LENGTH: 2000, CHARACTER_SET_NAME: null });
  return r;
}

module.exports = {
  makeType, T, classOf, parseTypeTokens, parseTypeText, typeText, describe, dictionaryInfo, byteLength,
  CHAR_TYPES, NATIONAL, NUMERIC, DATETIME, INTERVALS, LOBS, BINARY, TEXTUAL,
};
