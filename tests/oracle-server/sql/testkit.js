'use strict';
// Shared set-up for the SQL-side tests (test/): a backend on a fresh SQLite file in a temporary folder and a helper
// that runs one statement and returns its column metadata and all rows.

const fs = require('fs');
const os = require('os');
const path = require('path');
const { Backend } = require('./backend');

function tempDir() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'ora-sql-'));
}

function openBackend(opts = {}) {
  const dir = tempDir();
  const backend = new Backend(Object.assign({ dbFile: path.join(dir, 'test.db') }, opts));
  return { backend, dir, cleanup: () => { backend.close(); fs.rmSync(dir, { recursive: true, force: true }); } };
}

function run(session, sql, binds = []) {
  const r = session.execute(sql, binds);
  if (r.kind !== 'query') return r;
  const rows = [];
  for (;;) {
    const batch = r.cursor.fetch(500);
    rows.push(...batch);
    if (batch.length < 500) break;
  }
  return { kind: 'query', columns: r.columns, rows };
}

// runs sql and returns the ORA code it fails with (or null)
function errorCode(session, sql, binds = []) {
  try {
    run(session, sql, binds);
    return null;
  } catch (e) {
    if (typeof e.code !== 'number') throw e;
    return e.code;
  }
}

module.exports = { openBackend, run, errorCode, tempDir };
