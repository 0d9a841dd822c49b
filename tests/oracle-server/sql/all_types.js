'use strict';
// SCOTT.ALL_TYPES (one column per Oracle type) and SCOTT.ALL_TYPES_LR (LONG RAW: Oracle allows one LONG or
// LONG RAW column per table): their columns and rows of edge values in the value form of README-contract.md.
// This module is the source of all_types.json (`node all_types.js --write`), which the conformance table reads.

const fs = require('fs');
const path = require('path');

const JSON_FILE = path.join(__dirname, 'all_types.json');

function pattern(n, fn) {
  const b = Buffer.alloc(n);
  for (let i = 0; i < n; i++) b[i] = fn(i);
  return b;
}

// a text of exactly `chars` code points made of numbered pieces
function bigText(chars, unit) {
  const parts = [];
  let count = 0;
  for (let k = 0; count < chars; k++) {
    const piece = `${unit}${k};`;
    parts.push(piece);
    count += [...piece].length;
  }
  return [...parts.join('')].slice(0, chars).join('');
}

const TABLES = [
  {
    name: 'ALL_TYPES',
    columns: [
      ['ID', 'NUMBER(10)'],
      ['C_VARCHAR2', 'VARCHAR2(4000)'],
      ['C_CHAR', 'CHAR(10)'],
      ['C_NVARCHAR2', 'NVARCHAR2(100)'],
      ['C_NCHAR', 'NCHAR(10)'],
      ['C_NUMBER', 'NUMBER'],
      ['C_NUMBER_12_2', 'NUMBER(12,2)'],
      ['C_FLOAT', 'FLOAT'],
      ['C_BINARY_FLOAT', 'BINARY_FLOAT'],
      ['C_BINARY_DOUBLE', 'BINARY_DOUBLE'],
      ['C_DATE', 'DATE'],
      ['C_TIMESTAMP', 'TIMESTAMP(9)'],
      ['C_TSTZ', 'TIMESTAMP(6) WITH TIME ZONE'],
      ['C_TSLTZ', 'TIMESTAMP(6) WITH LOCAL TIME ZONE'],
      ['C_IYM', 'INTERVAL YEAR(4) TO MONTH'],
      ['C_IDS', 'INTERVAL DAY(5) TO SECOND(9)'],
      ['C_RAW', 'RAW(2000)'],
      ['C_LONG', 'LONG'],
      ['C_CLOB', 'CLOB'],
      ['C_NCLOB', 'NCLOB'],
      ['C_BLOB', 'BLOB'],
      ['C_ROWID', 'ROWID'],
    ],
    rows: () => [
      // ordinary values
      ['1', 'hello', 'abc       ', 'grüße', 'ñ         ', '123.45', '-9876543.21', '3.14159', 1.5, 2.718281828459045,
        '2024-02-29 13:45:07', '2024-02-29 13:45:07.123456789', '2024-02-29 13:45:07.123457000 +05:30',
        '2024-02-29 08:15:07.123457000', '+01-02', '+1 02:03:04.500000000', Buffer.from('DEADBEEF', 'hex'),
        'long text', 'clob text', 'nclob text ✓', Buffer.from([1, 2, 3]), 'AAAR3sAAEAAAACXAAA'],
      // lower extremes, negative values, large LOBs
      ['2', 'x'.repeat(4000), 'ABCDEFGHIJ', '😀 emoji 漢字 ÄÖÜ', '😀        ', '-12345678901234567890123456789012345678',
        '9999999999.99', '12345678901234567890123456789012345678', -3.4028234663852886e38, -1.7976931348623157e308,
        '0001-01-01 00:00:00', '0001-01-01 00:00:00.000000000', '0001-01-01 00:00:00.000000000 -08:00',
        '0001-01-01 00:00:00.000000000', '-9999-11', '-99999 23:59:59.999999999',
        pattern(2000, (i) => i % 256), '007', bigText(40000, 'clob-é-'), bigText(40000, 'nclob-😀-'),
        pattern(40000, (i) => (i * 7) % 256), 'AAAR3sAAEAAAACXAAB'],
      // upper extremes and special values
      ['3', 'é'.repeat(2000), ' leading  ', 'Ω', 'N-CHAR    ',
        '99999999999999999999999999999999999999' + '0'.repeat(88), '-9999999999.99', '0.000000000000000000000000000000000000001',
        Infinity, Infinity, '9999-12-31 23:59:59', '9999-12-31 23:59:59.999999999',
        '2000-06-15 12:00:00.000000000 America/New_York', '9999-12-31 23:59:59.999999000', '+9999-11',
        '+99999 23:59:59.999999999', Buffer.from([0]), 'L'.repeat(40000), '', 'ñ', Buffer.alloc(0), null],
      // zeros and smallest values
      ['4', ' ', 'a         ', 'x', null, '0.' + '0'.repeat(129) + '1', '0.01', '-0.5', 0, 5e-324,
        '1970-01-01 00:00:00', '2000-01-01 00:00:00.000000001', '2000-01-01 00:00:00.000001000 +14:00',
        '1999-12-31 23:59:59.999999000', '+00-00', '+0 00:00:00.000000001', Buffer.from([255]), 'a', 'c', '😀',
        Buffer.from([42]), 'AAAAAAAAAAAAAAAAAA'],
      // every column NULL
      ['5', ...new Array(21).fill(null)],
    ],
  },
  {
    name: 'ALL_TYPES_LR',
    columns: [['ID', 'NUMBER(10)'], ['C_LONG_RAW', 'LONG RAW']],
    rows: () => [
      ['1', Buffer.from('0102030405', 'hex')],
      ['2', pattern(40000, (i) => (i * 13 + 5) % 256)],
      ['3', null],
    ],
  },
];

function encode(v) {
  if (Buffer.isBuffer(v)) return { hex: v.toString('hex').toUpperCase() };
  if (typeof v === 'number' && !Number.isFinite(v)) return { double: String(v) };
  return v;
}

function decode(v) {
  if (v && typeof v === 'object' && typeof v.hex === 'string') return Buffer.from(v.hex, 'hex');
  if (v && typeof v === 'object' && typeof v.double === 'string') return Number(v.double);
  return v;
}

// The data with JS values (Buffers, Infinity), built from the definitions above.
function build() {
  const { parseTypeText, describe } = require('./types');
  return {
    owner: 'SCOTT',
    tables: TABLES.map((t) => ({
      name: t.name,
      columns: t.columns.map(([name, type]) => Object.assign(describe(name, parseTypeText(type), name !== 'ID'), { declared: type })),
      rows: t.rows(),
    })),
  };
}

function toJson(data) {
  return JSON.stringify({
    comment: 'Contents of SCOTT.ALL_TYPES and SCOTT.ALL_TYPES_LR in the test server. Buffers are {"hex"}, non-finite numbers {"double"}.',
    owner: data.owner,
    tables: data.tables.map((t) => ({ name: t.name, columns: t.columns, rows: t.rows.map((r) => r.map(encode)) })),
  }, null, 1) + '\n';
}

// all_types.json with values decoded
function load() {
  const data = JSON.parse(fs.readFileSync(JSON_FILE, 'utf8'));
  for (const t of data.tables) t.rows = t.rows.map((r) => r.map(decode));
  return data;
}

// Creates and fills the tables in a session of SCOTT.
function create(session) {
  const data = build();
  for (const t of data.tables) {
    const cols = t.columns.map((c) => `${c.name} ${c.declared}${c.name === 'ID' ? ' PRIMARY KEY' : ''}`);
    session.execute(`CREATE TABLE ${t.name} (${cols.join(', ')})`);
    const sql = `INSERT INTO ${t.name} VALUES (${t.columns.map((_, i) => `:${i + 1}`).join(', ')})`;
    for (const row of t.rows) {
      // typed binds, so that '' in a CLOB stays an empty CLOB and texts reach their columns unchanged
      session.execute(sql, row.map((v, i) => ({ type: t.columns[i].type, value: v })));
    }
  }
}

if (require.main === module) {
  if (process.argv.includes('--write')) {
    fs.writeFileSync(JSON_FILE, toJson(build()));
    console.log(`wrote ${JSON_FILE}`);
  } else {
    process.stdout.write(toJson(build()));
  }
}

module.exports = { TABLES, build, toJson, load, create, encode, decode, JSON_FILE };
