'use strict';
// The many-small-tables data set of bench/run: COUNT tables SCOTT.T001, T002, ...
// of ROWS rows each, and SCOTT.T_ALL holding all their rows in one table, as a
// seed script for the Oracle test server (--seed). Every table has the same
// five columns; row i of table k has the ID (k - 1) * ROWS + i, so T_ALL is
// the union of the small tables.
//
//   node bench/tables/tables.js [COUNT] [ROWS] > tables.sql

const COLUMNS = ['ID', 'NAME', 'AMOUNT', 'CREATED', 'NOTE'];
const ALL = 'T_ALL';

function tableName(k) {
  return `T${String(k).padStart(3, '0')}`;
}

function tableNames(count) {
  return Array.from({ length: count }, (_, i) => tableName(i + 1));
}

function createTable(name) {
  return `CREATE TABLE ${name} (ID NUMBER(10) NOT NULL, NAME VARCHAR2(40), AMOUNT NUMBER(12,2), ` +
    `CREATED DATE, NOTE VARCHAR2(100), CONSTRAINT PK_${name} PRIMARY KEY (ID));`;
}

// The first table's rows are written out; every further table and T_ALL copy
// them with the IDs moved on, which keeps the script small and the server's
// start quick.
function seedSql(count, rows) {
  const out = [createTable(tableName(1))];
  for (let i = 1; i <= rows; i++) {
    const day = String(1 + (i % 28)).padStart(2, '0');
    const note = i % 4 === 0 ? 'NULL' : `'note ${i}, it''s row ${i}'`;
    out.push(`INSERT INTO ${tableName(1)} (${COLUMNS.join(', ')}) VALUES (${i}, 'name ${i}', ${(i * 37) % 10000 / 100}, ` +
      `TO_DATE('2024-03-${day} ${String(i % 24).padStart(2, '0')}:15:30', 'YYYY-MM-DD HH24:MI:SS'), ${note});`);
  }
  const copy = (to, k) => `INSERT INTO ${to} (${COLUMNS.join(', ')}) SELECT ID + ${(k - 1) * rows}, ` +
    `NAME, AMOUNT, CREATED, NOTE FROM ${tableName(1)};`;
  for (let k = 2; k <= count; k++) out.push(createTable(tableName(k)), copy(tableName(k), k));
  out.push(createTable(ALL));
  for (let k = 1; k <= count; k++) out.push(copy(ALL, k));
  return `${out.join('\n')}\n`;
}

module.exports = { COLUMNS, ALL, tableNames, seedSql };

if (require.main === module) {
  const count = Number(process.argv[2] || 300), rows = Number(process.argv[3] || 100);
  process.stdout.write(seedSql(count, rows));
}
