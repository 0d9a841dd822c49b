'use strict';
// Copies SCOTT.BIG into a new SQLite table with node-oracledb (thin mode) and
// better-sqlite3: one prepared INSERT, one transaction, rows fetched in
// batches of the given array size. The reference for the command-line copy.
// Run: node bench/copy/node_copy.js PORT ARRAYSIZE SQLITEFILE
// Prints one JSON line with the rows copied.

const oracledb = require('oracledb');
const Database = require('better-sqlite3');

const DDL = `CREATE TABLE BIG (
  ID integer not null primary key, NAME varchar(40), AMOUNT numeric(12,2), QTY integer, CREATED datetime,
  UPDATED_AT datetime, CODE char(8), RATIO real, NOTE varchar(200), FLAG integer)`;

// better-sqlite3 binds numbers, strings, bigints, buffers and null; dates go in as ISO texts.
function bindable(v) {
  return v instanceof Date ? v.toISOString() : v;
}

async function main() {
  const [port, arraySize, file] = [process.argv[2], Number(process.argv[3] || 100), process.argv[4]];
  const conn = await oracledb.getConnection({ user: 'scott', password: 'tiger',
    connectString: `127.0.0.1:${port}/FREEPDB1` });
  const db = new Database(file);
  db.exec(DDL);
  const insert = db.prepare('INSERT INTO BIG VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)');
  const r = await conn.execute('SELECT * FROM SCOTT.BIG', [],
    { resultSet: true, fetchArraySize: arraySize, prefetchRows: arraySize });
  let rows = 0;
  db.exec('BEGIN');
  for (let batch = await r.resultSet.getRows(arraySize); batch.length; batch = await r.resultSet.getRows(arraySize)) {
    for (const row of batch) insert.run(row.map(bindable));
    rows += batch.length;
  }
  db.exec('COMMIT');
  await r.resultSet.close();
  await conn.close();
  db.close();
  console.log(JSON.stringify({ rows }));
}

main().catch((err) => { console.error(err); process.exit(1); });
