'use strict';
// Conversions between the backend's value forms (strings, numbers, Buffers)
// and the byte layouts Oracle uses on the wire for each data type.

const DURATION_MID = 0x80000000;
const DURATION_OFFSET = 60;
const { regionBytes } = require('./tzregions');
const TZ_HOUR_OFFSET = 20;
const TZ_MINUTE_OFFSET = 60;

// ---------------------------------------------------------------- NUMBER

const DIGITS = new Uint8Array(42);   // the digits of one plain number, aligned to base-100 pairs
const SCRATCH = Buffer.alloc(22);     // the longest NUMBER

function isDigit(c) { return c >= 48 && c <= 57; }

// Writes the NUMBER bytes of plain decimal text (an optional minus, digits, an optional fraction; at most
// 38 significant digits) at out[pos] and returns their count; -1 for any other text, with nothing written.
function plainNumberInto(s, out, pos) {
  const len = s.length;
  const neg = s.charCodeAt(0) === 45;
  const i = neg ? 1 : 0;
  let dot = i;
  while (dot < len && isDigit(s.charCodeAt(dot))) dot++;
  if (dot === i) return -1;
  if (dot < len) {
    if (s.charCodeAt(dot) !== 46 || dot + 1 === len) return -1;
    for (let p = dot + 1; p < len; p++) if (!isDigit(s.charCodeAt(p))) return -1;
  }
  let a = i;
  while (a < dot && s.charCodeAt(a) === 48) a++;            // leading zeros
  let z = len;
  if (dot < len) { while (z > dot + 1 && s.charCodeAt(z - 1) === 48) z--; if (z === dot + 1) z = dot; }
  const intDigits = dot - a;
  const fracDigits = z > dot ? z - dot - 1 : 0;
  if (intDigits === 0 && fracDigits === 0) { out[pos] = 0x80; return 1; }
  if (intDigits + fracDigits > 38) return -1;
  // pad the integer part on the left to even length
  const lead = intDigits % 2;
  let count = 0;
  if (lead) DIGITS[count++] = 0;
  for (let p = a; p < dot; p++) DIGITS[count++] = s.charCodeAt(p) - 48;
  for (let p = dot + 1; p < z; p++) DIGITS[count++] = s.charCodeAt(p) - 48;
  if (count % 2) DIGITS[count++] = 0;
  let k = (intDigits + lead) / 2;
  let first = 0;
  while (first < count && DIGITS[first] === 0 && DIGITS[first + 1] === 0) { first += 2; k--; }
  let last = count;
  while (last > first && DIGITS[last - 1] === 0 && DIGITS[last - 2] === 0) last -= 2;
  const n = (last - first) / 2;
  if (!neg) {
    out[pos] = 192 + k;
    for (let q = 0; q < n; q++) out[pos + 1 + q] = DIGITS[first + 2 * q] * 10 + DIGITS[first + 2 * q + 1] + 1;
    return 1 + n;
  }
  out[pos] = (~(192 + k)) & 0xff;
  for (let q = 0; q < n; q++) out[pos + 1 + q] = 101 - (DIGITS[first + 2 * q] * 10 + DIGITS[first + 2 * q + 1]);
  if (n < 20) { out[pos + 1 + n] = 102; return 2 + n; }
  return 1 + n;
}

// Canonical decimal text ("-123.45", "0", "1e5" tolerated) to Oracle NUMBER bytes.
function encodeNumber(text) {
  if (typeof text === 'string') {
    const n = plainNumberInto(text, SCRATCH, 0);
    if (n > 0) return Buffer.from(SCRATCH.subarray(0, n));
  }
  let s = String(text).trim();
  let neg = false;
  if (s.startsWith('-')) { neg = true; s = s.slice(1); } else if (s.startsWith('+')) s = s.slice(1);
  let exp10 = 0;
  const e = s.search(/[eE]/);
  if (e >= 0) { exp10 = parseInt(s.slice(e + 1), 10); s = s.slice(0, e); }
  if (!/^\d*\.?\d*$/.test(s) || s === '' || s === '.') throw new Error(`not a number: ${text}`);
  let [ip, fp = ''] = s.split('.');
  // shift the decimal point by the exponent
  if (exp10 > 0) {
    const take = fp.slice(0, exp10).padEnd(exp10, '0');
    ip += take; fp = fp.slice(exp10);
  } else if (exp10 < 0) {
    const n = -exp10;
    const padded = ip.padStart(n + 1, '0');
    fp = padded.slice(padded.length - n) + fp;
    ip = padded.slice(0, padded.length - n);
  }
  ip = ip.replace(/^0+/, '');
  fp = fp.replace(/0+$/, '');
  if (ip === '' && fp === '') return Buffer.from([0x80]);
  if (ip.length % 2) ip = '0' + ip;
  if (fp.length % 2) fp = fp + '0';
  let pairs = [];
  for (let i = 0; i < ip.length; i += 2) pairs.push(parseInt(ip.substr(i, 2), 10));
  let k = pairs.length;                       // base-100 digits before the point
  for (let i = 0; i < fp.length; i += 2) pairs.push(parseInt(fp.substr(i, 2), 10));
  while (pairs.length && pairs[0] === 0) { pairs.shift(); k--; }
  while (pairs.length && pairs[pairs.length - 1] === 0) pairs.pop();
  if (pairs.length > 20) {                    // round to 40 significant digits
    const round = pairs[20] >= 50;
    pairs = pairs.slice(0, 20);
    if (round) {
      let i = 19;
      for (; i >= 0; i--) { if (pairs[i] < 99) { pairs[i]++; break; } pairs[i] = 0; }
      if (i < 0) { pairs.unshift(1); pairs.pop(); k++; }
    }
    while (pairs.length && pairs[pairs.length - 1] === 0) pairs.pop();
  }
  if (k > 63 || k < -64) throw new Error(`number out of range: ${text}`);
  const out = [];
  if (!neg) {
    out.push(192 + k);
    for (const p of pairs) out.push(p + 1);
  } else {
    out.push((~(192 + k)) & 0xff);
    for (const p of pairs) out.push(101 - p);
    if (pairs.length < 20) out.push(102);
  }
  return Buffer.from(out);
}

// Oracle NUMBER bytes to canonical decimal text.
function decodeNumber(b) {
  if (b.length === 1 && b[0] === 0x80) return '0';
  let e = b[0];
  const pos = (e & 0x80) !== 0;
  if (!pos) e = (~e) & 0xff;
  const k = e - 192;
  let end = b.length;
  if (!pos && b[end - 1] === 102) end--;
  const pairs = [];
  for (let i = 1; i < end; i++) pairs.push(pos ? b[i] - 1 : 101 - b[i]);
  if (pairs.length === 0) return pos ? '~' : '-~';   // infinities
  let digits = pairs.map((p) => String(p).padStart(2, '0')).join('');
  let point = k * 2;                                  // digits before the point
  if (point <= 0) { digits = '0'.repeat(-point) + digits; point = 0; }
  if (digits.length < point) digits = digits.padEnd(point, '0');
  let ip = digits.slice(0, point).replace(/^0+/, '');
  let fp = digits.slice(point).replace(/0+$/, '');
  if (ip === '') ip = '0';
  const txt = fp ? `${ip}.${fp}` : ip;
  return pos ? txt : '-' + txt;
}

// ---------------------------------------------------------------- dates

const DT_RE = /^(-?\d{1,4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,9}))?)?)?(?:\s+(.+))?$/;

function digitsAt(s, from, to) {
  let v = 0;
  for (let i = from; i < to; i++) {
    const c = s.charCodeAt(i) - 48;
    if (c < 0 || c > 9) return -1;
    v = v * 10 + c;
  }
  return v;
}

// "YYYY-MM-DD HH:MI:SS[.fffffffff]" read by position, the common case.
function parseFixedDateTime(s) {
  if (s.length < 19 || s[4] !== '-' || s[7] !== '-' || s[10] !== ' ' || s[13] !== ':' || s[16] !== ':') return null;
  const t = { year: digitsAt(s, 0, 4), month: digitsAt(s, 5, 7), day: digitsAt(s, 8, 10), hour: digitsAt(s, 11, 13),
    minute: digitsAt(s, 14, 16), second: digitsAt(s, 17, 19), nanos: 0, zone: null };
  let p = 19;
  if (s[p] === '.') {
    let q = p + 1;
    while (q < s.length && s.charCodeAt(q) >= 48 && s.charCodeAt(q) <= 57) q++;
    if (q === p + 1 || q - p - 1 > 9) return null;
    t.nanos = digitsAt(s, p + 1, q) * 10 ** (9 - (q - p - 1));
    p = q;
  }
  if (p < s.length) {
    if (s[p] !== ' ') return null;
    t.zone = s.slice(p + 1).trim() || null;
  }
  if (t.year < 0 || t.month < 0 || t.day < 0 || t.hour < 0 || t.minute < 0 || t.second < 0) return null;
  return t;
}

function parseDateTime(text) {
  if (typeof text === 'string') {
    const fast = parseFixedDateTime(text);
    if (fast) return fast;
  }
  const m = DT_RE.exec(String(text).trim());
  if (!m) throw new Error(`not a date/time value: ${text}`);
  return {
    year: parseInt(m[1], 10), month: parseInt(m[2], 10), day: parseInt(m[3], 10),
    hour: m[4] ? parseInt(m[4], 10) : 0, minute: m[5] ? parseInt(m[5], 10) : 0,
    second: m[6] ? parseInt(m[6], 10) : 0,
    nanos: m[7] ? parseInt(m[7].padEnd(9, '0'), 10) : 0,
    zone: m[8] || null,
  };
}

function dateBytes(t, withFraction) {
  const b = Buffer.alloc(withFraction ? 11 : 7);
  b[0] = Math.floor(t.year / 100) + 100;
  b[1] = (t.year % 100) + 100;
  b[2] = t.month; b[3] = t.day;
  b[4] = t.hour + 1; b[5] = t.minute + 1; b[6] = t.second + 1;
  if (withFraction) b.writeUInt32BE(t.nanos, 7);
  return b;
}

function two(n) { return String(n).padStart(2, '0'); }

function formatDateTime(t, fractionDigits) {
  let s = `${String(t.year).padStart(4, '0')}-${two(t.month)}-${two(t.day)} ${two(t.hour)}:${two(t.minute)}:${two(t.second)}`;
  if (fractionDigits > 0) s += '.' + String(t.nanos).padStart(9, '0').slice(0, fractionDigits);
  return s;
}

function readDateBytes(b) {
  return {
    year: (b[0] - 100) * 100 + (b[1] - 100), month: b[2], day: b[3],
    hour: b[4] - 1, minute: b[5] - 1, second: b[6] - 1,
    nanos: b.length >= 11 ? b.readUInt32BE(7) : 0,
  };
}

// Writes the DATE or TIMESTAMP bytes of "YYYY-MM-DD HH:MI:SS[.fffffffff]" at out[pos] and returns their
// count: 7, or 11 for a time stamp (`withFraction`) whose fraction is not zero; -1 for any other text.
function dateTimeInto(s, out, pos, withFraction) {
  const len = s.length;
  if (len < 19 || s.charCodeAt(4) !== 45 || s.charCodeAt(7) !== 45 || s.charCodeAt(10) !== 32 ||
      s.charCodeAt(13) !== 58 || s.charCodeAt(16) !== 58) return -1;
  const year = digitsAt(s, 0, 4), month = digitsAt(s, 5, 7), day = digitsAt(s, 8, 10);
  const hour = digitsAt(s, 11, 13), minute = digitsAt(s, 14, 16), second = digitsAt(s, 17, 19);
  if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) return -1;
  let nanos = 0;
  if (len > 19) {
    const places = len - 20;
    if (s.charCodeAt(19) !== 46 || places < 1 || places > 9) return -1;
    const fraction = digitsAt(s, 20, len);
    if (fraction < 0) return -1;
    nanos = fraction * 10 ** (9 - places);
  }
  out[pos] = Math.floor(year / 100) + 100;
  out[pos + 1] = (year % 100) + 100;
  out[pos + 2] = month; out[pos + 3] = day;
  out[pos + 4] = hour + 1; out[pos + 5] = minute + 1; out[pos + 6] = second + 1;
  if (!withFraction || nanos === 0) return 7;
  out.writeUInt32BE(nanos, pos + 7);
  return 11;
}

function encodeDate(text) { return dateBytes(parseDateTime(text), false); }
// Like Oracle, a time stamp without a fraction of a second goes out in the
// 7 bytes of a DATE.
function encodeTimestamp(text) {
  const t = parseDateTime(text);
  return dateBytes(t, t.nanos !== 0);
}

// Offset in minutes east of UTC of a zone designation at a given UTC instant.
// Milliseconds of a UTC calendar time. Date.UTC reads years 0 to 99 as
// 1900 to 1999, so the year is set on its own.
function utcMs(year, month0, day, hour, minute, second) {
  const d = new Date(0);
  d.setUTCFullYear(year, month0, day);
  d.setUTCHours(hour, minute, second, 0);
  return d.getTime();
}

function zoneOffsetMinutes(zone, utcMillis) {
  const m = /^([+-])(\d{1,2}):?(\d{2})$/.exec(zone);
  if (m) return (m[1] === '-' ? -1 : 1) * (parseInt(m[2], 10) * 60 + parseInt(m[3], 10));
  if (/^(UTC|GMT|Z)$/i.test(zone)) return 0;
  const fmt = new Intl.DateTimeFormat('en-US', {
    timeZone: zone, hourCycle: 'h23', year: 'numeric', month: '2-digit', day: '2-digit',
    hour: '2-digit', minute: '2-digit', second: '2-digit',
  });
  const parts = Object.fromEntries(fmt.formatToParts(new Date(utcMillis)).map((p) => [p.type, p.value]));
  const asUtc = utcMs(+parts.year, +parts.month - 1, +parts.day, +parts.hour, +parts.minute, +parts.second);
  return Math.round((asUtc - Math.floor(utcMillis / 1000) * 1000) / 60000);
}

function shiftMinutes(t, minutes) {
  const ms = utcMs(t.year, t.month - 1, t.day, t.hour, t.minute, t.second) + minutes * 60000;
  const d = new Date(ms);
  return { ...t, year: d.getUTCFullYear(), month: d.getUTCMonth() + 1, day: d.getUTCDate(),
    hour: d.getUTCHours(), minute: d.getUTCMinutes(), second: d.getUTCSeconds() };
}

// TIMESTAMP WITH TIME ZONE: the instant in UTC followed by the zone as
// hour/minute offsets, or as a region id when `regionIds` (name -> id) knows
// the zone's name.
function encodeTimestampTZ(text, regionIds = null) {
  const t = parseDateTime(text);
  const zone = t.zone || '+00:00';
  const localAsUtc = utcMs(t.year, t.month - 1, t.day, t.hour, t.minute, t.second);
  let off = zoneOffsetMinutes(zone, localAsUtc);
  off = zoneOffsetMinutes(zone, localAsUtc - off * 60000);
  const utc = shiftMinutes(t, -off);
  const b = Buffer.alloc(13);
  dateBytes(utc, true).copy(b);
  if (regionIds && regionIds.has(zone)) {
    [b[11], b[12]] = regionBytes(regionIds.get(zone));
    return b;
  }
  const sign = off < 0 ? -1 : 1;
  b[11] = sign * Math.floor(Math.abs(off) / 60) + TZ_HOUR_OFFSET;
  b[12] = sign * (Math.abs(off) % 60) + TZ_MINUTE_OFFSET;
  return b;
}

function decodeTimestampTZ(b) {
  const utc = readDateBytes(b);
  let off = 0;
  if (b.length >= 13 && !(b[11] & 0x80)) off = (b[11] - TZ_HOUR_OFFSET) * 60 + (b[12] - TZ_MINUTE_OFFSET);
  const local = shiftMinutes(utc, off);
  const sign = off < 0 ? '-' : '+';
  const a = Math.abs(off);
  return `${formatDateTime(local, local.nanos ? 9 : 0).replace(/0+$/, (z) => (local.nanos ? '' : z))} ${sign}${two(Math.floor(a / 60))}:${two(a % 60)}`;
}

function decodeDateTime(b) {
  const t = readDateBytes(b);
  let s = formatDateTime(t, 0);
  if (t.nanos) s += '.' + String(t.nanos).padStart(9, '0').replace(/0+$/, '');
  return s;
}

// ---------------------------------------------------------------- intervals

function encodeIntervalYM(text) {
  const m = /^([+-])?(\d+)-(\d+)$/.exec(String(text).trim());
  if (!m) throw new Error(`not an INTERVAL YEAR TO MONTH: ${text}`);
  const sign = m[1] === '-' ? -1 : 1;
  const b = Buffer.alloc(5);
  b.writeUInt32BE((sign * parseInt(m[2], 10) + DURATION_MID) >>> 0, 0);
  b[4] = sign * parseInt(m[3], 10) + DURATION_OFFSET;
  return b;
}

function decodeIntervalYM(b) {
  const years = b.readUInt32BE(0) - DURATION_MID;
  const months = b[4] - DURATION_OFFSET;
  const neg = years < 0 || months < 0;
  return `${neg ? '-' : '+'}${two(Math.abs(years))}-${two(Math.abs(months))}`;
}

function encodeIntervalDS(text) {
  const m = /^([+-])?(\d+)\s+(\d+):(\d+):(\d+)(?:\.(\d{1,9}))?$/.exec(String(text).trim());
  if (!m) throw new Error(`not an INTERVAL DAY TO SECOND: ${text}`);
  const sign = m[1] === '-' ? -1 : 1;
  const b = Buffer.alloc(11);
  b.writeUInt32BE((sign * parseInt(m[2], 10) + DURATION_MID) >>> 0, 0);
  b[4] = sign * parseInt(m[3], 10) + DURATION_OFFSET;
  b[5] = sign * parseInt(m[4], 10) + DURATION_OFFSET;
  b[6] = sign * parseInt(m[5], 10) + DURATION_OFFSET;
  const ns = m[6] ? parseInt(m[6].padEnd(9, '0'), 10) : 0;
  b.writeUInt32BE((sign * ns + DURATION_MID) >>> 0, 7);
  return b;
}

function decodeIntervalDS(b) {
  const days = b.readUInt32BE(0) - DURATION_MID;
  const h = b[4] - DURATION_OFFSET, mi = b[5] - DURATION_OFFSET, s = b[6] - DURATION_OFFSET;
  const ns = b.readUInt32BE(7) - DURATION_MID;
  const neg = days < 0 || h < 0 || mi < 0 || s < 0 || ns < 0;
  const A = Math.abs;
  return `${neg ? '-' : '+'}${A(days)} ${two(A(h))}:${two(A(mi))}:${two(A(s))}.${String(A(ns)).padStart(9, '0')}`;
}

// ---------------------------------------------------------------- binary floats

// Writes the 8 bytes of BINARY_DOUBLE `v` (a number) at out[pos].
function binaryDoubleInto(v, out, pos) {
  out.writeDoubleBE(v, pos);
  if (out[pos] & 0x80) { for (let i = pos; i < pos + 8; i++) out[i] ^= 0xff; } else out[pos] |= 0x80;
  return 8;
}

function encodeBinaryDouble(v) {
  const b = Buffer.alloc(8);
  binaryDoubleInto(Number(v), b, 0);
  return b;
}

function encodeBinaryFloat(v) {
  const b = Buffer.alloc(4);
  b.writeFloatBE(Number(v), 0);
  if (b[0] & 0x80) { for (let i = 0; i < 4; i++) b[i] ^= 0xff; } else b[0] |= 0x80;
  return b;
}

function decodeBinary(b) {
  const c = Buffer.from(b);
  if (c[0] & 0x80) c[0] &= 0x7f; else for (let i = 0; i < c.length; i++) c[i] ^= 0xff;
  return c.length === 4 ? c.readFloatBE(0) : c.readDoubleBE(0);
}

// ---------------------------------------------------------------- ROWID

const B64 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';

function b64Value(s) {
  let v = 0;
  for (const ch of s) {
    const i = B64.indexOf(ch);
    if (i < 0) throw new Error(`bad ROWID character ${ch}`);
    v = v * 64 + i;
  }
  return v;
}

// Extended ROWID text (18 characters) to its parts.
function parseRowid(text) {
  if (typeof text !== 'string' || text.length !== 18) throw new Error(`not a ROWID: ${text}`);
  return {
    rba: b64Value(text.slice(0, 6)), partition: b64Value(text.slice(6, 9)),
    block: b64Value(text.slice(9, 15)), slot: b64Value(text.slice(15, 18)),
  };
}

module.exports = {
  encodeNumber, decodeNumber, encodeDate, encodeTimestamp, encodeTimestampTZ, decodeTimestampTZ,
  decodeDateTime, encodeIntervalYM, decodeIntervalYM, encodeIntervalDS, decodeIntervalDS,
  encodeBinaryDouble, encodeBinaryFloat, decodeBinary, parseRowid, parseDateTime, zoneOffsetMinutes,
  plainNumberInto, dateTimeInto, binaryDoubleInto,
};
