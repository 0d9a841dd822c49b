'use strict';
// Oracle queries in, rows and describe metadata out: the translation table of the SQL side, run against the
// sample schema SCOTT. Each case names the behaviour it pins down.

const test = require('node:test');
const assert = require('node:assert/strict');
const { openBackend, run, errorCode } = require('../testkit');

let env;
let s;
test.before(() => {
  env = openBackend();
  s = env.backend.openSession({ user: 'scott' });
});
test.after(() => env.cleanup());

const QUERIES = [
  // [name, sql, binds, expected rows]
  ['probe statement', 'select sysdate from dual', [], null],
  ['field names query', 'select * from "SCOTT"."EMP" where 1=0', [], []],
  ['quoted column list of a table source', 'select "EMPNO","ENAME" from "SCOTT"."EMP" where ROWNUM <= 1', [], [['7369', 'SMITH']]],
  ['date column with a format keeps its name', `select to_char("HIREDATE",'yyyy-mm-dd hh24:mi:ss') "HIREDATE" from "SCOTT"."EMP" where ROWNUM <= 1`, [], [['1980-12-17 00:00:00']]],
  ['number column with a format', `select ltrim(to_char("SAL",'99999.99')) "SAL" from "SCOTT"."EMP" where "EMPNO" = 7369`, [], [['800.00']]],
  ['count statement of a table', 'select count(1) from "SCOTT"."SALGRADE"', [], [['5']]],
  ['DUAL star', 'select * from dual', [], [['X']]],
  ['SYS.DUAL', 'select dummy from sys.dual', [], [['X']]],
  ['count of a wrapped query (count query of the readers)', 'select count(1) from (select * from "SCOTT"."EMP") a', [], [['14']]],
  ['quoted schema.table', 'select count(*) from "SCOTT"."DEPT"', [], [['4']]],
  ['ROWNUM limit, table order', 'select ename from emp where ROWNUM <= 3', [], [['SMITH'], ['ALLEN'], ['WARD']]],
  ['ROWNUM < n', 'select empno from emp where rownum < 3', [], [['7369'], ['7499']]],
  ['ROWNUM = 1', 'select empno from emp where rownum = 1', [], [['7369']]],
  ['ROWNUM > 1 is always empty', 'select empno from emp where rownum > 1', [], []],
  ['ROWNUM limit from a bind', 'select empno from emp where rownum <= :n', [2], [['7369'], ['7499']]],
  ['ROWNUM with another condition', 'select ename from emp where (deptno = 30) and ROWNUM <= 2', [], [['ALLEN'], ['WARD']]],
  ['ROWNUM counts before ORDER BY', 'select ename from emp where rownum <= 3 order by ename', [], [['ALLEN'], ['SMITH'], ['WARD']]],
  ['ROWNUM counts before GROUP BY', 'select deptno, count(*) from emp where rownum <= 5 group by deptno order by deptno', [], [['20', '2'], ['30', '3']]],
  ['ROWNUM around a sorted subquery (top-n)', 'select * from (select ename, sal from emp order by sal desc, ename) where rownum <= 3', [], [['KING', '5000'], ['FORD', '3000'], ['SCOTT', '3000']]],
  ['ROWNUM pagination', 'select ename, rnum from (select a.*, rownum rnum from (select ename from emp order by ename) a where rownum <= 6) where rnum > 4', [], [['FORD', '5'], ['JAMES', '6']]],
  ['ROWNUM in the select list', 'select rownum, ename from emp where rownum < 3', [], [['1', 'SMITH'], ['2', 'ALLEN']]],
  ['FETCH FIRST after ORDER BY', 'select ename from emp order by sal desc, ename fetch first 2 rows only', [], [['KING'], ['FORD']]],
  ['OFFSET', 'select ename from emp order by sal, ename offset 12 rows', [], [['SCOTT'], ['KING']]],
  ['column list with aliases', 'select e.ename "Name", e.sal * 12 as annual from emp e where empno = 7839', [], [['KING', '60000']]],
  ['join with ON', 'select e.ename, d.dname from emp e join dept d on e.deptno = d.deptno where d.loc = :loc order by 1', ['NEW YORK'], [['CLARK', 'ACCOUNTING'], ['KING', 'ACCOUNTING'], ['MILLER', 'ACCOUNTING']]],
  ['comma join', 'select count(*) from emp e, dept d where e.deptno = d.deptno and d.deptno = 20', [], [['5']]],
  ['left join keeps unmatched rows', 'select d.deptno, count(e.empno) from dept d left join emp e on e.deptno = d.deptno group by d.deptno order by 1', [], [['10', '3'], ['20', '5'], ['30', '6'], ['40', '0']]],
  ['join USING', 'select deptno, dname from emp join dept using (deptno) where empno = 7369', [], [['20', 'RESEARCH']]],
  ['correlated EXISTS', 'select deptno from dept d where not exists (select 1 from emp e where e.deptno = d.deptno)', [], [['40']]],
  ['IN subquery', "select ename from emp where deptno in (select deptno from dept where loc = 'CHICAGO') and sal > 1500 order by 1", [], [['ALLEN'], ['BLAKE']]],
  ['scalar subquery', 'select (select dname from dept where deptno = 10) from dual', [], [['ACCOUNTING']]],
  ['BETWEEN and IN list', "select ename from emp where sal between 1000 and 1300 and job in ('CLERK', 'SALESMAN') order by 1", [], [['ADAMS'], ['MARTIN'], ['MILLER'], ['WARD']]],
  ['LIKE is case-sensitive', "select count(*) from emp where ename like 's%'", [], [['0']]],
  ['LIKE with ESCAPE', "select count(*) from dual where 'a_b' like 'a\\_b' escape '\\'", [], [['1']]],
  ['NULL handling: IS NULL and NVL', 'select ename, nvl(comm, -1) from emp where deptno = 30 and (comm is null or comm = 0) order by 1', [], [['BLAKE', '-1'], ['JAMES', '-1'], ['TURNER', '0']]],
  ['empty string is NULL', "select nvl('', 'empty'), nvl2('', 1, 2), length('') from dual", [], [['empty', '2', null]]],
  ['concatenation ignores NULL', "select 'a' || null || 'b', ename || '-' || job from emp where empno = 7369", [], [['ab', 'SMITH-CLERK']]],
  ['GROUP BY, HAVING, ORDER BY aggregate', 'select deptno, count(*), sum(sal), max(sal) from emp group by deptno having count(*) > 3 order by sum(sal) desc', [], [['20', '5', '10875', '3000'], ['30', '6', '9400', '2850']]],
  ['COUNT DISTINCT', 'select count(distinct job) from emp', [], [['5']]],
  ['AVG exact decimal', 'select avg(sal) from emp where deptno = 20', [], [['2175']]],
  ['SUM and AVG in decimal arithmetic', 'select sum(x), avg(x) from (select 0.1 x from dual union all select 0.2 from dual union all select 0.2 from dual)', [], [['0.5', '0.1666666666666666666666666666666666666667']]],
  ['binary float constants', 'select binary_double_infinity, -binary_float_infinity, binary_double_max_normal from dual', [], [[Infinity, -Infinity, 1.7976931348623157e308]]],
  ['DISTINCT', 'select distinct deptno from emp order by 1', [], [['10'], ['20'], ['30']]],
  ['ORDER BY NULLS default like Oracle (nulls last ascending)', 'select comm from emp where deptno = 30 order by comm', [], [['0'], ['300'], ['500'], ['1400'], [null], [null]]],
  ['ORDER BY position and alias', 'select ename n, sal from emp where deptno = 10 order by 2 desc, n', [], [['KING', '5000'], ['CLARK', '2450'], ['MILLER', '1300']]],
  ['UNION ALL / UNION / MINUS / INTERSECT', 'select deptno from dept minus select deptno from emp', [], [['40']]],
  ['UNION with ORDER BY', "select 'b' x from dual union select 'a' from dual order by 1", [], [['a'], ['b']]],
  ['WITH clause', 'with d as (select deptno, count(*) c from emp group by deptno) select deptno from d where c >= 5 order by 1', [], [['20'], ['30']]],
  ['CASE', "select ename, case when sal >= 3000 then 'high' when sal >= 2000 then 'mid' else 'low' end from emp where empno in (7839, 7782, 7369) order by empno", [], [['SMITH', 'low'], ['CLARK', 'mid'], ['KING', 'high']]],
  ['DECODE with NULL match', "select decode(comm, null, 'none', 0, 'zero', 'some') from emp where empno in (7369, 7844, 7499) order by empno", [], [['none'], ['some'], ['zero']]],
  ['window function', 'select ename, rank() over (partition by deptno order by sal desc) from emp where deptno = 10 order by 2', [], [['KING', '1'], ['CLARK', '2'], ['MILLER', '3']]],
  ['number vs text comparison converts the text', "select count(*) from emp where deptno = '10'", [], [['3']]],
  ['number bind given as text', 'select ename from emp where empno = :1', ['7788'], [['SCOTT']]],
  ['named binds reused', 'select count(*) from emp where sal >= :lim and comm < :lim', [500], [['2']]],
  ['date literal and date arithmetic', "select ename from emp where hiredate = date '1981-11-17' + 0", [], [['KING']]],
  ['date vs text in the default NLS format', "select ename from emp where hiredate = '17-NOV-81'", [], [['KING']]],
  ['date bind in value form', 'select count(*) from emp where hiredate > :1', ['1982-01-01 00:00:00'], [['3']]],
  ['TO_DATE / TO_CHAR', "select to_char(to_date('2024-02-29 13:05:09', 'YYYY-MM-DD HH24:MI:SS'), 'DD-MON-YYYY HH12:MI:SS AM') from dual", [], [['29-FEB-2024 01:05:09 PM']]],
  ['TO_CHAR of a DATE column in the NLS format', 'select to_char(hiredate) from emp where empno = 7788', [], [['19-APR-87']]],
  ['TO_CHAR number formats (NumberColumnExpression)', "select ltrim(to_char(sal, '999G999D99')), to_char(sal, 'FM9999.00'), to_char(0.5) from emp where empno = 7369", [], [['800.00', '800.00', '.5']]],
  ['date difference in days', "select to_date('2024-03-01','YYYY-MM-DD') - to_date('2024-02-28','YYYY-MM-DD') from dual", [], [['2']]],
  ['TRUNC and ADD_MONTHS', "select trunc(date '2024-05-17', 'MM'), add_months(date '2024-01-31', 1) from dual", [], [['2024-05-01 00:00:00', '2024-02-29 00:00:00']]],
  ['exact decimal division', 'select 7/2, 1/8, 10/4 from dual', [], [['3.5', '0.125', '2.5']]],
  ['decimal arithmetic without binary noise', 'select 0.1 + 0.2, 1.1 * 3, sal * 1.1, sal - 0.01 from emp where empno = 7369', [], [['0.3', '3.3', '880', '799.99']]],
  ['arithmetic on 38-digit numbers stays exact', 'select c_number + 1, c_number * 2, -c_number from all_types where id = 2', [],
    [['-12345678901234567890123456789012345677', '-24691357802469135780246913578024691356', '12345678901234567890123456789012345678']]],
  ['integer arithmetic beyond 64 bits', 'select 9223372036854775807 + 1 from dual', [], [['9223372036854775808']]],
  ['LOB length and substring', 'select dbms_lob.getlength(c_clob), dbms_lob.getlength(c_blob), dbms_lob.substr(c_clob, 5, 2), length(c_nclob) from all_types where id = 2', [], [['40000', '40000', 'lob-é', '40000']]],
  ['MOD, ROUND, TRUNC, ABS, CEIL, FLOOR', 'select mod(-7, 3), round(2.675, 2), trunc(-2.7), abs(-3), ceil(2.1), floor(-2.1) from dual', [], [['-1', '2.68', '-2', '3', '3', '-3']]],
  ['string functions', "select substr('hello', 2, 3), substr('hello', -3), instr('hello', 'l', 1, 2), upper('straße'), lpad('7', 3, '0'), replace('a-b-c', '-'), trim('  x  ') from dual", [], [['ell', 'llo', '4', 'STRAßE', '007', 'abc', 'x']]],
  ['CAST rounds like a column', "select cast('12.345' as number(5,2)), cast(42 as varchar2(5)) from dual", [], [['12.35', '42']]],
  ['USER and current schema', "select user, sys_context('USERENV', 'CURRENT_SCHEMA'), sys_context('userenv', 'session_user') from dual", [], [['SCOTT', 'SCOTT', 'SCOTT']]],
  ['DBTIMEZONE (asked by the driver at connect)', 'SELECT DBTIMEZONE FROM DUAL', [], [['+00:00']]],
  ['timestamp and interval literals', "select timestamp '2020-01-01 10:00:00.5', interval '1-2' year to month, interval '3 4:05:06.25' day to second from dual", [], [['2020-01-01 10:00:00.500000000', '+01-02', '+3 04:05:06.250000000']]],
  ['timestamp difference is an interval', "select timestamp '2020-01-02 00:00:00' - timestamp '2020-01-01 12:00:00' from dual", [], [['+0 12:00:00.000000000']]],
  ['q-quote and national literals', "select q'[it's]', n'ñ' from dual", [], [["it's", 'ñ']]],
  ['view', 'select ename, dname from emp_dept where empno = 7369', [], [['SMITH', 'RESEARCH']]],
  ['blank-padded CHAR comparison with a literal', "select count(*) from all_types where c_char = 'abc'", [], [['1']]],
  ['REGEXP_LIKE', "select count(*) from emp where regexp_like(ename, '^[AB]')", [], [['3']]],
];

test('queries', async (t) => {
  for (const [name, sql, binds, rows] of QUERIES) {
    await t.test(name, () => {
      const r = run(s, sql, binds);
      if (rows) assert.deepEqual(r.rows, rows, sql);
      else assert.equal(r.rows.length, 1, sql);
    });
  }
});

test('describe metadata of columns and expressions', () => {
  const r = run(s, "select empno, ename, hiredate, sal, comm, count(*) over () cnt, sysdate, 'abc', 1+2, to_char(sal) from emp where empno = 7369");
  const pick = (c) => [c.name, c.type, c.size, c.precision, c.scale, c.nullable];
  assert.deepEqual(r.columns.map(pick), [
    ['EMPNO', 'NUMBER', 22, 4, 0, false],
    ['ENAME', 'VARCHAR2', 10, 0, 0, true],
    ['HIREDATE', 'DATE', 7, 0, 0, true],
    ['SAL', 'NUMBER', 22, 7, 2, true],
    ['COMM', 'NUMBER', 22, 7, 2, true],
    ['CNT', 'NUMBER', 22, 0, -127, true],
    ['SYSDATE', 'DATE', 7, 0, 0, true],
    ["'ABC'", 'CHAR', 3, 0, 0, true],
    ['1+2', 'NUMBER', 22, 0, -127, true],
    ['TO_CHAR(SAL)', 'VARCHAR2', 40, 0, 0, true],
  ]);
  const c = run(s, 'select count(*) from emp').columns[0];
  assert.equal(c.name, 'COUNT(*)');
  assert.equal(c.type, 'NUMBER');
});

test('SYSDATE is one value per statement and close to now', () => {
  const r = run(s, 'select sysdate, sysdate, systimestamp from dual').rows[0];
  assert.equal(r[0], r[1]);
  const now = new Date();
  const got = new Date(r[0].replace(' ', 'T') + 'Z');
  assert.ok(Math.abs(got - now) < 5000, `${r[0]} vs ${now.toISOString()}`);
  assert.match(r[2], /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{9} \+00:00$/);
});

test('values with time zones sort and compare by their instant', () => {
  run(s, 'create table tz (id number, t timestamp with time zone)');
  run(s, "insert into tz values (1, timestamp '2020-01-01 10:00:00 +05:00'), (2, timestamp '2020-01-01 08:00:00 -01:00'), (3, timestamp '2020-01-01 08:30:00 +00:00')");
  assert.deepEqual(run(s, 'select id from tz order by t').rows, [['1'], ['3'], ['2']]);
  assert.deepEqual(run(s, "select id from tz where t = timestamp '2020-01-01 04:00:00 -01:00'").rows, [['1']]);
  run(s, 'drop table tz');
});

test('quoted identifiers are exact, unquoted ones upper-case', () => {
  run(s, 'create table "Mixed Case" ("Col One" varchar2(10), "lower" number, UPPERED number)');
  run(s, 'insert into "Mixed Case" values (:1, :2, :3)', ['x', 1, 2]);
  assert.deepEqual(run(s, 'select "Col One", "lower", uppered, "UPPERED" from "Mixed Case"').rows, [['x', '1', '2', '2']]);
  assert.equal(run(s, 'select "Col One" from "Mixed Case"').columns[0].name, 'Col One');
  assert.equal(errorCode(s, 'select lower from "Mixed Case"'), 904);
  assert.equal(errorCode(s, 'select * from "mixed case"'), 942);
  assert.equal(errorCode(s, 'select "uppered" from "Mixed Case"'), 904);
  run(s, 'drop table "Mixed Case"');
});

const ERRORS = [
  // [name, sql, code]
  ['unknown statement', 'frobnicate the table', 900],
  ['empty statement', '   ', 900],
  ['unknown table', 'select * from no_such_table', 942],
  ['table of another case', 'select * from "emp"', 942],
  ['unknown column', 'select nosuch from emp', 904],
  ['unknown qualifier', 'select x.ename from emp e', 904],
  ['table name hidden by its alias', 'select emp.ename from emp e', 904],
  ['unknown function', 'select nosuchfn(1) from dual', 904],
  ['ambiguous column', 'select deptno from emp, dept', 918],
  ['trailing semicolon', 'select * from dual;', 911],
  ['trailing junk', 'select * from dual dual2 dual3', 933],
  ['AS before a table alias', 'select * from emp as e', 933],
  ['missing expression', 'select from dual', 936],
  ['missing FROM', 'select 1', 923],
  ['missing right parenthesis', 'select count(* from dual', 907],
  ['unterminated string', "select 'abc from dual", 1756],
  ['bare column next to an aggregate', 'select ename, count(*) from emp', 937],
  ['column outside GROUP BY', 'select ename, count(*) from emp group by deptno', 979],
  ['aggregate in WHERE', 'select 1 from emp where count(*) > 1', 934],
  ['division by zero', 'select 1/0 from dual', 1476],
  ['text that is no number', "select to_number('abc') from dual", 1722],
  ['implicit conversion of text to number', "select count(*) from emp where empno = 'x'", 1722],
  ['invalid date text', "select to_date('2024-02-30', 'YYYY-MM-DD') from dual", 1839],
  ['date text not matching the format', "select to_date('x', 'YYYY') from dual", 1858],
  ['scalar subquery with two rows', 'select (select ename from emp) from dual', 1427],
  ['missing bind value', 'select * from emp where empno = :1', 1008],
  ['CONNECT BY is not supported', 'select level from dual connect by level < 3', 3001],
  ['MERGE is not supported', 'merge into emp using dual on (1 = 1) when matched then update set sal = 1', 3001],
  ['ROWNUM inside OR is not supported', 'select * from emp where rownum < 3 or empno = 1', 3001],
  ['set operation with different column counts', 'select 1, 2 from dual union select 1 from dual', 1789],
  ['set operation with different types', "select 1 from dual union select 'a' from dual", 1790],
  ['comparison with a CLOB', "select count(*) from all_types where c_clob = 'x'", 932],
  ['LONG in WHERE', "select count(*) from all_types where c_long = 'x'", 997],
];

test('errors carry Oracle codes', async (t) => {
  for (const [name, sql, code] of ERRORS) {
    await t.test(name, () => {
      assert.equal(errorCode(s, sql, []), code, sql);
    });
  }
});

test('errors leave the session usable', () => {
  assert.equal(errorCode(s, 'select * from nope'), 942);
  assert.deepEqual(run(s, 'select count(*) from dept').rows, [['4']]);
});
