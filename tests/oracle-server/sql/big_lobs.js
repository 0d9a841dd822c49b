'use strict';
// SCOTT.BIG_CLOB and SCOTT.BIG_CHUNKS for the LOB benchmark: N documents of DOC_CHARS characters, once as one
// CLOB per row and once as the same characters cut into VARCHAR2(4000) pieces, one row per piece (ID, SEQ from 1).
// The texts are deterministic (row number, then a fixed text), so both tables hold exactly the same bytes.

const { ensureUser, recordObject } = require('./ddl');

const DOC_CHARS = 102400;
const PIECE = 4000;

function docText(base, n) {
  const head = `document ${String(n).padStart(8, '0')}\n`;
  return head + base.slice(0, DOC_CHARS - head.length);
}

function baseText() {
  const line = 'The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs. 0123456789\n';
  return line.repeat(Math.ceil(DOC_CHARS / line.length));
}

function ensureBigLobs(backend, rows) {
  const db = backend.admin;
  const tables = {
    BIG_CLOB: '"ID" "NUMBER(10)" NOT NULL, "DOC" "CLOB", CONSTRAINT "PK_BIG_CLOB" PRIMARY KEY ("ID")',
    BIG_CHUNKS: '"ID" "NUMBER(10)" NOT NULL, "SEQ" "NUMBER(4)" NOT NULL, "PIECE" "VARCHAR2(4000)", '
      + 'CONSTRAINT "PK_BIG_CHUNKS" PRIMARY KEY ("ID", "SEQ")',
  };
  const exists = (name) => db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?").get(name);
  if (exists('SCOTT.BIG_CLOB') && exists('SCOTT.BIG_CHUNKS')) {
    const n = Number(db.prepare('SELECT COUNT(*) FROM "SCOTT.BIG_CLOB"').pluck().get());
    if (n === rows) return false;
  }
  const base = baseText();
  const tx = db.transaction(() => {
    ensureUser(db, 'SCOTT');
    for (const [name, cols] of Object.entries(tables)) {
      if (exists(`SCOTT.${name}`)) {
        db.exec(`DROP TABLE "SCOTT.${name}"`);
        db.prepare("DELETE FROM \"ORA$CONSTRAINTS\" WHERE OWNER = 'SCOTT' AND TABLE_NAME = ?").run(name);
        db.prepare("DELETE FROM \"ORA$OBJECTS\" WHERE OWNER = 'SCOTT' AND OBJECT_NAME IN (?, ?)").run(name, `PK_${name}`);
      }
      db.exec(`CREATE TABLE "SCOTT.${name}" (${cols})`);
      const keys = name === 'BIG_CLOB' ? ['ID'] : ['ID', 'SEQ'];
      db.prepare('INSERT OR REPLACE INTO "ORA$CONSTRAINTS" (OWNER, CONSTRAINT_NAME, CONSTRAINT_TYPE, TABLE_NAME, COLUMNS, GENERATED, SEQ) VALUES (?, ?, ?, ?, ?, ?, ?)')
        .run('SCOTT', `PK_${name}`, 'P', name, JSON.stringify(keys), 'USER NAME', 1000001);
      recordObject(db, 'SCOTT', name, 'TABLE');
      recordObject(db, 'SCOTT', `PK_${name}`, 'INDEX');
    }
    const clob = db.prepare('INSERT INTO "SCOTT.BIG_CLOB" VALUES (?, ?)');
    const chunk = db.prepare('INSERT INTO "SCOTT.BIG_CHUNKS" VALUES (?, ?, ?)');
    for (let n = 1; n <= rows; n++) {
      const doc = docText(base, n);
      clob.run(n, doc);
      for (let at = 0, seq = 1; at < doc.length; at += PIECE, seq++) chunk.run(n, seq, doc.slice(at, at + PIECE));
    }
  });
  tx();
  backend.ddlEpoch++;
  return true;
}

module.exports = { ensureBigLobs, DOC_CHARS, PIECE };
