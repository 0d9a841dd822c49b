'use strict';
// SCOTT.BIG: N generated rows of ten mixed columns for benchmarks. The rows are produced inside SQLite by a
// recursive query in one transaction (about a second per million rows) in exactly the storage forms the
// column conversions would give, so reading them back goes through the normal path.

const { ensureUser, recordObject } = require('./ddl');

const COLUMNS = [
  ['ID', 'NUMBER(10)', 'NOT NULL'],
  ['NAME', 'VARCHAR2(40)', ''],
  ['AMOUNT', 'NUMBER(12,2)', ''],
  ['QTY', 'NUMBER', ''],
  ['CREATED', 'DATE', ''],
  ['UPDATED_AT', 'TIMESTAMP(6)', ''],
  ['CODE', 'CHAR(8)', ''],
  ['RATIO', 'BINARY_DOUBLE', ''],
  ['NOTE', 'VARCHAR2(200)', ''],
  ['FLAG', 'NUMBER(1)', ''],
];

// Values are deterministic functions of the row number n (1-based).
const SELECT = `
WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < ?)
SELECT
  n,
  'name ' || n,
  CASE WHEN (n * 7919) % 100000 % 100 = 0 THEN (n * 7919) % 100000 / 100 ELSE ((n * 7919) % 100000) / 100.0 END,
  CASE WHEN n % 10 = 0 THEN NULL ELSE n % 1000 - 500 END,
  strftime('%Y-%m-%d %H:%M:%S', 946684800 + n * 3607, 'unixepoch'),
  strftime('%Y-%m-%d %H:%M:%S', 946684800 + n * 61, 'unixepoch') || '.' || printf('%06d', (n * 389) % 1000000) || '000',
  printf('C%07d', n % 10000000),
  n / 7.0,
  CASE WHEN n % 3 = 0 THEN NULL ELSE 'note for row ' || n || ' with some text' END,
  n % 2
FROM seq`;

function quote(s) {
  return `"${s}"`;
}

function ensureBig(backend, rows) {
  const db = backend.admin;
  const phys = 'SCOTT.BIG';
  const exists = db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?").get(phys);
  if (exists) {
    const n = Number(db.prepare(`SELECT COUNT(*) FROM ${quote(phys)}`).pluck().get());
    if (n === rows) return false;
  }
  const tx = db.transaction(() => {
    if (exists) {
      db.exec(`DROP TABLE ${quote(phys)}`);
      db.prepare("DELETE FROM \"ORA$CONSTRAINTS\" WHERE OWNER = 'SCOTT' AND TABLE_NAME = 'BIG'").run();
      db.prepare("DELETE FROM \"ORA$OBJECTS\" WHERE OWNER = 'SCOTT' AND OBJECT_NAME IN ('BIG', 'PK_BIG')").run();
    }
    const cols = COLUMNS.map(([n, t, extra]) => `${quote(n)} ${quote(t)}${extra ? ' ' + extra : ''}`);
    db.exec(`CREATE TABLE ${quote(phys)} (${cols.join(', ')}, CONSTRAINT "PK_BIG" PRIMARY KEY ("ID"))`);
    db.prepare(`INSERT INTO ${quote(phys)} ${SELECT}`).run(rows);
    ensureUser(db, 'SCOTT');
    db.prepare('INSERT OR REPLACE INTO "ORA$CONSTRAINTS" (OWNER, CONSTRAINT_NAME, CONSTRAINT_TYPE, TABLE_NAME, COLUMNS, GENERATED, SEQ) VALUES (?, ?, ?, ?, ?, ?, ?)')
      .run('SCOTT', 'PK_BIG', 'P', 'BIG', JSON.stringify(['ID']), 'USER NAME', 1000000);
    recordObject(db, 'SCOTT', 'BIG', 'TABLE');
    recordObject(db, 'SCOTT', 'PK_BIG', 'INDEX');
  });
  tx();
  backend.ddlEpoch++;
  return true;
}

module.exports = { ensureBig, COLUMNS };
