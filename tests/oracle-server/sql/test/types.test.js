'use strict';
// Every Oracle type in and out: SCOTT.ALL_TYPES reads back exactly as all_types.json says, every value of it
// survives a round trip through binds, and the column conversions round, pad and refuse as Oracle does.

const test = require('node:test');
const assert = require('node:assert/strict');
const { openBackend, run, errorCode } = require('../testkit');
const allTypes = require('../all_types');
const dec = require('../decimal');
const dt = require('../datetime');
const values = require('../values');
const { parseTypeText } = require('../types');

let env;
let s;
test.before(() => {
  env = openBackend();
  s = env.backend.openSession({ user: 'scott' });
});
test.after(() => env.cleanup());

test('all_types.json is what all_types.js builds', () => {
  const built = JSON.parse(allTypes.toJson(allTypes.build()));
  const file = JSON.parse(require('fs').readFileSync(allTypes.JSON_FILE, 'utf8'));
  assert.deepEqual(file, built, 'run `node tests/oracle-server/sql/all_types.js --write`');
});

test('ALL_TYPES and ALL_TYPES_LR read back as all_types.json, with its describe metadata', () => {
  const data = allTypes.load();
  for (const t of data.tables) {
    const r = run(s, `select * from ${t.name} order by id`);
    assert.deepEqual(r.columns, t.columns.map(({ declared, ...c }) => c), t.name);
    assert.equal(r.rows.length, t.rows.length);
    r.rows.forEach((row, i) => {
      row.forEach((v, k) => assert.deepEqual(v, t.rows[i][k], `${t.name} row ${i + 1} ${t.columns[k].name}`));
    });
  }
});

test('every ALL_TYPES value survives a round trip through binds', () => {
  run(s, 'create table rt as select * from all_types where 1 = 0');
  const data = allTypes.load().tables[0];
  const sql = `insert into rt values (${data.columns.map((_, i) => `:${i + 1}`).join(', ')})`;
  for (const row of data.rows) run(s, sql, row.map((v, i) => ({ type: data.columns[i].type, value: v })));
  const back = run(s, 'select * from rt order by id').rows;
  assert.deepEqual(back, data.rows);
  // binds without types: texts, JS numbers and Buffers are converted by the column
  run(s, 'insert into rt (id, c_number, c_binary_double, c_date, c_raw, c_timestamp) values (:1, :2, :3, :4, :5, :6)',
    [9, 1.25, '2.5', '2024-01-02', Buffer.from([1]), '2024-01-02 03:04:05.5']);
  assert.deepEqual(run(s, 'select c_number, c_binary_double, c_date, c_raw, c_timestamp from rt where id = 9').rows,
    [['1.25', 2.5, '2024-01-02 00:00:00', Buffer.from([1]), '2024-01-02 03:04:05.500000000']]);
  s.rollback();
  run(s, 'drop table rt');
});

const COLUMN_CASES = [
  // [name, declared type, input, stored value read back]
  ['NUMBER(p,s) rounds half away from zero', 'NUMBER(6,2)', '-1.005', '-1.01'],
  ['NUMBER(p) rounds to an integer', 'NUMBER(4)', '12.5', '13'],
  ['NUMBER with negative scale', 'NUMBER(5,-2)', '12345', '12300'],
  ['NUMBER keeps 38 digits exactly', 'NUMBER', '12345678901234567890.123456789012345678', '12345678901234567890.123456789012345678'],
  ['NUMBER keeps at most 40 digits', 'NUMBER', '1.234567890123456789012345678901234567890123', '1.23456789012345678901234567890123456789'],
  ['NUMBER from a JS number', 'NUMBER', 0.1, '0.1'],
  ['NUMBER from exponent text', 'NUMBER', '-1.5E3', '-1500'],
  ['FLOAT(10) keeps about 4 digits', 'FLOAT(10)', '123.456', '123.5'],
  ['BINARY_FLOAT rounds to single precision', 'BINARY_FLOAT', 0.1, Math.fround(0.1)],
  ['CHAR pads', 'CHAR(4)', 'ab', 'ab  '],
  ['CHAR may drop trailing blanks beyond its length', 'CHAR(2)', 'ab   ', 'ab'],
  ['VARCHAR2 counts bytes', 'VARCHAR2(4)', 'éé', 'éé'],
  ['VARCHAR2 with CHAR semantics counts characters', 'VARCHAR2(2 CHAR)', 'éé', 'éé'],
  ['empty text is NULL', 'VARCHAR2(4)', '', null],
  ['DATE from a timestamp text drops the fraction', 'DATE', '2024-01-02 03:04:05.999', '2024-01-02 03:04:05'],
  ['DATE from Oracle default format', 'DATE', '05-JAN-24', '2024-01-05 00:00:00'],
  ['TIMESTAMP(3) rounds the fraction', 'TIMESTAMP(3)', '2024-01-02 03:04:05.1235', '2024-01-02 03:04:05.124000000'],
  ['TIMESTAMP(0) carries into the next day', 'TIMESTAMP(0)', '2024-12-31 23:59:59.5', '2025-01-01 00:00:00.000000000'],
  ['TIMESTAMP WITH TIME ZONE keeps the offset', 'TIMESTAMP(6) WITH TIME ZONE', '2024-01-02 03:04:05 -03:30', '2024-01-02 03:04:05.000000000 -03:30'],
  ['TIMESTAMP WITH TIME ZONE keeps a region', 'TIMESTAMP(6) WITH TIME ZONE', '2024-07-01 12:00:00 Europe/Paris', '2024-07-01 12:00:00.000000000 Europe/Paris'],
  ['TIMESTAMP WITH LOCAL TIME ZONE is kept in UTC', 'TIMESTAMP(6) WITH LOCAL TIME ZONE', '2024-07-01 12:00:00 Europe/Paris', '2024-07-01 10:00:00.000000000'],
  ['INTERVAL YEAR TO MONTH', 'INTERVAL YEAR(3) TO MONTH', '-5-3', '-05-03'],
  ['INTERVAL DAY TO SECOND rounds its fraction', 'INTERVAL DAY(2) TO SECOND(3)', '+1 02:03:04.0006', '+1 02:03:04.001000000'],
  ['RAW from hex text', 'RAW(4)', '0a0B', Buffer.from([10, 11])],
  ['empty RAW is NULL', 'RAW(4)', Buffer.alloc(0), null],
  ['LONG keeps number-like text as text', 'LONG', '00123.50', '00123.50'],
  ['CLOB from a number', 'CLOB', 12.5, '12.5'],
];

test('column conversions', async (t) => {
  for (const [name, type, input, expected] of COLUMN_CASES) {
    await t.test(name, () => {
      const col = { owner: 'S', table: 'T', column: 'C', t: parseTypeText(type) };
      const stored = values.toColumn(typeof input === 'number' ? input : input, col, { nls: dt.NLS_DEFAULTS, now: dt.parseValue('2024-06-01') });
      const out = values.reader(col.t, { exact: true })(stored);
      assert.deepEqual(out, expected);
    });
  }
});

const COLUMN_ERRORS = [
  ['too many digits', 'NUMBER(3,1)', '100', 1438],
  ['no number', 'NUMBER', '1,5', 1722],
  ['too long', 'VARCHAR2(2)', 'abc', 12899],
  ['too long in bytes', 'VARCHAR2(3)', 'éé', 12899],
  ['NCHAR too long', 'NCHAR(2)', 'abc', 12899],
  ['no date', 'DATE', 'yesterday', 1858],
  ['invalid day', 'DATE', '2023-02-29', 1839],
  ['year 0', 'DATE', '0000-01-01', 1841],
  ['interval leading digits', 'INTERVAL YEAR(2) TO MONTH', '+100-00', 1873],
  ['invalid interval', 'INTERVAL DAY(2) TO SECOND(6)', '1:00', 1867],
  ['unknown region', 'TIMESTAMP(6) WITH TIME ZONE', '2024-01-01 00:00:00 Mars/Base', 1882],
  ['number into a DATE', 'DATE', 5, 932],
  ['overflow', 'NUMBER', '1e126', 1426],
];

test('column conversion errors', async (t) => {
  for (const [name, type, input, code] of COLUMN_ERRORS) {
    await t.test(name, () => {
      const col = { owner: 'S', table: 'T', column: 'C', t: parseTypeText(type) };
      assert.throws(() => values.toColumn(input, col, { nls: dt.NLS_DEFAULTS, now: dt.parseValue('2024-06-01') }), (e) => e.code === code);
    });
  }
});

test('NUMBER storage is exact and compares numerically', () => {
  for (const text of ['0', '-123.45', '100000000000000000000', '0.000001', '12345678901234567890123456789012345678', '-1e-130']) {
    const d = dec.parse(text);
    assert.equal(values.canonicalNumber(dec.toStorage(d), true), dec.format(d), text);
  }
  run(s, 'create table nums (n number)');
  for (const v of ['10', '9', '-1', '2.5', '100']) run(s, 'insert into nums values (:1)', [v]);
  assert.deepEqual(run(s, 'select n from nums where n > 5 order by n').rows, [['9'], ['10'], ['100']]);
  s.rollback();
  run(s, 'drop table nums');
});

test('date format models both ways', () => {
  const d = dt.parseValue('2024-03-09 15:04:05.123456');
  const cases = [
    ['YYYY-MM-DD HH24:MI:SS', '2024-03-09 15:04:05'],
    ['DD-MON-RR', '09-MAR-24'],
    ['Dy, DD Month YYYY', 'Sat, 09 March     2024'],
    ['FMDay, DD Month YYYY', 'Saturday, 9 March 2024'],
    ['HH:MI AM', '03:04 PM'],
    ['YYYY-MM-DD"T"HH24:MI:SS.FF3', '2024-03-09T15:04:05.123'],
    ['Q WW IW DDD J', '1 10 10 069 2460379'],
  ];
  for (const [fmt, text] of cases) assert.equal(dt.formatWith(d, fmt), text, fmt);
  const now = { y: 2024, mo: 6 };
  assert.equal(dt.formatDate(dt.parseWith('9-Mar-2024 3:04:05 pm', 'DD-MON-YYYY HH:MI:SS AM', now)), '2024-03-09 15:04:05');
  assert.equal(dt.formatDate(dt.parseWith('09.03.49', 'DD.MM.RR', now)), '2049-03-09 00:00:00');
  assert.equal(dt.formatDate(dt.parseWith('09.03.50', 'DD.MM.RR', now)), '1950-03-09 00:00:00');
  assert.equal(dt.formatDate(dt.parseWith('2024', 'YYYY', now)), '2024-06-01 00:00:00');
  assert.throws(() => dt.parseWith('2024-01-01 extra', 'YYYY-MM-DD', now), { code: 1830 });
});

test('numbers format like TO_CHAR', () => {
  const { numberToChar } = require('../functions');
  const cases = [
    [1234.5, '9,999.99', ' 1,234.50'],
    [-1234.5, '9,999.99', '-1,234.50'],
    [0.5, '9.99', '  .50'],
    [0.5, '0.99', ' 0.50'],
    [5, '000', ' 005'],
    [12345, '999', '####'],
    [-7, 'FM999MI', '7-'],
    [255, 'XX', ' FF'],
    [3, 'FM9.90', '3.00'],
    [3, 'FM9.99', '3.'],
  ];
  for (const [n, fmt, text] of cases) assert.equal(numberToChar(n, fmt), text, `${n} ${fmt}`);
});
