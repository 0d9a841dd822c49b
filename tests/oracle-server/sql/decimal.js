'use strict';
// Exact decimal numbers as Oracle's NUMBER holds them: a sign, a digit string and a power of ten. Used to
// keep stored values exact, to round to a column's scale and to print the canonical text the protocol side
// encodes (never an exponent).

const { OraError } = require('./errors');

// value = (neg ? -1 : 1) * BigInt(digits) * 10^exp; digits has no leading or trailing zeros; zero has digits ''.
function make(neg, digits, exp) {
  let d = digits.replace(/^0+/, '');
  if (d === '') return { neg: false, digits: '', exp: 0 };
  let e = exp;
  const m = /0+$/.exec(d);
  if (m) {
    e += m[0].length;
    d = d.slice(0, d.length - m[0].length);
  }
  return { neg, digits: d, exp: e };
}

const NUMBER_RE = /^\s*([+-]?)(\d*)(?:\.(\d*))?(?:[eE]([+-]?\d+))?\s*$/;

// Parses number text as TO_NUMBER does without a format; null when it is no number.
function parse(text) {
  const m = NUMBER_RE.exec(text);
  if (!m) return null;
  const intPart = m[2] || '';
  const fracPart = m[3] || '';
  if (intPart === '' && fracPart === '') return null;
  const exp = (m[4] ? parseInt(m[4], 10) : 0) - fracPart.length;
  return make(m[1] === '-', intPart + fracPart, exp);
}

function parseOrThrow(text) {
  const d = parse(text);
  if (!d) throw new OraError(1722);
  return d;
}

function fromNumber(x) {
  if (!Number.isFinite(x)) throw new OraError(1426);
  return parse(String(x));
}

function fromBigInt(b) {
  const neg = b < 0n;
  return make(neg, (neg ? -b : b).toString(), 0);
}

// Plain decimal text: "-123.45", "0", "0.001", "100000000000000000000".
function format(d) {
  if (d.digits === '') return '0';
  let s;
  if (d.exp >= 0) {
    s = d.digits + '0'.repeat(d.exp);
  } else {
    const point = d.digits.length + d.exp;
    s = point > 0 ? d.digits.slice(0, point) + '.' + d.digits.slice(point) : '0.' + '0'.repeat(-point) + d.digits;
  }
  return d.neg ? '-' + s : s;
}

// Oracle's own text for a number converted to a string without a format: no leading zero before the point.
function formatOracle(d) {
  const s = format(d);
  if (s.startsWith('0.')) return s.slice(1);
  if (s.startsWith('-0.')) return '-' + s.slice(2);
  return s;
}

// Position of the most significant digit: value < 10^(magnitude).
function magnitude(d) {
  return d.digits.length + d.exp;
}

// Round half away from zero so that no digit is left below 10^-scale.
function roundScale(d, scale) {
  if (d.digits === '' || d.exp >= -scale) return d;
  const keep = d.digits.length + d.exp + scale; // digits kept
  if (keep < 0) return make(false, '', 0);
  let kept = keep === 0 ? '0' : d.digits.slice(0, keep);
  const next = d.digits[keep] || '0';
  if (next >= '5') kept = (BigInt(kept) + 1n).toString();
  return make(d.neg, kept, -scale);
}

function roundSignificant(d, n) {
  if (d.digits.length <= n) return d;
  return roundScale(d, n - magnitude(d));
}

// Oracle keeps at most 20 base-100 digits: depending on the alignment 38 to 40 decimal digits survive.
function roundOracle(d) {
  if (d.digits === '') return d;
  const mag = magnitude(d);
  // the first base-100 digit starts at an even power of ten
  const top = mag % 2 === 0 ? mag : mag + 1;
  const lowest = top - 40;
  let r = d;
  if (d.exp < lowest) r = roundScale(d, -lowest);
  if (magnitude(r) > 126) throw new OraError(1426);
  if (magnitude(r) < -129) return make(false, '', 0);
  return r;
}

function compare(a, b) {
  const sa = a.digits === '' ? 0 : a.neg ? -1 : 1;
  const sb = b.digits === '' ? 0 : b.neg ? -1 : 1;
  if (sa !== sb) return sa < sb ? -1 : 1;
  if (sa === 0) return 0;
  const ma = magnitude(a);
  const mb = magnitude(b);
  let c;
  if (ma !== mb) c = ma < mb ? -1 : 1;
  else {
    const len = Math.max(a.digits.length, b.digits.length);
    const x = a.digits.padEnd(len, '0');
    const y = b.digits.padEnd(len, '0');
    c = x === y ? 0 : x < y ? -1 : 1;
  }
  return sa < 0 ? -c : c;
}

function isInteger(d) {
  return d.exp >= 0;
}

function toBigInt(d) {
  const v = BigInt(d.digits || '0') * 10n ** BigInt(Math.max(d.exp, 0));
  return d.neg ? -v : v;
}

const INT64_MAX = 9223372036854775807n;
const INT64_MIN = -9223372036854775808n;

// The SQLite value that keeps d exactly in a NUMERIC column: an integer when it fits 64 bits, a double when
// the double prints back as the same decimal, otherwise the ASCII text as a BLOB (affinity leaves BLOBs alone).
function toStorage(d) {
  if (d.digits === '') return 0n;
  if (isInteger(d) && magnitude(d) <= 19) {
    const b = toBigInt(d);
    if (b >= INT64_MIN && b <= INT64_MAX) return b;
  }
  const text = format(d);
  const x = Number(text);
  if (Number.isFinite(x) && compare(fromNumber(x), d) === 0) return x;
  return Buffer.from(text, 'latin1');
}

module.exports = {
  make, parse, parseOrThrow, fromNumber, fromBigInt, format, formatOracle, magnitude, roundScale,
  roundSignificant, roundOracle, compare, isInteger, toBigInt, toStorage,
};
