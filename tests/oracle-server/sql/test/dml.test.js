'use strict';
// DML and DDL with Oracle's column rules, constraint errors and transaction behaviour: per-session
// transactions, statement-level rollback, implicit commit by DDL, open cursors across writes.

const test = require('node:test');
const assert = require('node:assert/strict');
const { openBackend, run, errorCode } = require('../testkit');

let env;
let s;
test.before(() => {
  env = openBackend();
  s = env.backend.openSession({ user: 'scott' });
  run(s, `create table t (
    id number(5) primary key,
    name varchar2(5) not null,
    amt number(6,2) default 0 check (amt >= 0),
    d date default sysdate,
    c char(3),
    n nvarchar2(3),
    r raw(2),
    dept number(2) references dept)`);
});
test.after(() => env.cleanup());

test('INSERT, UPDATE, DELETE report their row counts and convert values as Oracle does', () => {
  assert.deepEqual(run(s, "insert into t (id, name) values (1, 'a')"), { kind: 'dml', rowcount: 1 });
  assert.deepEqual(run(s, 'insert into t (id, name, amt, c, n, r, dept) values (:1, :2, :3, :4, :5, :6, :7)',
    [2, 'b', 12.345, 'x', 'ñé', 'ABCD', '10']), { kind: 'dml', rowcount: 1 });
  assert.deepEqual(run(s, "insert into t (id, name, amt) select empno - 7000, substr(ename, 1, 5), sal from emp where deptno = 10"), { kind: 'dml', rowcount: 3 });
  assert.deepEqual(run(s, 'update t set amt = amt + 1 where id <= 2'), { kind: 'dml', rowcount: 2 });
  assert.deepEqual(run(s, 'select id, name, amt, c, n, r, dept from t where id <= 2 order by id').rows, [
    ['1', 'a', '1', null, null, null, null],
    ['2', 'b', '13.35', 'x  ', 'ñé', Buffer.from('ABCD', 'hex'), '10'],
  ]);
  assert.deepEqual(run(s, 'select count(*) from t where d is not null').rows, [['5']]);
  assert.deepEqual(run(s, 'delete from t where id > 2'), { kind: 'dml', rowcount: 3 });
  assert.deepEqual(run(s, 'delete from t where rownum <= 1'), { kind: 'dml', rowcount: 1 });
  assert.deepEqual(run(s, 'select id from t').rows, [['2']]);
  s.rollback();
  assert.deepEqual(run(s, 'select count(*) from t').rows, [['0']]);
});

const WRITE_ERRORS = [
  ['too many digits before the point', "insert into t (id, name, amt) values (3, 'c', 12345.6)", 1438],
  ['duplicate primary key', "insert into t (id, name) values (9, 'x')", 1, "insert into t (id, name) values (9, 'dup')"],
  ['NULL into NOT NULL', 'insert into t (id) values (4)', 1400],
  ['update to NULL', 'update t set name = null', 1407, "insert into t (id, name) values (10, 'x')"],
  ['text too long', "insert into t (id, name) values (5, 'toolong')", 12899],
  ['national text too long', "insert into t (id, name, n) values (5, 'x', 'abcd')", 12899],
  ['raw too long', "insert into t (id, name, r) values (5, 'x', 'ABCDEF')", 12899],
  ['text that is no hex for a RAW', "insert into t (id, name, r) values (5, 'x', 'XYZ')", 1465],
  ['check constraint', "insert into t (id, name, amt) values (6, 'neg', -1)", 2290],
  ['text that is no number', "insert into t (id, name, amt) values (7, 'x', 'abc')", 1722],
  ['parent key missing', "insert into t (id, name, dept) values (8, 'x', 99)", 2291],
  ['child rows exist', 'delete from dept where deptno = 10', 2292],
  ['not enough values', "insert into t values (8, 'y')", 947],
  ['too many values', "insert into t (id, name) values (8, 'y', 1)", 913],
  ['unknown column', "insert into t (id, nosuch) values (8, 'y')", 904],
  ['column named twice', "insert into t (id, id) values (8, 8)", 957],
  ['insert into a view', "insert into emp_dept (empno) values (1)", 3001],
  ['write into the dictionary', 'delete from all_tables', 1031],
  ['date text in another format', "insert into t (id, name, d) values (8, 'y', '2024/13/01')", 1843],
];

test('write errors', async (t) => {
  for (const [name, sql, code, setup] of WRITE_ERRORS) {
    await t.test(name, () => {
      if (setup) run(s, setup);
      assert.equal(errorCode(s, sql), code, sql);
      s.rollback();
    });
  }
});

test('the error message names the constraint and the column', () => {
  run(s, "insert into t (id, name) values (20, 'x')");
  assert.throws(() => run(s, "insert into t (id, name) values (20, 'y')"), { message: /^ORA-00001: unique constraint \(SCOTT\.SYS_C\d+\) violated$/ });
  assert.throws(() => run(s, 'insert into t (id) values (21)'), { message: 'ORA-01400: cannot insert NULL into ("SCOTT"."T"."NAME")' });
  assert.throws(() => run(s, "insert into t (id, name) values (22, 'abcdefg')"), { message: 'ORA-12899: value too large for column "SCOTT"."T"."NAME" (actual: 7, maximum: 5)' });
  assert.throws(() => run(s, 'delete from dept'), { message: 'ORA-02292: integrity constraint (SCOTT.FK_DEPTNO) violated - child record found' });
  s.rollback();
});

test('DML may read the dictionary', () => {
  run(s, 'create table names (n varchar2(128))');
  assert.deepEqual(run(s, "insert into names select table_name from user_tables where table_name like 'DE%'"), { kind: 'dml', rowcount: 1 });
  assert.deepEqual(run(s, 'select n from names').rows, [['DEPT']]);
  run(s, 'drop table names');
});

test('a failing statement undoes only itself', () => {
  run(s, "insert into t (id, name) values (30, 'a')");
  assert.equal(errorCode(s, "insert into t (id, name) select 31, 'b' from dual union all select 30, 'dup' from dual"), 1);
  assert.deepEqual(run(s, 'select id from t').rows, [['30']]);
  s.rollback();
});

test('transactions are per session and end with COMMIT or ROLLBACK', () => {
  const other = env.backend.openSession({ user: 'scott' });
  run(s, "insert into dept values (50, 'X', 'Y')");
  assert.deepEqual(run(s, 'select count(*) from dept').rows, [['5']]);
  assert.deepEqual(run(other, 'select count(*) from dept').rows, [['4']]);
  // one writer at a time: the second gets ORA-00054 at once
  assert.equal(errorCode(other, "insert into dept values (60, 'Z', 'Y')"), 54);
  run(s, 'commit');
  assert.deepEqual(run(other, 'select count(*) from dept').rows, [['5']]);
  run(other, 'delete from dept where deptno = 50');
  run(other, 'rollback');
  assert.deepEqual(run(s, 'select count(*) from dept').rows, [['5']]);
  run(s, 'delete from dept where deptno = 50');
  other.close();
  s.commit();
  assert.deepEqual(run(s, 'select count(*) from dept').rows, [['4']]);
});

test('DDL commits the open transaction', () => {
  run(s, "insert into dept values (51, 'D', 'L')");
  run(s, 'create table ddl_commit (x number)');
  s.rollback();
  assert.deepEqual(run(s, 'select count(*) from dept where deptno = 51').rows, [['1']]);
  run(s, 'delete from dept where deptno = 51');
  run(s, 'drop table ddl_commit');
});

test('closing a session rolls back', () => {
  const other = env.backend.openSession({ user: 'scott' });
  run(other, "insert into dept values (52, 'D', 'L')");
  other.close();
  assert.deepEqual(run(s, 'select count(*) from dept where deptno = 52').rows, [['0']]);
});

test('open cursors survive writes of their session and keep their snapshot', () => {
  const r = s.execute('select deptno from dept order by deptno');
  assert.deepEqual(r.cursor.fetch(1), [['10']]);
  run(s, "insert into dept values (53, 'D', 'L')");
  s.commit();
  assert.deepEqual(r.cursor.fetch(10), [['20'], ['30'], ['40']]);
  assert.equal(r.cursor.exhausted, true);
  // a second cursor opened meanwhile streams alongside
  const a = s.execute('select empno from emp order by empno');
  const b = s.execute('select deptno from dept order by deptno');
  assert.deepEqual(a.cursor.fetch(2), [['7369'], ['7499']]);
  assert.deepEqual(b.cursor.fetch(2), [['10'], ['20']]);
  a.cursor.close();
  b.cursor.close();
  run(s, 'delete from dept where deptno = 53');
  s.commit();
});

test('fetch reports the end with the last batch', () => {
  const r = s.execute('select deptno from dept');
  assert.equal(r.cursor.fetch(4).length, 4);
  assert.equal(r.cursor.exhausted, true);
  const q = s.execute('select deptno from dept');
  assert.equal(q.cursor.fetch(3).length, 3);
  assert.equal(q.cursor.exhausted, false);
  q.cursor.close();
  q.cursor.close();
});

test('a failing row: the rows before it come first, the error with the next fetch', () => {
  const r = s.execute('select 10 / (deptno - 30) from dept order by deptno');
  assert.deepEqual(r.cursor.fetch(10), [['-0.5'], ['-1']]);
  assert.throws(() => r.cursor.fetch(10), { code: 1476 });
  assert.equal(errorCode(s, 'select 1 / (deptno - 10) from dept order by deptno'), 1476);
});

test('savepoints and PL/SQL blocks', () => {
  run(s, "insert into dept values (54, 'A', 'B')");
  run(s, 'savepoint sp1');
  run(s, "insert into dept values (55, 'A2', 'B')");
  run(s, 'rollback to savepoint sp1');
  assert.deepEqual(run(s, 'select count(*) from dept where deptno >= 54').rows, [['1']]);
  assert.deepEqual(run(s, "begin delete from dept where deptno = 54; commit; end;"), { kind: 'plsql' });
  assert.deepEqual(run(s, 'begin null; end;'), { kind: 'plsql' });
  assert.equal(errorCode(s, 'rollback to nosuch'), 1086);
});

test('DDL: CREATE TABLE AS SELECT keeps types, views, indexes, truncate, drop', () => {
  run(s, 'create table ctas as select empno, ename, hiredate, sal * 2 dbl from emp where deptno = 10');
  assert.deepEqual(run(s, "select column_name, data_type, data_precision, data_scale, nullable from user_tab_columns where table_name = 'CTAS' order by column_id").rows, [
    ['EMPNO', 'NUMBER', '4', '0', 'N'], ['ENAME', 'VARCHAR2', null, null, 'Y'], ['HIREDATE', 'DATE', null, null, 'Y'], ['DBL', 'NUMBER', null, null, 'Y'],
  ]);
  assert.deepEqual(run(s, 'select count(*), sum(dbl) from ctas').rows, [['3', '17500']]);
  assert.equal(errorCode(s, 'create table ctas2 as select sal * 2 from emp'), 998);
  run(s, 'create or replace view v_ctas as select ename, dbl from ctas where dbl > 3000');
  assert.deepEqual(run(s, 'select * from v_ctas order by 1').rows, [['CLARK', '4900'], ['KING', '10000']]);
  run(s, 'create or replace view v_ctas (who) as select ename from ctas');
  assert.deepEqual(run(s, 'select who from v_ctas order by 1').rows, [['CLARK'], ['KING'], ['MILLER']]);
  assert.equal(errorCode(s, 'create view v_ctas as select 1 x from dual'), 955);
  run(s, 'create unique index ctas_ix on ctas (ename)');
  assert.equal(errorCode(s, "insert into ctas (empno, ename) values (1, 'KING')"), 1);
  run(s, 'truncate table ctas');
  assert.deepEqual(run(s, 'select count(*) from ctas').rows, [['0']]);
  run(s, 'drop view v_ctas');
  run(s, 'drop index ctas_ix');
  run(s, 'drop table ctas');
  assert.equal(errorCode(s, 'select * from ctas'), 942);
});

const DDL_ERRORS = [
  ['name in use', 'create table dept (x number)', 955],
  ['duplicate column', 'create table dup (a number, a number)', 957],
  ['two LONG columns', 'create table longs (a long, b long raw)', 1754],
  ['two primary keys', 'create table pk2 (a number primary key, b number primary key)', 2260],
  ['unknown type', 'create table bad (a varchar3(5))', 902],
  ['VARCHAR2 without length', 'create table bad (a varchar2)', 906],
  ['reference to a missing table', 'create table bad (a number references nosuch)', 942],
  ['reference without a key', 'create table bad (a number references bonus)', 2268],
  ['index on an indexed column list', 'create index emp_deptno_ix2 on emp (deptno)', 1408],
  ['drop a key index', 'drop index pk_emp', 2429],
  ['drop a referenced table', 'drop table dept', 2449],
  ['truncate a referenced table', 'truncate table dept', 2266],
  ['drop a missing table', 'drop table nosuch', 942],
  ['bind variables in DDL', 'create table b (a number default :1)', 1027],
  ['unsupported DDL', 'create sequence s1', 3001],
  ['unique index over duplicates', 'create unique index emp_job_uk on emp (job)', 1452],
];

test('DDL errors', async (t) => {
  for (const [name, sql, code] of DDL_ERRORS) {
    await t.test(name, () => assert.equal(errorCode(s, sql, [1]), code, sql));
  }
});

test('the session time zone: local time zone values, zone-less timestamps and the session clock follow it', () => {
  const other = env.backend.openSession({ user: 'scott' });
  run(other, 'create table tz (id number, ts timestamp, tstz timestamp with time zone, ltz timestamp with local time zone)');
  run(other, "insert into tz values (1, TIMESTAMP '2024-01-15 12:00:00', TIMESTAMP '2024-01-15 12:00:00 +02:00', TIMESTAMP '2024-01-15 12:00:00 +00:00')");
  const cases = [
    // zone, SESSIONTIMEZONE, row 1's local time zone value as the session sees it, row 2 as stored in that zone
    ['+00:00', '+00:00', '2024-01-15 12:00:00.000000000'],
    ['-03:30', '-03:30', '2024-01-15 08:30:00.000000000'],
    ['Asia/Kolkata', 'Asia/Kolkata', '2024-01-15 17:30:00.000000000'],
    ['DBTIMEZONE', '+00:00', '2024-01-15 12:00:00.000000000'],
  ];
  for (const [zone, shown, ltz] of cases) {
    run(other, `alter session set time_zone = '${zone}'`.replace("'DBTIMEZONE'", 'DBTIMEZONE'));
    assert.deepEqual(run(other, 'select sessiontimezone, ts, ltz from tz where id = 1').rows,
      [[shown, '2024-01-15 12:00:00.000000000', ltz]], zone);
  }
  // A zone-less value stored into a zoned column is in the session's zone; the plain TIMESTAMP never moves.
  run(other, "alter session set time_zone = '+05:30'");
  run(other, "insert into tz values (2, TIMESTAMP '2024-07-15 12:00:00', TIMESTAMP '2024-07-15 12:00:00', TIMESTAMP '2024-07-15 12:00:00')");
  assert.deepEqual(run(other, 'select ts, tstz, ltz from tz where id = 2').rows,
    [['2024-07-15 12:00:00.000000000', '2024-07-15 12:00:00.000000000 +05:30', '2024-07-15 12:00:00.000000000']]);
  run(other, "alter session set time_zone = 'UTC'");
  assert.deepEqual(run(other, 'select ltz from tz where id = 2').rows, [['2024-07-15 06:30:00.000000000']]);
  // The session clock: CURRENT_DATE is SYSDATE moved into the session zone.
  run(other, "alter session set time_zone = '+10:00'");
  assert.deepEqual(run(other, 'select round((current_date - sysdate) * 24) from dual').rows, [['10']]);
  assert.equal(errorCode(other, "alter session set time_zone = 'Mars/Olympus'"), 1882);
  assert.equal(errorCode(other, "alter session set time_zone = '+15:00'"), 1874);
  other.rollback();
  other.close();
});

test('ALTER SESSION sets the NLS formats used for implicit conversions', () => {
  const other = env.backend.openSession({ user: 'scott' });
  run(other, "alter session set nls_date_format = 'YYYY-MM-DD'");
  assert.deepEqual(run(other, 'select to_char(hiredate) from emp where empno = 7839').rows, [['1981-11-17']]);
  assert.deepEqual(run(other, "select ename from emp where hiredate = '1981-11-17'").rows, [['KING']]);
  assert.equal(errorCode(other, "alter session set nls_numeric_characters = ',.'"), 3001);
  assert.equal(errorCode(other, 'alter session set current_schema = nobody'), 1435);
  other.close();
});
