'use strict';
// Dates, timestamps, time zones and intervals: the text forms kept in SQLite, Oracle's datetime format
// models (TO_CHAR / TO_DATE), interval literals and date arithmetic. Calendar arithmetic is proleptic
// Gregorian on day numbers, so years 1 to 9999 all work.

const { OraError } = require('./errors');

const MONTHS = ['JANUARY', 'FEBRUARY', 'MARCH', 'APRIL', 'MAY', 'JUNE', 'JULY', 'AUGUST', 'SEPTEMBER', 'OCTOBER',
  'NOVEMBER', 'DECEMBER'];
const DAYS = ['SUNDAY', 'MONDAY', 'TUESDAY', 'WEDNESDAY', 'THURSDAY', 'FRIDAY', 'SATURDAY'];

const NLS_DEFAULTS = {
  NLS_DATE_FORMAT: 'DD-MON-RR',
  NLS_TIMESTAMP_FORMAT: 'DD-MON-RR HH.MI.SSXFF AM',
  NLS_TIMESTAMP_TZ_FORMAT: 'DD-MON-RR HH.MI.SSXFF AM TZR',
};

const pad = (n, w) => String(n).padStart(w, '0');

// days since 1970-01-01 of a proleptic Gregorian date (Hinnant's algorithm)
function daysFromCivil(y, m, d) {
  y -= m <= 2 ? 1 : 0;
  const era = Math.floor(y / 400);
  const yoe = y - era * 400;
  const doy = Math.floor((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5) + d - 1;
  const doe = yoe * 365 + Math.floor(yoe / 4) - Math.floor(yoe / 100) + doy;
  return era * 146097 + doe - 719468;
}

function civilFromDays(z) {
  z += 719468;
  const era = Math.floor(z / 146097);
  const doe = z - era * 146097;
  const yoe = Math.floor((doe - Math.floor(doe / 1460) + Math.floor(doe / 36524) - Math.floor(doe / 146096)) / 365);
  const doy = doe - (365 * yoe + Math.floor(yoe / 4) - Math.floor(yoe / 100));
  const mp = Math.floor((5 * doy + 2) / 153);
  const d = doy - Math.floor((153 * mp + 2) / 5) + 1;
  const m = mp + (mp < 10 ? 3 : -9);
  return { y: era * 400 + yoe + (m <= 2 ? 1 : 0), m, d };
}

function isLeap(y) {
  return (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0;
}

function daysInMonth(y, m) {
  return [31, isLeap(y) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][m - 1];
}

// A datetime value: { y, mo, d, h, mi, s, ns, tz } with tz null, { offset } (minutes) or { region }.
function validate(dt) {
  if (!(dt.y >= 1 && dt.y <= 9999)) throw new OraError(1841);
  if (!(dt.mo >= 1 && dt.mo <= 12)) throw new OraError(1843);
  if (!(dt.d >= 1 && dt.d <= 31)) throw new OraError(1847);
  if (dt.d > daysInMonth(dt.y, dt.mo)) throw new OraError(1839);
  if (!(dt.h >= 0 && dt.h <= 23)) throw new OraError(1850);
  if (!(dt.mi >= 0 && dt.mi <= 59)) throw new OraError(1851);
  if (!(dt.s >= 0 && dt.s <= 59)) throw new OraError(1852);
  return dt;
}

const VALUE_RE = /^\s*(\d{1,4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{0,9}))?)?)?\s*(Z|[+-]\d{1,2}:\d{2}|[A-Za-z][A-Za-z0-9_/+-]*)?\s*$/;

// Parses the value form "YYYY-MM-DD[ HH:MI[:SS[.f]]][ zone]"; null when the text has another form.
function parseValue(text) {
  const m = VALUE_RE.exec(text);
  if (!m) return null;
  const frac = m[7] || '';
  const dt = {
    y: +m[1], mo: +m[2], d: +m[3], h: +(m[4] || 0), mi: +(m[5] || 0), s: +(m[6] || 0),
    ns: frac ? parseInt(frac.padEnd(9, '0'), 10) : 0, tz: m[8] ? parseZone(m[8]) : null,
  };
  return validate(dt);
}

function parseZone(text) {
  const t = text.trim();
  if (t === 'Z') return { offset: 0 };
  // Oracle takes one-digit minutes too: node-oracledb sends "-00:0" for UTC.
  const m = /^([+-])(\d{1,2}):(\d{1,2})$/.exec(t);
  if (m) {
    const h = +m[2];
    const mi = +m[3];
    if (h > 14 || mi > 59) throw new OraError(1874);
    return { offset: (m[1] === '-' ? -1 : 1) * (h * 60 + mi) };
  }
  if (/^(UTC|GMT)$/i.test(t)) return { region: t.toUpperCase() };
  checkRegion(t);
  return { region: t };
}

const regionCache = new Map();
function checkRegion(name) {
  if (regionCache.has(name)) {
    if (!regionCache.get(name)) throw new OraError(1882);
    return;
  }
  let ok = true;
  try {
    new Intl.DateTimeFormat('en-US', { timeZone: name });
  } catch (e) {
    ok = false;
  }
  regionCache.set(name, ok);
  if (!ok) throw new OraError(1882);
}

// Offset in minutes of a region at the UTC instant given by a datetime (for UTC normalisation).
function regionOffset(region, dt) {
  if (/^(UTC|GMT)$/i.test(region)) return 0;
  const y = Math.min(Math.max(dt.y, 1), 9999);
  const ms = Date.UTC(2000, dt.mo - 1, dt.d, dt.h, dt.mi, dt.s) + (daysFromCivil(y, 1, 1) - daysFromCivil(2000, 1, 1)) * 86400000;
  const f = new Intl.DateTimeFormat('en-US', { timeZone: region, hourCycle: 'h23', year: 'numeric', month: 'numeric',
    day: 'numeric', hour: 'numeric', minute: 'numeric', second: 'numeric', era: 'short' });
  const parts = {};
  for (const p of f.formatToParts(new Date(ms))) parts[p.type] = p.value;
  let py = +parts.year;
  if (parts.era && /^B/.test(parts.era)) py = 1 - py;
  const local = daysFromCivil(py, +parts.month, +parts.day) * 1440 + (+parts.hour) * 60 + (+parts.minute);
  const utc = Math.floor(ms / 60000);
  return local - utc;
}

// Offset in minutes of a zone ({ offset } or { region }) at the UTC instant given by a datetime.
function zoneOffset(tz, dt) {
  if (!tz) return 0;
  return tz.region ? regionOffset(tz.region, dt) : tz.offset;
}

// A UTC datetime as wall-clock time in a zone, and back.
function utcToZone(dt, tz) {
  return addSeconds(dt, zoneOffset(tz, dt) * 60);
}
function zoneToUtc(dt, tz) {
  let off = zoneOffset(tz, dt);
  off = zoneOffset(tz, addSeconds(dt, -off * 60));
  return addSeconds(dt, -off * 60);
}

function zoneText(tz) {
  if (!tz) return '+00:00';
  if (tz.region) return tz.region;
  const a = Math.abs(tz.offset);
  return `${tz.offset < 0 ? '-' : '+'}${pad(Math.floor(a / 60), 2)}:${pad(a % 60, 2)}`;
}

function formatDate(dt) {
  return `${pad(dt.y, 4)}-${pad(dt.mo, 2)}-${pad(dt.d, 2)} ${pad(dt.h, 2)}:${pad(dt.mi, 2)}:${pad(dt.s, 2)}`;
}

function formatTimestamp(dt) {
  return `${formatDate(dt)}.${pad(dt.ns, 9)}`;
}

function formatTstz(dt) {
  return `${formatTimestamp(dt)} ${zoneText(dt.tz)}`;
}

function toSeconds(dt) {
  return daysFromCivil(dt.y, dt.mo, dt.d) * 86400 + dt.h * 3600 + dt.mi * 60 + dt.s;
}

function fromSeconds(secs, ns = 0, tz = null) {
  const days = Math.floor(secs / 86400);
  let rest = secs - days * 86400;
  const c = civilFromDays(days);
  const h = Math.floor(rest / 3600);
  rest -= h * 3600;
  const mi = Math.floor(rest / 60);
  return { y: c.y, mo: c.m, d: c.d, h, mi, s: rest - mi * 60, ns, tz };
}

// Rounds the fraction to fsp digits, carrying into the seconds.
function roundFraction(dt, fsp) {
  const unit = 10 ** (9 - fsp);
  let ns = Math.round(dt.ns / unit) * unit;
  if (ns < 1e9) return Object.assign({}, dt, { ns });
  ns = 0;
  const r = fromSeconds(toSeconds(dt) + 1, ns, dt.tz);
  if (r.y > 9999) throw new OraError(1841);
  return r;
}

function addSeconds(dt, secs) {
  const r = fromSeconds(toSeconds(dt) + secs, dt.ns, dt.tz);
  if (r.y < 1 || r.y > 9999) throw new OraError(1841);
  return r;
}

function addMonths(dt, n) {
  const total = dt.y * 12 + (dt.mo - 1) + n;
  const y = Math.floor(total / 12);
  const mo = total - y * 12 + 1;
  const lastOfSource = dt.d === daysInMonth(dt.y, dt.mo);
  const d = lastOfSource ? daysInMonth(y, mo) : Math.min(dt.d, daysInMonth(y, mo));
  if (y < 1 || y > 9999) throw new OraError(1841);
  return Object.assign({}, dt, { y, mo, d });
}

// ---- format models ----------------------------------------------------------------------------------

const ELEMENTS = ['SYYYY', 'YYYY', 'RRRR', 'SSSSS', 'MONTH', 'HH24', 'HH12', 'A.M.', 'P.M.', 'YYY', 'MON', 'DDD',
  'DAY', 'TZH', 'TZM', 'TZR', 'TZD', 'FF1', 'FF2', 'FF3', 'FF4', 'FF5', 'FF6', 'FF7', 'FF8', 'FF9', 'YY', 'RR', 'MM',
  'DD', 'DY', 'HH', 'MI', 'SS', 'FF', 'AM', 'PM', 'FM', 'FX', 'CC', 'IW', 'WW', 'Y', 'D', 'Q', 'W', 'X', 'J'];

const formatCache = new Map();

function compileFormat(fmt) {
  if (formatCache.has(fmt)) return formatCache.get(fmt);
  const items = [];
  let i = 0;
  const up = fmt.toUpperCase();
  while (i < fmt.length) {
    const ch = fmt[i];
    if (ch === '"') {
      const close = fmt.indexOf('"', i + 1);
      if (close < 0) throw new OraError(1821);
      items.push({ lit: fmt.slice(i + 1, close) });
      i = close + 1;
      continue;
    }
    if (/[-/,.;: ]/.test(ch) && !(up.startsWith('A.M.', i) || up.startsWith('P.M.', i))) {
      items.push({ lit: ch, punct: true });
      i++;
      continue;
    }
    const el = ELEMENTS.find((e) => up.startsWith(e, i));
    if (!el) throw new OraError(1821);
    items.push({ el, raw: fmt.slice(i, i + el.length) });
    i += el.length;
  }
  formatCache.set(fmt, items);
  return items;
}

function caseLike(raw, word) {
  if (raw === raw.toUpperCase()) return word.toUpperCase();
  if (raw[0] === raw[0].toUpperCase()) return word[0].toUpperCase() + word.slice(1).toLowerCase();
  return word.toLowerCase();
}

// TO_CHAR of a datetime value with a format model.
function formatWith(dt, fmt) {
  const items = compileFormat(fmt);
  let fm = false;
  let out = '';
  const num = (v, w) => (fm ? String(v) : pad(v, w));
  for (const it of items) {
    if (it.lit !== undefined) { out += it.lit; continue; }
    const h12 = dt.h % 12 === 0 ? 12 : dt.h % 12;
    switch (it.el) {
      case 'FM': fm = !fm; break;
      case 'FX': break;
      case 'SYYYY': out += (dt.y < 0 ? '-' : fm ? '' : ' ') + num(Math.abs(dt.y), 4); break;
      case 'YYYY': case 'RRRR': out += num(dt.y, 4); break;
      case 'YYY': out += pad(dt.y % 1000, 3); break;
      case 'YY': case 'RR': out += pad(dt.y % 100, 2); break;
      case 'Y': out += String(dt.y % 10); break;
      case 'CC': out += num(Math.floor((dt.y + 99) / 100), 2); break;
      case 'Q': out += String(Math.floor((dt.mo - 1) / 3) + 1); break;
      case 'MM': out += num(dt.mo, 2); break;
      case 'MON': out += caseLike(it.raw, MONTHS[dt.mo - 1].slice(0, 3)); break;
      case 'MONTH': {
        const w = caseLike(it.raw, MONTHS[dt.mo - 1]);
        out += fm ? w : w.padEnd(9, ' ');
        break;
      }
      case 'DD': out += num(dt.d, 2); break;
      case 'DDD': out += num(daysFromCivil(dt.y, dt.mo, dt.d) - daysFromCivil(dt.y, 1, 1) + 1, 3); break;
      case 'D': out += String(((daysFromCivil(dt.y, dt.mo, dt.d) % 7) + 11) % 7 + 1); break;
      case 'DY': out += caseLike(it.raw, DAYS[((daysFromCivil(dt.y, dt.mo, dt.d) % 7) + 11) % 7].slice(0, 3)); break;
      case 'DAY': {
        const w = caseLike(it.raw, DAYS[((daysFromCivil(dt.y, dt.mo, dt.d) % 7) + 11) % 7]);
        out += fm ? w : w.padEnd(9, ' ');
        break;
      }
      case 'WW': out += num(Math.floor((daysFromCivil(dt.y, dt.mo, dt.d) - daysFromCivil(dt.y, 1, 1)) / 7) + 1, 2); break;
      case 'W': out += String(Math.floor((dt.d - 1) / 7) + 1); break;
      case 'IW': out += num(isoWeek(dt), 2); break;
      case 'J': out += String(daysFromCivil(dt.y, dt.mo, dt.d) + 2440588); break;
      case 'HH': case 'HH12': out += num(h12, 2); break;
      case 'HH24': out += num(dt.h, 2); break;
      case 'MI': out += num(dt.mi, 2); break;
      case 'SS': out += num(dt.s, 2); break;
      case 'SSSSS': out += num(dt.h * 3600 + dt.mi * 60 + dt.s, 5); break;
      case 'FF': out += pad(dt.ns, 9).slice(0, dt.fsp === undefined ? 9 : Math.max(dt.fsp, 1)); break;
      case 'AM': case 'PM': out += caseLike(it.raw, dt.h < 12 ? 'AM' : 'PM'); break;
      case 'A.M.': case 'P.M.': out += caseLike(it.raw, dt.h < 12 ? 'A.M.' : 'P.M.'); break;
      case 'X': out += '.'; break;
      case 'TZH': {
        const off = dt.tz && dt.tz.offset !== undefined ? dt.tz.offset : 0;
        out += (off < 0 ? '-' : '+') + pad(Math.floor(Math.abs(off) / 60), 2);
        break;
      }
      case 'TZM': {
        const off = dt.tz && dt.tz.offset !== undefined ? dt.tz.offset : 0;
        out += pad(Math.abs(off) % 60, 2);
        break;
      }
      case 'TZR': out += zoneText(dt.tz); break;
      case 'TZD': break; // daylight-saving abbreviations are not kept
      default:
        if (it.el.startsWith('FF')) out += pad(dt.ns, 9).slice(0, +it.el[2]);
    }
  }
  return out;
}

function isoWeek(dt) {
  const day = daysFromCivil(dt.y, dt.mo, dt.d);
  const wd = ((day % 7) + 10) % 7; // Monday = 0
  const thursday = day - wd + 3;
  const ty = civilFromDays(thursday).y;
  return Math.floor((thursday - daysFromCivil(ty, 1, 1)) / 7) + 1;
}

// TO_DATE / TO_TIMESTAMP: parses text with a format model. now gives the defaults for a missing year and month.
function parseWith(text, fmt, now) {
  const items = compileFormat(fmt);
  let i = 0;
  const s = text;
  const dt = { y: now.y, mo: now.mo, d: 1, h: 0, mi: 0, s: 0, ns: 0, tz: null };
  let pm = null;
  let h12 = null;
  let tzh = null;
  let tzm = 0;
  const skipSpaces = () => { while (i < s.length && s[i] === ' ') i++; };
  const readInt = (maxDigits, signed) => {
    skipSpaces();
    let j = i;
    if (signed && (s[j] === '-' || s[j] === '+')) j++;
    const st = j;
    while (j < s.length && j - st < maxDigits && /[0-9]/.test(s[j])) j++;
    if (j === st) throw new OraError(s.length <= i ? 1840 : 1858);
    const v = parseInt(s.slice(i, j), 10);
    i = j;
    return v;
  };
  const readWord = (words, len) => {
    skipSpaces();
    const rest = s.slice(i).toUpperCase();
    for (let k = 0; k < words.length; k++) {
      const w = len ? words[k].slice(0, len) : words[k];
      if (rest.startsWith(w)) { i += w.length; return k; }
    }
    for (let k = 0; k < words.length; k++) {
      if (rest.startsWith(words[k].slice(0, 3))) { i += 3; return k; }
    }
    throw new OraError(1843);
  };
  for (let k = 0; k < items.length; k++) {
    const it = items[k];
    if (i >= s.length) {
      // trailing elements may be left out
      break;
    }
    if (it.lit !== undefined) {
      if (it.punct) {
        if (/[^A-Za-z0-9]/.test(s[i])) i++;
      } else if (s.startsWith(it.lit, i)) i += it.lit.length;
      else throw new OraError(1861);
      continue;
    }
    switch (it.el) {
      case 'FM': case 'FX': break;
      case 'SYYYY': case 'YYYY': case 'RRRR': {
        const st = i;
        const v = readInt(4, it.el === 'SYYYY');
        if (it.el === 'RRRR' && i - st <= 2) dt.y = v < 50 ? 2000 + v : 1900 + v;
        else dt.y = v;
        break;
      }
      case 'YYY': dt.y = Math.floor(now.y / 1000) * 1000 + readInt(3); break;
      case 'YY': dt.y = Math.floor(now.y / 100) * 100 + readInt(2); break;
      case 'Y': dt.y = Math.floor(now.y / 10) * 10 + readInt(1); break;
      case 'RR': {
        const st = i;
        const v = readInt(4);
        if (i - st > 2) dt.y = v;
        else dt.y = v < 50 ? 2000 + v : 1900 + v;
        break;
      }
      case 'MM': dt.mo = readInt(2); break;
      case 'MON': dt.mo = readWord(MONTHS, 3) + 1; break;
      case 'MONTH': dt.mo = readWord(MONTHS, 0) + 1; break;
      case 'DD': dt.d = readInt(2); break;
      case 'DDD': {
        const v = readInt(3);
        const c = civilFromDays(daysFromCivil(dt.y, 1, 1) + v - 1);
        dt.mo = c.m;
        dt.d = c.d;
        break;
      }
      case 'DY': readWord(DAYS, 3); break;
      case 'DAY': readWord(DAYS, 0); break;
      case 'D': readInt(1); break;
      case 'J': {
        const c = civilFromDays(readInt(7) - 2440588);
        dt.y = c.y; dt.mo = c.m; dt.d = c.d;
        break;
      }
      case 'HH': case 'HH12': {
        h12 = readInt(2);
        if (h12 < 1 || h12 > 12) throw new OraError(1849);
        break;
      }
      case 'HH24': dt.h = readInt(2); break;
      case 'MI': dt.mi = readInt(2); break;
      case 'SS': dt.s = readInt(2); break;
      case 'SSSSS': {
        const v = readInt(5);
        dt.h = Math.floor(v / 3600); dt.mi = Math.floor(v / 60) % 60; dt.s = v % 60;
        break;
      }
      case 'AM': case 'PM': case 'A.M.': case 'P.M.': {
        skipSpaces();
        const rest = s.slice(i).toUpperCase();
        const m = /^(A\.M\.|P\.M\.|AM|PM)/.exec(rest);
        if (!m) throw new OraError(1855);
        pm = m[1][0] === 'P';
        i += m[1].length;
        break;
      }
      case 'X': if (s[i] === '.') i++; break;
      case 'TZH': tzh = readInt(2, true); break;
      case 'TZM': tzm = readInt(2); break;
      case 'TZR': {
        skipSpaces();
        const m = /^(Z|[+-]\d{1,2}:\d{2}|[A-Za-z][A-Za-z0-9_/+-]*)/.exec(s.slice(i));
        if (!m) throw new OraError(1882);
        dt.tz = parseZone(m[1]);
        i += m[1].length;
        break;
      }
      case 'TZD': {
        skipSpaces();
        const m = /^[A-Za-z]*/.exec(s.slice(i));
        i += m[0].length;
        break;
      }
      default:
        if (it.el.startsWith('FF')) {
          const st = i;
          while (i < s.length && /[0-9]/.test(s[i]) && i - st < 9) i++;
          const digits = s.slice(st, i);
          dt.ns = digits ? parseInt(digits.padEnd(9, '0'), 10) : 0;
        } else throw new OraError(1821);
    }
  }
  while (i < s.length && s[i] === ' ') i++;
  if (i < s.length) throw new OraError(1830);
  if (h12 !== null) dt.h = (h12 % 12) + (pm ? 12 : 0);
  else if (pm !== null && pm && dt.h < 12) dt.h += 12;
  if (tzh !== null) dt.tz = { offset: tzh < 0 ? tzh * 60 - tzm : tzh * 60 + tzm };
  return validate(dt);
}

// ---- intervals ----------------------------------------------------------------------------------------

const NS_PER_SEC = 1000000000n;

function formatYM(totalMonths) {
  const neg = totalMonths < 0;
  const a = Math.abs(totalMonths);
  return `${neg ? '-' : '+'}${pad(Math.floor(a / 12), 2)}-${pad(a % 12, 2)}`;
}

function parseYMValue(text) {
  const m = /^\s*([+-])?(\d+)-(\d+)\s*$/.exec(text);
  if (!m) return null;
  const months = +m[3];
  if (months > 11) throw new OraError(1843);
  const total = +m[2] * 12 + months;
  return m[1] === '-' ? -total : total;
}

function formatDS(totalNs) {
  const neg = totalNs < 0n;
  let a = neg ? -totalNs : totalNs;
  const ns = a % NS_PER_SEC;
  a /= NS_PER_SEC;
  const s = a % 60n;
  a /= 60n;
  const mi = a % 60n;
  a /= 60n;
  const h = a % 24n;
  const d = a / 24n;
  return `${neg ? '-' : '+'}${d} ${pad(h, 2)}:${pad(mi, 2)}:${pad(s, 2)}.${pad(ns, 9)}`;
}

function parseDSValue(text) {
  const m = /^\s*([+-])?(\d+)\s+(\d{1,2}):(\d{1,2}):(\d{1,2})(?:\.(\d{0,9}))?\s*$/.exec(text);
  if (!m) return null;
  if (+m[3] > 23) throw new OraError(1850);
  if (+m[4] > 59) throw new OraError(1851);
  if (+m[5] > 59) throw new OraError(1852);
  const total = ((BigInt(m[2]) * 24n + BigInt(m[3])) * 60n + BigInt(m[4])) * 60n + BigInt(m[5]);
  const ns = total * NS_PER_SEC + BigInt((m[6] || '').padEnd(9, '0') || '0');
  return m[1] === '-' ? -ns : ns;
}

// INTERVAL 'text' leading[(lp)] [TO trailing[(fsp)]] -> { kind: 'YM'|'DS', value }.
function parseIntervalLiteral(text, leading, trailing, lp, fsp) {
  const t = text.trim();
  let neg = false;
  let body = t;
  if (body[0] === '-' || body[0] === '+') { neg = body[0] === '-'; body = body.slice(1); }
  const checkLead = (v) => { if (String(v).length > lp) throw new OraError(1873); };
  const ym = leading === 'YEAR' || leading === 'MONTH';
  if (ym) {
    let total;
    if (leading === 'YEAR' && trailing === 'MONTH') {
      const m = /^(\d+)-(\d+)$/.exec(body);
      if (!m) throw new OraError(1867);
      if (+m[2] > 11) throw new OraError(1843);
      checkLead(+m[1]);
      total = +m[1] * 12 + +m[2];
    } else if (!trailing || trailing === leading) {
      if (!/^\d+$/.test(body)) throw new OraError(1867);
      checkLead(+body);
      total = leading === 'YEAR' ? +body * 12 : +body;
    } else throw new OraError(1867);
    return { kind: 'YM', value: neg ? -total : total };
  }
  const order = ['DAY', 'HOUR', 'MINUTE', 'SECOND'];
  const a = order.indexOf(leading);
  const b = trailing ? order.indexOf(trailing) : a;
  if (a < 0 || b < a) throw new OraError(1867);
  // split the text into the fields from leading to trailing
  const fields = order.slice(a, b + 1);
  const re = { DAY: '(\\d+)', HOUR: '(\\d+)', MINUTE: '(\\d+)', SECOND: '(\\d+)(?:\\.(\\d{0,9}))?' };
  let pattern = '';
  fields.forEach((f, idx) => {
    if (idx > 0) pattern += f === 'HOUR' ? '\\s+' : ':';
    pattern += re[f];
  });
  const m = new RegExp(`^${pattern}$`).exec(body);
  if (!m) throw new OraError(1867);
  const vals = {};
  let g = 1;
  for (const f of fields) {
    vals[f] = BigInt(m[g++]);
    if (f === 'SECOND') vals.FRAC = m[g++] || '';
  }
  checkLead(vals[leading]);
  if (fields.indexOf('HOUR') > 0 && vals.HOUR > 23n) throw new OraError(1850);
  if (fields.indexOf('MINUTE') > 0 && vals.MINUTE > 59n) throw new OraError(1851);
  if (fields.indexOf('SECOND') > 0 && vals.SECOND > 59n) throw new OraError(1852);
  const secs = (vals.DAY || 0n) * 86400n + (vals.HOUR || 0n) * 3600n + (vals.MINUTE || 0n) * 60n + (vals.SECOND || 0n);
  let ns = secs * NS_PER_SEC;
  if (vals.FRAC) {
    // round to the fractional precision
    const unit = 10n ** BigInt(9 - fsp);
    const f = BigInt(vals.FRAC.padEnd(9, '0'));
    ns += ((f + unit / 2n) / unit) * unit;
  }
  return { kind: 'DS', value: neg ? -ns : ns };
}

module.exports = {
  MONTHS, DAYS, NLS_DEFAULTS, daysFromCivil, civilFromDays, daysInMonth, validate, parseValue, parseZone,
  regionOffset, zoneOffset, utcToZone, zoneToUtc, zoneText, formatDate, formatTimestamp, formatTstz, toSeconds, fromSeconds, roundFraction,
  addSeconds, addMonths, compileFormat, formatWith, parseWith, formatYM, parseYMValue, formatDS, parseDSValue,
  parseIntervalLiteral, NS_PER_SEC,
};
