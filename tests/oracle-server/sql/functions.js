'use strict';
// SQLite functions that carry Oracle's semantics where SQLite's own differ: implicit conversions, '' as NULL,
// decimal division and rounding, date arithmetic, format models, LIKE that respects case. The translator
// emits calls to these (ora_*). Each connection gets them with a context object holding the session's user,
// schema, NLS settings and the statement's SYSDATE.

const { OraError } = require('./errors');
const dec = require('./decimal');
const dt = require('./datetime');
const values = require('./values');
const { parseTypeText } = require('./types');

const DS_NS = 86400n * dt.NS_PER_SEC;

function isNull(v) {
  return v === null || v === undefined;
}

function textOrNull(s) {
  return s === '' || s === null || s === undefined ? null : s;
}

function toStr(v) {
  if (isNull(v)) return null;
  const s = typeof v === 'string' ? v : Buffer.isBuffer(v) ? v.toString('utf8') : values.numberText(v);
  return s === '' ? null : s;
}

function toInt(v) {
  if (isNull(v)) return null;
  const d = dec.roundScale(values.toDecimal(v), 0);
  return Number(dec.format(d));
}

function numOut(d) {
  return dec.toStorage(dec.roundOracle(d));
}

function toDouble(v) {
  if (typeof v === 'number') return v;
  if (typeof v === 'bigint') return Number(v);
  return Number(dec.format(values.toDecimal(v)));
}

// datetime from a stored or literal value of class cls ('D', 'T', 'Z' or 'C' for text)
function toDt(v, cls, ctx) {
  if (typeof v !== 'string') throw new OraError(932, 'DATE', values.typeName(v));
  return values.toDatetime(v, ctx, cls === 'Z' ? 'NLS_TIMESTAMP_TZ_FORMAT' : cls === 'T' ? 'NLS_TIMESTAMP_FORMAT' : 'NLS_DATE_FORMAT');
}

function outDt(d, cls) {
  if (cls === 'D') return dt.formatDate(d);
  if (cls === 'Z') return dt.formatTstz(d);
  return dt.formatTimestamp(d);
}

// ---- number format models ----------------------------------------------------------------------------

function numberToChar(v, fmt) {
  const d = values.toDecimal(v);
  let f = fmt.toUpperCase();
  let fm = false;
  if (f.startsWith('FM')) { fm = true; f = f.slice(2); }
  if (/^X+$/.test(f) || /^0*X+$/.test(f)) {
    const n = dec.roundScale(d, 0);
    if (n.neg) return '#'.repeat(f.length + 1);
    let hex = dec.toBigInt(n).toString(16).toUpperCase();
    if (hex.length > f.length) return '#'.repeat(f.length + 1);
    if (f.startsWith('0')) hex = hex.padStart(f.length, '0');
    return fm ? hex : hex.padStart(f.length + 1, ' ');
  }
  let signMode = 'lead';
  if (f.startsWith('S')) { signMode = 'S-lead'; f = f.slice(1); } else if (f.endsWith('S')) { signMode = 'S-trail'; f = f.slice(0, -1); } else if (f.endsWith('MI')) { signMode = 'MI'; f = f.slice(0, -2); } else if (f.endsWith('PR')) { signMode = 'PR'; f = f.slice(0, -2); }
  let currency = '';
  if (f.includes('$')) { currency = '$'; f = f.replace('$', ''); }
  if (f.includes('L')) { currency = '$'; f = f.replace('L', ''); }
  if (f.endsWith('EEEE')) {
    const mant = f.slice(0, -4);
    const fracDigits = mant.includes('.') ? mant.length - mant.indexOf('.') - 1 : 0;
    const x = toDouble(v);
    let s = x.toExponential(fracDigits).toUpperCase().replace(/E([+-])(\d)$/, 'E$10$2');
    if (x >= 0) s = (fm ? '' : ' ') + s;
    return s;
  }
  const point = f.search(/[.D]/);
  const intFmt = point >= 0 ? f.slice(0, point) : f;
  const fracFmt = point >= 0 ? f.slice(point + 1) : '';
  if (/[^90,G]/.test(intFmt) || /[^90]/.test(fracFmt)) throw new OraError(1481);
  const fracDigits = fracFmt.length;
  const r = dec.roundScale(d, fracDigits);
  const abs = dec.format(Object.assign({}, r, { neg: false }));
  let [ip, fp = ''] = abs.split('.');
  fp = fp.padEnd(fracDigits, '0');
  if (fm) {
    // fill mode drops trailing zeros that stand on 9s; 0s always print
    let end = fp.length;
    while (end > 0 && fracFmt[end - 1] === '9' && fp[end - 1] === '0') end--;
    fp = fp.slice(0, end);
  }
  const digitSlots = intFmt.replace(/[,G]/g, '').length;
  const zeroAt = intFmt.replace(/[,G]/g, '').indexOf('0');
  if (ip === '0') ip = '';
  if (ip.length > digitSlots) return '#'.repeat(fmt.length + 1);
  const minDigits = zeroAt >= 0 ? digitSlots - zeroAt : 0;
  let digits = ip.padStart(Math.max(ip.length, minDigits), '0');
  if (digits === '' && (fracFmt.length === 0 || (fm && fp === ''))) digits = '0';
  // lay the digits into the integer format from the right, with group separators
  let out = '';
  let k = digits.length - 1;
  for (let j = intFmt.length - 1; j >= 0; j--) {
    const c = intFmt[j];
    if (c === ',' || c === 'G') {
      if (k >= 0) out = ',' + out;
      else if (!fm) out = ' ' + out;
    } else if (k >= 0) out = digits[k--] + out;
    else if (!fm) out = ' ' + out;
  }
  let s = out;
  if (fracFmt.length && (fp.length || !fm)) s += '.' + fp;
  else if (fracFmt.length && fm) s += '.';
  s = currency ? s.replace(/^(\s*)/, `$1${currency}`) : s;
  const neg = r.neg && r.digits !== '';
  switch (signMode) {
    case 'S-lead': s = s.replace(/^(\s*)/, `$1${neg ? '-' : '+'}`); break;
    case 'S-trail': s += neg ? '-' : '+'; break;
    case 'MI': s += neg ? '-' : fm ? '' : ' '; break;
    case 'PR': s = neg ? s.replace(/^(\s*)/, '$1<') + '>' : fm ? s : ' ' + s + ' '; break;
    default: s = s.replace(/^(\s*)/, `$1${neg ? '-' : fm ? '' : ' '}`);
  }
  return fm ? s.trim() : s;
}

function charToNumber(s, fmt) {
  let t = s.trim();
  if (fmt) {
    const f = fmt.toUpperCase();
    if (/^0*X+$/.test(f.replace(/^FM/, ''))) {
      if (!/^[0-9A-Fa-f]+$/.test(t)) throw new OraError(1722);
      return dec.fromBigInt(BigInt('0x' + t));
    }
    t = t.replace(/[,$]/g, '');
    if (/MI$/.test(f) && t.endsWith('-')) t = '-' + t.slice(0, -1);
    if (/PR$/.test(f) && /^<.*>$/.test(t)) t = '-' + t.slice(1, -1);
    t = t.replace(/[+-]$/, (m) => '');
  }
  const d = dec.parse(t);
  if (!d) throw new OraError(1722);
  return d;
}

// ---- TRUNC / ROUND of dates ----------------------------------------------------------------------------

function truncDate(d, fmt, round) {
  const f = (fmt || 'DD').toUpperCase();
  const start = (y, mo, day) => ({ y, mo, d: day, h: 0, mi: 0, s: 0, ns: 0, tz: d.tz });
  let lo;
  let hiFn;
  switch (f) {
    case 'YYYY': case 'YEAR': case 'YYY': case 'YY': case 'Y': case 'SYYYY': case 'RRRR': case 'RR':
      lo = start(d.y, 1, 1); hiFn = () => start(d.y + 1, 1, 1); break;
    case 'Q': {
      const q = Math.floor((d.mo - 1) / 3) * 3 + 1;
      lo = start(d.y, q, 1); hiFn = () => dt.addMonths(start(d.y, q, 1), 3); break;
    }
    case 'MM': case 'MON': case 'MONTH': case 'RM':
      lo = start(d.y, d.mo, 1); hiFn = () => dt.addMonths(start(d.y, d.mo, 1), 1); break;
    case 'DD': case 'DDD': case 'J':
      lo = start(d.y, d.mo, d.d); hiFn = () => dt.addSeconds(lo, 86400); break;
    case 'HH': case 'HH12': case 'HH24':
      lo = Object.assign(start(d.y, d.mo, d.d), { h: d.h }); hiFn = () => dt.addSeconds(lo, 3600); break;
    case 'MI':
      lo = Object.assign(start(d.y, d.mo, d.d), { h: d.h, mi: d.mi }); hiFn = () => dt.addSeconds(lo, 60); break;
    case 'D': case 'DY': case 'DAY': case 'IW': case 'WW': case 'W': {
      const day = dt.daysFromCivil(d.y, d.mo, d.d);
      const wd = f === 'IW' ? ((day % 7) + 10) % 7 : ((day % 7) + 11) % 7;
      const c = dt.civilFromDays(day - wd);
      lo = start(c.y, c.m, c.d); hiFn = () => dt.addSeconds(lo, 7 * 86400); break;
    }
    default:
      throw new OraError(1898);
  }
  if (!round) return lo;
  const hi = hiFn();
  const mid = (dt.toSeconds(lo) + dt.toSeconds(hi)) / 2;
  return dt.toSeconds(d) + d.ns / 1e9 >= mid ? hi : lo;
}

// ---- LIKE ----------------------------------------------------------------------------------------------

const likeCache = new Map();
function likeRegex(pattern, esc) {
  const k = `${pattern}\u0000${esc}`;
  let re = likeCache.get(k);
  if (re) return re;
  let src = '^';
  for (let i = 0; i < pattern.length; i++) {
    const c = pattern[i];
    if (esc && c === esc) {
      const n = pattern[i + 1];
      if (n === undefined || (n !== '%' && n !== '_' && n !== esc)) throw new OraError(1424);
      src += n.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&');
      i++;
    } else if (c === '%') src += '[\\s\\S]*';
    else if (c === '_') src += '[\\s\\S]';
    else src += c.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&');
  }
  re = new RegExp(src + '$', 'u');
  if (likeCache.size > 1000) likeCache.clear();
  likeCache.set(k, re);
  return re;
}

function oraRegex(pattern, flags, global) {
  let f = global ? 'gu' : 'u';
  for (const c of flags || '') {
    if (c === 'i') f += 'i';
    else if (c === 'n') f += 's';
    else if (c === 'm') f += 'm';
  }
  try {
    return new RegExp(pattern, [...new Set(f)].join(''));
  } catch (e) {
    throw new OraError(12726);
  }
}

// x / y in decimal, carried to 44 digits and then kept to the 38-40 digits a NUMBER holds
function divide(x, y) {
  if (y.digits === '') throw new OraError(1476);
  if (x.digits === '') return 0n;
  const bx = BigInt(x.digits);
  const by = BigInt(y.digits);
  // enough digits in the quotient whatever the lengths of the operands
  const scale = 44 + Math.max(0, y.digits.length - x.digits.length);
  const q = (bx * 10n ** BigInt(scale)) / by;
  const r = dec.make(x.neg !== y.neg, q.toString(), x.exp - y.exp - scale);
  return numOut(dec.roundSignificant(r, 40));
}

// ---- registration ----------------------------------------------------------------------------------------

function register(db, ctx) {
  const fn = (name, impl, opts = {}) => db.function(name, Object.assign({ varargs: true, deterministic: true }, opts), impl);
  const volatile = { deterministic: false };

  const colCache = new Map();
  fn('ora_in', (v, desc) => {
    let col = colCache.get(desc);
    if (!col) {
      const [owner, table, column, type] = desc.split('\u0001');
      col = { owner, table, column, t: parseTypeText(type) };
      colCache.set(desc, col);
    }
    return values.toColumn(v, col, ctx);
  });
  fn('ora_cast', (v, type) => {
    if (isNull(v)) return null;
    const t = parseTypeText(type);
    try {
      return values.toColumn(v, { owner: '', table: '', column: '', t }, ctx);
    } catch (e) {
      if (e instanceof OraError && (e.code === 12899 || e.code === 1438)) throw new OraError(e.code === 1438 ? 1438 : 25137);
      throw e;
    }
  });
  fn('ora_error', (code) => { throw new OraError(Number(code)); }, volatile);
  fn('ora_sysdate', () => dt.formatDate(ctx.now), volatile);
  fn('ora_systimestamp', () => dt.formatTstz(Object.assign({}, ctx.now, { ns: ctx.nowNs, tz: { offset: 0 } })), volatile);
  // The session's clock: the current instant as wall-clock time in the session time zone.
  const sessionNow = () => dt.utcToZone(Object.assign({}, ctx.now, { ns: ctx.nowNs }), ctx.sessionTz);
  fn('ora_current_date', () => dt.formatDate(sessionNow()), volatile);
  fn('ora_current_timestamp', () => dt.formatTstz(Object.assign(sessionNow(), { tz: ctx.sessionTz || { offset: 0 } })), volatile);
  fn('ora_localtimestamp', () => dt.formatTimestamp(sessionNow()), volatile);
  fn('ora_sessiontimezone', () => dt.zoneText(ctx.sessionTz), volatile);
  fn('ora_sys_guid', () => require('crypto').randomBytes(16), volatile);

  // numbers
  fn('ora_num', (v) => (isNull(v) ? null : typeof v === 'bigint' || typeof v === 'number' ? v : numOut(values.toDecimal(v))));
  fn('ora_div', (a, b) => {
    if (isNull(a) || isNull(b)) return null;
    return divide(values.toDecimal(a), values.toDecimal(b));
  });
  // SUM and AVG of NUMBERs in exact decimal arithmetic, as Oracle adds
  const addInto = (acc, v) => {
    if (isNull(v)) return acc;
    const d = typeof v === 'bigint' ? { neg: v < 0n, digits: (v < 0n ? -v : v).toString(), exp: 0 } : values.toDecimal(v);
    const m = d.digits === '' ? 0n : BigInt((d.neg ? '-' : '') + d.digits);
    if (acc.count === 0) return { mant: m, exp: d.exp, count: 1 };
    if (d.exp < acc.exp) {
      acc.mant = acc.mant * 10n ** BigInt(acc.exp - d.exp) + m;
      acc.exp = d.exp;
    } else acc.mant += m * 10n ** BigInt(d.exp - acc.exp);
    acc.count++;
    return acc;
  };
  const accDecimal = (acc) => dec.make(acc.mant < 0n, (acc.mant < 0n ? -acc.mant : acc.mant).toString(), acc.exp);
  db.aggregate('ora_sum', {
    start: () => ({ mant: 0n, exp: 0, count: 0 }),
    step: addInto,
    result: (acc) => (acc.count === 0 ? null : numOut(accDecimal(acc))),
    deterministic: true,
  });
  db.aggregate('ora_avg', {
    start: () => ({ mant: 0n, exp: 0, count: 0 }),
    step: addInto,
    result: (acc) => (acc.count === 0 ? null : divide(accDecimal(acc), dec.fromBigInt(BigInt(acc.count)))),
    deterministic: true,
  });
  // + - * on NUMBERs: integers stay BigInt, everything else is decimal
  const arith = (op) => (a, b) => {
    if (isNull(a) || isNull(b)) return null;
    if (typeof a === 'bigint' && typeof b === 'bigint') {
      const r = op === '+' ? a + b : op === '-' ? a - b : a * b;
      return r >= -9223372036854775808n && r <= 9223372036854775807n ? r : numOut(dec.fromBigInt(r));
    }
    const x = values.toDecimal(a);
    const y = values.toDecimal(b);
    const mx = BigInt((x.neg ? '-' : '') + (x.digits || '0'));
    const my = BigInt((y.neg ? '-' : '') + (y.digits || '0'));
    let m;
    let e;
    if (op === '*') {
      m = mx * my;
      e = x.exp + y.exp;
    } else {
      e = Math.min(x.exp, y.exp);
      const ax = mx * 10n ** BigInt(x.exp - e);
      const ay = my * 10n ** BigInt(y.exp - e);
      m = op === '+' ? ax + ay : ax - ay;
    }
    return numOut(dec.make(m < 0n, (m < 0n ? -m : m).toString(), e));
  };
  fn('ora_add', arith('+'));
  fn('ora_sub', arith('-'));
  fn('ora_mul', arith('*'));
  fn('ora_neg', (a) => {
    if (isNull(a)) return null;
    if (typeof a === 'bigint' && a !== -9223372036854775808n) return -a;
    const d = values.toDecimal(a);
    return numOut(d.digits === '' ? d : Object.assign({}, d, { neg: !d.neg }));
  });
  // the UTC instant of a TIMESTAMP WITH TIME ZONE, as sortable text
  fn('ora_utc', (v) => {
    if (isNull(v)) return null;
    const d = toDt(v, 'Z', ctx);
    const off = d.tz ? (d.tz.region ? dt.regionOffset(d.tz.region, d) : d.tz.offset) : 0;
    return dt.formatTimestamp(dt.fromSeconds(dt.toSeconds(d) - off * 60, d.ns));
  });
  fn('ora_mod', (a, b) => {
    if (isNull(a) || isNull(b)) return null;
    const x = values.toDecimal(a);
    const y = values.toDecimal(b);
    if (y.digits === '') return numOut(x);
    const e = Math.min(x.exp, y.exp);
    const bx = dec.toBigInt(dec.make(x.neg, x.digits, x.exp - e));
    const by = dec.toBigInt(dec.make(y.neg, y.digits, y.exp - e));
    const r = bx % by; // sign of the dividend, as Oracle's MOD
    return numOut(dec.make(r < 0n, (r < 0n ? -r : r).toString(), e));
  });
  fn('ora_round', (v, n, cls) => {
    if (isNull(v)) return null;
    if (cls === 'D' || cls === 'T' || cls === 'Z') return dt.formatDate(truncDate(toDt(v, cls, ctx), isNull(n) ? 'DD' : String(n), true));
    if (typeof v === 'number' && cls === 'B') return isNull(n) ? Math.round(v) : Number(v.toFixed(Math.max(0, toInt(n))));
    return numOut(dec.roundScale(values.toDecimal(v), isNull(n) ? 0 : toInt(n)));
  });
  fn('ora_trunc', (v, n, cls) => {
    if (isNull(v)) return null;
    if (cls === 'D' || cls === 'T' || cls === 'Z') return dt.formatDate(truncDate(toDt(v, cls, ctx), isNull(n) ? 'DD' : String(n), false));
    const d = values.toDecimal(v);
    const s = isNull(n) ? 0 : toInt(n);
    if (d.exp >= -s) return numOut(d);
    const keep = d.digits.length + d.exp + s;
    if (keep <= 0) return 0n;
    return numOut(dec.make(d.neg, d.digits.slice(0, keep), -s));
  });
  fn('ora_abs', (v) => (isNull(v) ? null : numOut(Object.assign({}, values.toDecimal(v), { neg: false }))));
  fn('ora_sign', (v) => {
    if (isNull(v)) return null;
    const d = values.toDecimal(v);
    return d.digits === '' ? 0n : d.neg ? -1n : 1n;
  });
  fn('ora_ceil', (v) => {
    if (isNull(v)) return null;
    const d = values.toDecimal(v);
    if (d.exp >= 0) return numOut(d);
    const keep = d.digits.length + d.exp;
    const tr = keep <= 0 ? 0n : BigInt((d.neg ? '-' : '') + d.digits.slice(0, keep));
    return numOut(dec.fromBigInt(d.neg ? tr : tr + 1n));
  });
  fn('ora_floor', (v) => {
    if (isNull(v)) return null;
    const d = values.toDecimal(v);
    if (d.exp >= 0) return numOut(d);
    const keep = d.digits.length + d.exp;
    const tr = keep <= 0 ? 0n : BigInt((d.neg ? '-' : '') + d.digits.slice(0, keep));
    return numOut(dec.fromBigInt(d.neg ? tr - 1n : tr));
  });
  const dbl = (name, f) => fn(name, (...a) => {
    if (a.some(isNull)) return null;
    const r = f(...a.map(toDouble));
    if (!Number.isFinite(r)) throw new OraError(1428, 'argument');
    return numOut(dec.roundSignificant(dec.fromNumber(r), 15));
  });
  dbl('ora_power', (a, b) => a ** b);
  dbl('ora_sqrt', (a) => { if (a < 0) throw new OraError(1428, String(a)); return Math.sqrt(a); });
  dbl('ora_exp', (a) => Math.exp(a));
  dbl('ora_ln', (a) => { if (a <= 0) throw new OraError(1428, String(a)); return Math.log(a); });
  dbl('ora_log', (b, a) => Math.log(a) / Math.log(b));
  fn('ora_bitand', (a, b) => (isNull(a) || isNull(b) ? null : BigInt(toInt(a)) & BigInt(toInt(b))));
  fn('ora_to_number', (v, fmt) => {
    if (isNull(v)) return null;
    if (typeof v === 'bigint' || typeof v === 'number') return v;
    if (Buffer.isBuffer(v)) return numOut(values.toDecimal(v));
    return numOut(charToNumber(String(v), isNull(fmt) ? null : fmt));
  });
  fn('ora_to_binary', (v, kind) => {
    if (isNull(v)) return null;
    const x = typeof v === 'string' ? (/^\s*[+-]?inf/i.test(v) ? (v.includes('-') ? -Infinity : Infinity) : toDouble(charToNumber(v))) : toDouble(v);
    return kind === 'F' ? Math.fround(x) : x;
  });

  // text
  fn('ora_text', (v, cls) => {
    if (isNull(v)) return null;
    switch (cls) {
      case 'N': return values.numberText(v);
      case 'D': return dt.formatWith(toDt(v, 'D', ctx), ctx.nls.NLS_DATE_FORMAT);
      case 'T': return dt.formatWith(Object.assign(toDt(v, 'T', ctx), { fsp: 6 }), ctx.nls.NLS_TIMESTAMP_FORMAT);
      case 'Z': return dt.formatWith(Object.assign(toDt(v, 'Z', ctx), { fsp: 6 }), ctx.nls.NLS_TIMESTAMP_TZ_FORMAT);
      case 'R': case 'BLOB': case 'LONGRAW': return values.toBuffer(v).toString('hex').toUpperCase();
      default: return toStr(v);
    }
  });
  fn('ora_concat', (...a) => {
    let s = '';
    for (const v of a) if (!isNull(v)) s += typeof v === 'string' ? v : toStr(v) || '';
    return s === '' ? null : s;
  });
  fn('ora_to_char', (v, fmt, cls) => {
    if (isNull(v)) return null;
    if (cls === 'D' || cls === 'T' || cls === 'Z') {
      const d = toDt(v, cls, ctx);
      const f = isNull(fmt) ? ctx.nls[cls === 'D' ? 'NLS_DATE_FORMAT' : cls === 'T' ? 'NLS_TIMESTAMP_FORMAT' : 'NLS_TIMESTAMP_TZ_FORMAT'] : fmt;
      if (cls !== 'D') d.fsp = 6;
      return textOrNull(dt.formatWith(d, f));
    }
    if (cls === 'N' || (cls !== 'C' && typeof v !== 'string')) {
      if (isNull(fmt)) return values.numberText(v);
      return textOrNull(numberToChar(v, fmt));
    }
    if (cls === 'IYM' || cls === 'IDS') return String(v);
    if (!isNull(fmt) && typeof v === 'string') return textOrNull(numberToChar(v, fmt));
    return toStr(v);
  });
  fn('ora_to_dt', (v, fmt, cls) => {
    if (isNull(v)) return null;
    let d;
    if (isNull(fmt)) d = values.toDatetime(typeof v === 'string' ? v : toStr(v), ctx, cls === 'Z' ? 'NLS_TIMESTAMP_TZ_FORMAT' : cls === 'T' ? 'NLS_TIMESTAMP_FORMAT' : 'NLS_DATE_FORMAT');
    else d = dt.parseWith(typeof v === 'string' ? v : toStr(v), fmt, ctx.now);
    if (cls === 'Z' && !d.tz) d.tz = { offset: 0 };
    return outDt(d, cls);
  });
  // a datetime of one class as another ('D' drops the fraction, 'T' adds it)
  fn('ora_dt_as', (v, from, to) => (isNull(v) ? null : outDt(toDt(v, from, ctx), to)));
  fn('ora_date_add', (v, n, cls) => {
    if (isNull(v) || isNull(n)) return null;
    const d = toDt(v, cls, ctx);
    const secs = Math.round(toDouble(n) * 86400);
    const r = dt.addSeconds(Object.assign({}, d, { ns: 0 }), secs);
    return dt.formatDate(r);
  });
  fn('ora_date_diff', (a, b, ca, cb) => {
    if (isNull(a) || isNull(b)) return null;
    const x = toDt(a, ca, ctx);
    const y = toDt(b, cb, ctx);
    const secs = dt.toSeconds(x) - dt.toSeconds(y);
    return numOut(dec.roundSignificant(dec.fromNumber(secs / 86400), 38));
  });
  fn('ora_ts_diff', (a, b, ca, cb) => {
    if (isNull(a) || isNull(b)) return null;
    const x = toDt(a, ca, ctx);
    const y = toDt(b, cb, ctx);
    const ns = (BigInt(dt.toSeconds(x)) * dt.NS_PER_SEC + BigInt(x.ns)) - (BigInt(dt.toSeconds(y)) * dt.NS_PER_SEC + BigInt(y.ns));
    return dt.formatDS(ns);
  });
  fn('ora_add_interval', (v, iv, sign, cls, icls) => {
    if (isNull(v) || isNull(iv)) return null;
    const d = toDt(v, cls, ctx);
    const s = Number(sign);
    let r;
    if (icls === 'IYM') {
      const m = dt.parseYMValue(iv);
      r = dt.addMonths(d, s * m);
      if (r.d !== d.d && d.d <= dt.daysInMonth(r.y, r.mo)) throw new OraError(1839);
    } else {
      const ns = dt.parseDSValue(iv) * BigInt(s);
      const total = BigInt(dt.toSeconds(d)) * dt.NS_PER_SEC + BigInt(d.ns) + ns;
      const secs = total / dt.NS_PER_SEC - (total % dt.NS_PER_SEC < 0n ? 1n : 0n);
      const rest = total - secs * dt.NS_PER_SEC;
      r = dt.fromSeconds(Number(secs), Number(rest), d.tz);
      if (r.y < 1 || r.y > 9999) throw new OraError(1841);
    }
    return outDt(r, cls);
  });
  fn('ora_add_months', (v, n, cls) => {
    if (isNull(v) || isNull(n)) return null;
    return dt.formatDate(dt.addMonths(toDt(v, cls, ctx), toInt(n)));
  });
  fn('ora_last_day', (v, cls) => {
    if (isNull(v)) return null;
    const d = toDt(v, cls, ctx);
    return dt.formatDate(Object.assign({}, d, { d: dt.daysInMonth(d.y, d.mo) }));
  });
  fn('ora_months_between', (a, b, ca, cb) => {
    if (isNull(a) || isNull(b)) return null;
    const x = toDt(a, ca, ctx);
    const y = toDt(b, cb, ctx);
    const lastX = x.d === dt.daysInMonth(x.y, x.mo);
    const lastY = y.d === dt.daysInMonth(y.y, y.mo);
    let m = (x.y - y.y) * 12 + (x.mo - y.mo);
    if (!(x.d === y.d || (lastX && lastY))) {
      const secsX = x.d * 86400 + x.h * 3600 + x.mi * 60 + x.s;
      const secsY = y.d * 86400 + y.h * 3600 + y.mi * 60 + y.s;
      m += (secsX - secsY) / (31 * 86400);
    }
    return numOut(dec.roundSignificant(dec.fromNumber(m), 38));
  });
  fn('ora_extract', (field, v, cls) => {
    if (isNull(v)) return null;
    if (cls === 'IYM') {
      const m = dt.parseYMValue(v);
      if (field === 'YEAR') return BigInt(Math.trunc(m / 12));
      if (field === 'MONTH') return BigInt(m % 12);
      throw new OraError(1878);
    }
    if (cls === 'IDS') {
      const ns = dt.parseDSValue(v);
      const neg = ns < 0n;
      const a = neg ? -ns : ns;
      const sg = neg ? -1n : 1n;
      const secsAll = a / dt.NS_PER_SEC;
      switch (field) {
        case 'DAY': return sg * (a / DS_NS);
        case 'HOUR': return sg * ((secsAll / 3600n) % 24n);
        case 'MINUTE': return sg * ((secsAll / 60n) % 60n);
        case 'SECOND': return numOut(dec.make(neg, ((secsAll % 60n) * dt.NS_PER_SEC + a % dt.NS_PER_SEC).toString(), -9));
        default: throw new OraError(1878);
      }
    }
    const d = toDt(v, cls, ctx);
    switch (field) {
      case 'YEAR': return BigInt(d.y);
      case 'MONTH': return BigInt(d.mo);
      case 'DAY': return BigInt(d.d);
      case 'HOUR': if (cls === 'D') throw new OraError(1878); return BigInt(d.h);
      case 'MINUTE': if (cls === 'D') throw new OraError(1878); return BigInt(d.mi);
      case 'SECOND': if (cls === 'D') throw new OraError(1878); return numOut(dec.make(false, String(d.s * 1e9 + d.ns), -9));
      case 'TIMEZONE_HOUR': case 'TIMEZONE_MINUTE': {
        if (cls !== 'Z') throw new OraError(1878);
        const off = d.tz ? (d.tz.region ? dt.regionOffset(d.tz.region, d) : d.tz.offset) : 0;
        return BigInt(field === 'TIMEZONE_HOUR' ? Math.trunc(off / 60) : off % 60);
      }
      default: throw new OraError(1878);
    }
  });

  // strings
  // character by character, so that no character changes the length (Oracle keeps ß in UPPER)
  const caseMap = (s, up) => {
    const t = toStr(s);
    if (t === null) return null;
    let out = '';
    for (const c of t) {
      const m = up ? c.toUpperCase() : c.toLowerCase();
      out += m.length === c.length ? m : c;
    }
    return out;
  };
  fn('ora_upper', (s) => caseMap(s, true));
  fn('ora_lower', (s) => caseMap(s, false));
  fn('ora_initcap', (s) => {
    const t = toStr(s);
    if (t === null) return null;
    return t.toLowerCase().replace(/(^|[^\p{L}\p{N}])(\p{L})/gu, (m, a, b) => a + b.toUpperCase());
  });
  fn('ora_length', (s) => { const t = toStr(s); return t === null ? null : BigInt([...t].length); });
  fn('ora_lengthb', (s) => { const t = toStr(s); return t === null ? null : BigInt(Buffer.byteLength(t, 'utf8')); });
  fn('ora_substr', (s, pos, len) => {
    const t = toStr(s);
    if (t === null || isNull(pos)) return null;
    const chars = [...t];
    let p = toInt(pos);
    if (p === 0) p = 1;
    let start = p > 0 ? p - 1 : chars.length + p;
    if (start < 0 || start >= chars.length) return null;
    if (len === undefined) return textOrNull(chars.slice(start).join(''));
    if (isNull(len)) return null;
    const l = Math.floor(toDouble(len));
    if (l < 1) return null;
    start = Math.max(start, 0);
    return textOrNull(chars.slice(start, start + l).join(''));
  });
  fn('ora_instr', (s, sub, pos, occ) => {
    const t = toStr(s);
    const u = toStr(sub);
    if (t === null || u === null) return null;
    const chars = [...t];
    const needle = [...u];
    let p = pos === undefined ? 1 : toInt(pos);
    const n = occ === undefined ? 1 : toInt(occ);
    if (p === 0 || n < 1) return 0n;
    const matchAt = (i) => needle.every((c, k) => chars[i + k] === c);
    let found = 0;
    if (p > 0) {
      for (let i = p - 1; i + needle.length <= chars.length; i++) if (matchAt(i) && ++found === n) return BigInt(i + 1);
    } else {
      for (let i = chars.length + p; i >= 0; i--) if (i + needle.length <= chars.length && matchAt(i) && ++found === n) return BigInt(i + 1);
    }
    return 0n;
  });
  const padFn = (left) => (s, n, pad) => {
    const t = toStr(s);
    if (t === null || isNull(n)) return null;
    const p = pad === undefined ? ' ' : toStr(pad);
    if (p === null) return null;
    const width = Math.floor(toDouble(n));
    if (width < 1) return null;
    const chars = [...t];
    if (chars.length >= width) return chars.slice(0, width).join('');
    const fill = [];
    const pc = [...p];
    for (let i = 0; fill.length < width - chars.length; i++) fill.push(pc[i % pc.length]);
    return left ? fill.join('') + t : t + fill.join('');
  };
  fn('ora_lpad', padFn(true));
  fn('ora_rpad', padFn(false));
  const trimSet = (t, set, lead, trail) => {
    const chars = [...t];
    const inSet = new Set([...set]);
    let a = 0;
    let b = chars.length;
    if (lead) while (a < b && inSet.has(chars[a])) a++;
    if (trail) while (b > a && inSet.has(chars[b - 1])) b--;
    return textOrNull(chars.slice(a, b).join(''));
  };
  fn('ora_ltrim', (s, set) => { const t = toStr(s); if (t === null) return null; const st = set === undefined ? ' ' : toStr(set); return st === null ? null : trimSet(t, st, true, false); });
  fn('ora_rtrim', (s, set) => { const t = toStr(s); if (t === null) return null; const st = set === undefined ? ' ' : toStr(set); return st === null ? null : trimSet(t, st, false, true); });
  fn('ora_trim', (mode, set, s) => {
    const t = toStr(s);
    if (t === null) return null;
    const st = isNull(set) ? ' ' : toStr(set);
    if (st === null) return null;
    if ([...st].length !== 1) throw new OraError(30001);
    return trimSet(t, st, mode !== 'TRAILING', mode !== 'LEADING');
  });
  fn('ora_replace', (s, from, to) => {
    const t = toStr(s);
    if (t === null) return null;
    const f = toStr(from);
    if (f === null) return t;
    return textOrNull(t.split(f).join(isNull(to) ? '' : toStr(to) || ''));
  });
  fn('ora_translate', (s, from, to) => {
    const t = toStr(s);
    const f = toStr(from);
    const o = toStr(to);
    if (t === null || f === null || o === null) return null;
    const fc = [...f];
    const oc = [...o];
    return textOrNull([...t].map((c) => {
      const k = fc.indexOf(c);
      if (k < 0) return c;
      return k < oc.length ? oc[k] : '';
    }).join(''));
  });
  fn('ora_chr', (n) => (isNull(n) ? null : String.fromCodePoint(toInt(n))));
  fn('ora_ascii', (s) => { const t = toStr(s); return t === null ? null : BigInt(t.codePointAt(0)); });
  fn('ora_hextoraw', (s) => { if (isNull(s)) return null; const b = values.toBuffer(s); return b.length ? b : null; });
  fn('ora_rawtohex', (b) => (isNull(b) ? null : textOrNull(values.toBuffer(b).toString('hex').toUpperCase())));
  fn('ora_greatest', (cls, ...a) => pick(a, cls, 1, ctx));
  fn('ora_least', (cls, ...a) => pick(a, cls, -1, ctx));
  fn('ora_nvl2', (a, b, c) => (isNull(a) ? c : b));

  fn('like', (pattern, s, esc) => {
    if (isNull(pattern) || isNull(s)) return null;
    const p = toStr(pattern);
    const t = toStr(s);
    if (p === null || t === null) return null;
    let e = null;
    if (esc !== undefined) {
      e = toStr(esc);
      if (e === null) return null;
      if ([...e].length !== 1) throw new OraError(1425);
    }
    return likeRegex(p, e).test(t) ? 1n : 0n;
  });
  fn('ora_regexp_like', (s, p, flags) => {
    const t = toStr(s);
    const pat = toStr(p);
    if (t === null || pat === null) return null;
    return oraRegex(pat, isNull(flags) ? '' : toStr(flags)).test(t) ? 1n : 0n;
  });
  fn('ora_regexp_replace', (s, p, r, pos, occ, flags) => {
    const t = toStr(s);
    const pat = toStr(p);
    if (t === null) return null;
    if (pat === null) return t;
    const start = pos === undefined ? 1 : toInt(pos);
    const o = occ === undefined ? 0 : toInt(occ);
    const repl = (isNull(r) ? '' : toStr(r) || '').replace(/\\(\d)/g, '$$$1');
    const head = t.slice(0, start - 1);
    const tail = t.slice(start - 1);
    const re = oraRegex(pat, isNull(flags) ? '' : toStr(flags), true);
    let count = 0;
    const out = tail.replace(re, (...m) => {
      count++;
      if (o !== 0 && count !== o) return m[0];
      return m[0].replace(new RegExp(re.source, re.flags.replace('g', '')), repl);
    });
    return textOrNull(head + out);
  });
  fn('ora_regexp_substr', (s, p, pos, occ, flags, sub) => {
    const t = toStr(s);
    const pat = toStr(p);
    if (t === null || pat === null) return null;
    const start = pos === undefined ? 1 : toInt(pos);
    const o = occ === undefined ? 1 : toInt(occ);
    const re = oraRegex(pat, isNull(flags) ? '' : toStr(flags), true);
    const all = [...t.slice(start - 1).matchAll(re)];
    const m = all[o - 1];
    if (!m) return null;
    return textOrNull(m[sub === undefined ? 0 : toInt(sub)] || null);
  });
  fn('ora_regexp_instr', (s, p, pos, occ, ret, flags) => {
    const t = toStr(s);
    const pat = toStr(p);
    if (t === null || pat === null) return null;
    const start = pos === undefined ? 1 : toInt(pos);
    const o = occ === undefined ? 1 : toInt(occ);
    const re = oraRegex(pat, isNull(flags) ? '' : toStr(flags), true);
    const all = [...t.slice(start - 1).matchAll(re)];
    const m = all[o - 1];
    if (!m) return 0n;
    const at = start + m.index;
    return BigInt(ret !== undefined && toInt(ret) === 1 ? at + m[0].length : at);
  });
  fn('ora_regexp_count', (s, p, pos, flags) => {
    const t = toStr(s);
    const pat = toStr(p);
    if (t === null || pat === null) return null;
    const start = pos === undefined ? 1 : toInt(pos);
    return BigInt([...t.slice(start - 1).matchAll(oraRegex(pat, isNull(flags) ? '' : toStr(flags), true))].length);
  });

  fn('ora_sys_context', (ns, param) => {
    const n = toStr(ns);
    const p = toStr(param);
    if (n === null || p === null) return null;
    if (n.toUpperCase() !== 'USERENV') return null;
    const v = userenv(p.toUpperCase(), ctx);
    if (v === undefined) throw new OraError(2003);
    return v;
  }, volatile);
}

function userenv(p, ctx) {
  switch (p) {
    case 'CURRENT_SCHEMA': return ctx.schema;
    case 'CURRENT_SCHEMAID': return String(ctx.schemaId);
    case 'CURRENT_USER': case 'SESSION_USER': case 'AUTHENTICATED_IDENTITY': return ctx.user;
    case 'CURRENT_USERID': case 'SESSION_USERID': return String(ctx.userId);
    case 'DB_NAME': case 'DB_UNIQUE_NAME': return 'FREE';
    case 'CON_NAME': return 'FREEPDB1';
    case 'CON_ID': return '3';
    case 'SERVICE_NAME': return ctx.serviceName || 'FREEPDB1';
    case 'INSTANCE_NAME': return 'FREE';
    case 'INSTANCE': return '1';
    case 'SERVER_HOST': case 'HOST': return 'localhost';
    case 'OS_USER': return 'oracle';
    case 'TERMINAL': return 'unknown';
    case 'IP_ADDRESS': return '127.0.0.1';
    case 'LANGUAGE': return 'AMERICAN_AMERICA.AL32UTF8';
    case 'LANG': return 'US';
    case 'NLS_TERRITORY': return 'AMERICA';
    case 'NLS_CALENDAR': return 'GREGORIAN';
    case 'NLS_CURRENCY': return '$';
    case 'NLS_SORT': return 'BINARY';
    case 'NLS_DATE_FORMAT': return ctx.nls.NLS_DATE_FORMAT;
    case 'NLS_DATE_LANGUAGE': return 'AMERICAN';
    case 'SID': return String(ctx.sid || 1);
    case 'SESSIONID': return String(ctx.sid || 1);
    case 'ISDBA': return 'FALSE';
    case 'DB_DOMAIN': case 'MODULE': case 'ACTION': case 'CLIENT_INFO': case 'CLIENT_IDENTIFIER': return null;
    case 'AUTHENTICATION_METHOD': return 'PASSWORD';
    case 'DATABASE_ROLE': return 'PRIMARY';
    default: return undefined;
  }
}

function pick(args, cls, dir, ctx) {
  if (args.some(isNull)) return null;
  let best = args[0];
  for (const v of args.slice(1)) {
    let c;
    if (cls === 'N') c = dec.compare(values.toDecimal(v), values.toDecimal(best));
    else {
      const a = cls === 'D' || cls === 'T' ? v : toStr(v);
      const b = cls === 'D' || cls === 'T' ? best : toStr(best);
      c = a < b ? -1 : a > b ? 1 : 0;
    }
    if (c * dir > 0) best = v;
  }
  return cls === 'N' ? numOut(values.toDecimal(best)) : best;
}

module.exports = { register, numberToChar, charToNumber, truncDate, likeRegex };
