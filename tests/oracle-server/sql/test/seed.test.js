'use strict';
// The --seed script: Oracle DDL with Oracle types, INSERTs with Oracle literals, ";" and "/" terminators,
// comments and SQL*Plus commands; a failing statement stops the start with its number in the message.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { openBackend, run, tempDir } = require('../testkit');
const { Backend } = require('../backend');
const { splitScript } = require('../seed');

const SEED = `
SET DEFINE OFF
PROMPT creating the seed tables
-- a comment; with a semicolon
CREATE TABLE hr.jobs (
  job_id     VARCHAR2(10) CONSTRAINT jobs_pk PRIMARY KEY,
  title      VARCHAR2(35 CHAR) NOT NULL,
  min_salary NUMBER(6) DEFAULT 0,
  started    DATE,
  stamp      TIMESTAMP(6),
  zoned      TIMESTAMP WITH TIME ZONE,
  badge      RAW(8),
  note       CLOB,
  span_ym    INTERVAL YEAR TO MONTH,
  span_ds    INTERVAL DAY TO SECOND,
  nname      NVARCHAR2(20)
) TABLESPACE users PCTFREE 10;
/* block comment; also with a semicolon */
INSERT INTO hr.jobs VALUES ('AD_PRES', 'President', -20080,
  TO_DATE('17-06-2003 08:30:00', 'DD-MM-YYYY HH24:MI:SS'), TIMESTAMP '2003-06-17 08:30:00.250',
  TIMESTAMP '2003-06-17 08:30:00 +02:00', HEXTORAW('0A1b'), q'[It's; fine]',
  INTERVAL '2-6' YEAR TO MONTH, INTERVAL '1 12:00:00' DAY TO SECOND, N'Président');
INSERT INTO hr.jobs (job_id, title, started, note) VALUES ('AD_VP', 'Vice ''President''', DATE '2005-09-21', NULL);
insert into hr.jobs (job_id, title, min_salary) values ('X', 'with slash line', 1.5e3)
/
BEGIN
  NULL;
END;
/
COMMIT;
EXIT
`;

test('a seed script with Oracle literals', () => {
  const dir = tempDir();
  const file = path.join(dir, 'seed.sql');
  fs.writeFileSync(file, SEED);
  const backend = new Backend({ dbFile: path.join(dir, 'db.sqlite'), seedFile: file, users: ['scott', 'hr'] });
  try {
    const s = backend.openSession({ user: 'hr' });
    assert.deepEqual(run(s, 'select * from jobs order by job_id').rows, [
      ['AD_PRES', 'President', '-20080', '2003-06-17 08:30:00', '2003-06-17 08:30:00.250000000', '2003-06-17 08:30:00.000000000 +02:00',
        Buffer.from('0A1B', 'hex'), "It's; fine", '+02-06', '+1 12:00:00.000000000', 'Président'],
      ['AD_VP', "Vice 'President'", '0', '2005-09-21 00:00:00', null, null, null, null, null, null, null],
      ['X', 'with slash line', '1500', null, null, null, null, null, null, null, null],
    ]);
    assert.deepEqual(run(s, "select data_default from user_tab_columns where table_name = 'JOBS' and column_name = 'MIN_SALARY'").rows, [['0']]);
    s.close();
  } finally {
    backend.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('a failing seed statement names its number and line', () => {
  const dir = tempDir();
  const file = path.join(dir, 'bad.sql');
  fs.writeFileSync(file, 'create table ok1 (a number);\n\ninsert into nosuch values (1);\n');
  try {
    assert.throws(() => new Backend({ dbFile: path.join(dir, 'db.sqlite'), seedFile: file }),
      (e) => e.code === 942 && /statement 2, line 3/.test(e.message));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('script splitting keeps literals and blocks whole', () => {
  const parts = splitScript("a 'x;y' ; b \"q;\" ;\nc q'{;}' ;\nBEGIN x; y; END;\n/\n  REM note\nd\n");
  assert.deepEqual(parts.map((p) => p.sql), ["a 'x;y'", 'b "q;"', "c q'{;}'", 'BEGIN x; y; END;', 'd']);
});

test('an existing database file is opened as it is', () => {
  const { backend, dir, cleanup } = openBackend();
  const s = backend.openSession({ user: 'scott' });
  run(s, "insert into dept values (77, 'KEPT', 'HERE')");
  s.commit();
  backend.close();
  const again = new Backend({ dbFile: path.join(dir, 'test.db') });
  const t = again.openSession({ user: 'scott' });
  assert.deepEqual(run(t, 'select dname from dept where deptno = 77').rows, [['KEPT']]);
  again.close();
  cleanup();
});
