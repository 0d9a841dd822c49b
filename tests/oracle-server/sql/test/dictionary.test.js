'use strict';
// The dictionary as the product reads it: the exact statement texts of the Oracle dictionary of the product
// (schemas, current schema, column types, table info with indexes and primary key) and the ALL_/USER_ views
// they rest on, derived from the SQLite schema with the Oracle types kept.

const test = require('node:test');
const assert = require('node:assert/strict');
const { openBackend, run } = require('../testkit');
const { VIEWS } = require('../dictionary');

let env;
let s;
test.before(() => {
  env = openBackend({ users: ['scott', { name: 'hr' }] });
  s = env.backend.openSession({ user: 'SCOTT' });
  run(s, `create table dict_t (
    id number(10) constraint dict_t_pk primary key,
    plain number,
    whole integer,
    price number(12,2) default 0,
    name varchar2(20) not null,
    wide varchar2(30 char),
    created date default sysdate,
    updated date default sysdate not null,
    stamp timestamp(3),
    code char(4),
    doc clob,
    parent number(10) constraint dict_t_fk references dict_t (id) on delete cascade,
    constraint dict_t_uk unique (name, code))`);
  run(s, 'create index dict_t_ix on dict_t (created desc, name)');
});
test.after(() => env.cleanup());

// statement texts exactly as the product builds them (note the double blanks)
const SCHEMAS = "select username from sys.all_users  union all  select 'PUBLIC' username from dual  order by 1";
const CURRENT = "select SYS_CONTEXT('USERENV','CURRENT_SCHEMA') CURRENT_SCHEMA from dual";
const fieldTypes = (table, schema) => `SELECT COLUMN_NAME,DATA_TYPE FROM ALL_TAB_COLUMNS WHERE TABLE_NAME='${table}' ${schema ? ` and OWNER='${schema}' ` : ''} order by COLUMN_ID`;
const columns = (table, schema) => `SELECT COLUMN_NAME,DATA_TYPE,CHAR_LENGTH,DATA_PRECISION,DATA_SCALE, NULLABLE, DATA_DEFAULT FROM ALL_TAB_COLUMNS WHERE TABLE_NAME='${table}' ${schema ? ` and OWNER='${schema}' ` : ''} order by COLUMN_ID`;
const indexes = (table, schema) => `SELECT c.column_name, i.index_name, i.uniqueness FROM user_ind_columns c, user_indexes i where c.index_name=i.index_name and c.table_name=i.table_name and i.TABLE_NAME='${table}' ${schema ? ` and i.TABLE_OWNER='${schema}' ` : ''}`;
const primaryKey = (table, schema) => `SELECT cols.column_name FROM all_constraints cons, all_cons_columns cols WHERE cons.constraint_type = 'P' AND cons.constraint_name = cols.constraint_name AND cons.table_name = cols.table_name AND cons.owner = cols.owner AND cons.table_name='${table}' ${schema ? `AND cons.owner='${schema}' ` : ''}`;

test('schemas: the users plus PUBLIC, sorted', () => {
  const r = run(s, SCHEMAS);
  assert.deepEqual(r.rows.map((x) => x[0]), ['HR', 'PUBLIC', 'SCOTT', 'SYS', 'SYSTEM']);
  assert.equal(r.columns[0].name, 'USERNAME');
});

test('current schema follows ALTER SESSION SET CURRENT_SCHEMA', () => {
  const other = env.backend.openSession({ user: 'scott' });
  assert.deepEqual(run(other, CURRENT).rows, [['SCOTT']]);
  assert.equal(run(other, CURRENT).columns[0].name, 'CURRENT_SCHEMA');
  run(other, 'alter session set current_schema = HR');
  assert.deepEqual(run(other, CURRENT).rows, [['HR']]);
  other.close();
});

test('column types as Oracle names them, with and without owner', () => {
  const expected = [['ID', 'NUMBER'], ['PLAIN', 'NUMBER'], ['WHOLE', 'NUMBER'], ['PRICE', 'NUMBER'], ['NAME', 'VARCHAR2'],
    ['WIDE', 'VARCHAR2'], ['CREATED', 'DATE'], ['UPDATED', 'DATE'], ['STAMP', 'TIMESTAMP(3)'], ['CODE', 'CHAR'], ['DOC', 'CLOB'], ['PARENT', 'NUMBER']];
  assert.deepEqual(run(s, fieldTypes('DICT_T', 'SCOTT')).rows, expected);
  assert.deepEqual(run(s, fieldTypes('DICT_T', '')).rows, expected);
  const all = run(s, fieldTypes('ALL_TYPES', 'SCOTT')).rows.map((r) => r[1]);
  assert.deepEqual(all, ['NUMBER', 'VARCHAR2', 'CHAR', 'NVARCHAR2', 'NCHAR', 'NUMBER', 'NUMBER', 'FLOAT', 'BINARY_FLOAT',
    'BINARY_DOUBLE', 'DATE', 'TIMESTAMP(9)', 'TIMESTAMP(6) WITH TIME ZONE', 'TIMESTAMP(6) WITH LOCAL TIME ZONE',
    'INTERVAL YEAR(4) TO MONTH', 'INTERVAL DAY(5) TO SECOND(9)', 'RAW', 'LONG', 'CLOB', 'NCLOB', 'BLOB', 'ROWID']);
});

test('table info columns: lengths, precision and scale, nullability, default texts', () => {
  const r = run(s, columns('DICT_T', 'SCOTT'));
  assert.deepEqual(r.columns.map((c) => c.name), ['COLUMN_NAME', 'DATA_TYPE', 'CHAR_LENGTH', 'DATA_PRECISION', 'DATA_SCALE', 'NULLABLE', 'DATA_DEFAULT']);
  assert.equal(r.columns[6].type, 'LONG');
  assert.deepEqual(r.rows, [
    ['ID', 'NUMBER', '0', '10', '0', 'N', null],
    ['PLAIN', 'NUMBER', '0', null, null, 'Y', null], // the product reads this as number(,)
    ['WHOLE', 'NUMBER', '0', null, '0', 'Y', null], // INTEGER: number(,0)
    ['PRICE', 'NUMBER', '0', '12', '2', 'Y', '0'], // "default 0," as written
    ['NAME', 'VARCHAR2', '20', null, null, 'N', null],
    ['WIDE', 'VARCHAR2', '30', null, null, 'Y', null],
    ['CREATED', 'DATE', '0', null, null, 'Y', 'sysdate'],
    ['UPDATED', 'DATE', '0', null, null, 'N', 'sysdate '], // the blank before NOT NULL belongs to the text
    ['STAMP', 'TIMESTAMP(3)', '0', null, '3', 'Y', null],
    ['CODE', 'CHAR', '4', null, null, 'Y', null],
    ['DOC', 'CLOB', '0', null, null, 'Y', null],
    ['PARENT', 'NUMBER', '0', '10', '0', 'Y', null],
  ]);
});

test('table info indexes: every column of every index, unique or not', () => {
  const rows = run(s, indexes('DICT_T', 'SCOTT')).rows;
  const byIndex = {};
  for (const [col, idx, uniq] of rows) {
    byIndex[idx] = byIndex[idx] || { cols: [], uniq };
    byIndex[idx].cols.push(col);
  }
  assert.deepEqual(byIndex, {
    DICT_T_IX: { cols: ['CREATED', 'NAME'], uniq: 'NONUNIQUE' },
    DICT_T_PK: { cols: ['ID'], uniq: 'UNIQUE' },
    DICT_T_UK: { cols: ['NAME', 'CODE'], uniq: 'UNIQUE' },
  });
  assert.deepEqual(run(s, indexes('DICT_T', '')).rows.length, 5);
});

test('table info primary key', () => {
  assert.deepEqual(run(s, primaryKey('DICT_T', 'SCOTT')).rows, [['ID']]);
  assert.deepEqual(run(s, primaryKey('EMP', '')).rows, [['EMPNO']]);
  assert.deepEqual(run(s, primaryKey('BONUS', 'SCOTT')).rows, []);
});

test('a table name in double quotes is not found by the dictionary text', () => {
  // the product strips the quotes itself; the dictionary holds EMP
  assert.deepEqual(run(s, fieldTypes('"EMP"', 'SCOTT')).rows, []);
  assert.equal(run(s, fieldTypes('EMP', 'SCOTT')).rows.length, 8);
});

test('tables, views, indexes and constraints of the sample schema', () => {
  assert.deepEqual(run(s, "select table_name from all_tables where owner = 'SCOTT' order by 1").rows.map((r) => r[0]),
    ['ALL_TYPES', 'ALL_TYPES_LR', 'BONUS', 'DEPT', 'DICT_T', 'EMP', 'SALGRADE']);
  assert.deepEqual(run(s, 'select view_name, text from user_views').rows,
    [['EMP_DEPT', 'SELECT e.EMPNO, e.ENAME, e.JOB, d.DNAME, d.LOC FROM EMP e JOIN DEPT d ON e.DEPTNO = d.DEPTNO']]);
  assert.deepEqual(run(s, "select column_name, column_position, descend from all_ind_columns where index_name = 'EMP_JOB_ENAME_IX' order by column_position").rows,
    [['JOB', '1', 'ASC'], ['ENAME', '2', 'DESC']]);
  assert.deepEqual(run(s, "select constraint_name, constraint_type, r_owner, r_constraint_name, delete_rule from all_constraints where table_name = 'DICT_T' and constraint_type <> 'C' order by 1").rows,
    [['DICT_T_FK', 'R', 'SCOTT', 'DICT_T_PK', 'CASCADE'], ['DICT_T_PK', 'P', null, null, null], ['DICT_T_UK', 'U', null, null, null]]);
  assert.deepEqual(run(s, "select search_condition from user_constraints where table_name = 'DICT_T' and constraint_type = 'C' order by 1").rows, [['"NAME" IS NOT NULL'], ['"UPDATED" IS NOT NULL']]);
  assert.deepEqual(run(s, "select column_name, position from all_cons_columns where constraint_name = 'DICT_T_UK' order by position").rows,
    [['NAME', '1'], ['CODE', '2']]);
  assert.deepEqual(run(s, "select object_type, count(*) from user_objects group by object_type order by 1").rows,
    [['INDEX', '10'], ['TABLE', '7'], ['VIEW', '1']]);
});

test('version and NLS views', () => {
  const v = run(s, 'select banner, banner_full from v$version').rows[0];
  assert.match(v[0], /^Oracle Database 23ai/);
  assert.deepEqual(run(s, 'select version from product_component_version').rows, [['23.0.0.0.0']]);
  assert.deepEqual(run(s, "select value from nls_database_parameters where parameter = 'NLS_CHARACTERSET'").rows, [['AL32UTF8']]);
});

test('the dictionary follows DDL at once', () => {
  const q = "select count(*) from user_tables where table_name = 'DICT_NEW'";
  assert.deepEqual(run(s, q).rows, [['0']]);
  run(s, 'create table dict_new (x number)');
  assert.deepEqual(run(s, q).rows, [['1']]);
  run(s, 'drop table dict_new');
  assert.deepEqual(run(s, q).rows, [['0']]);
});

test('every dictionary view answers select * with rows as wide as its columns', () => {
  for (const name of Object.keys(VIEWS)) {
    const r = run(s, `select * from ${name}`);
    assert.equal(r.columns.length, VIEWS[name].cols.length, name);
    for (const row of r.rows) assert.equal(row.length, r.columns.length, name);
  }
});
