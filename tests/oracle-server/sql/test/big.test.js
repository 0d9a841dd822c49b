'use strict';
// SCOTT.BIG for benchmarks: N generated rows of ten mixed columns, rebuilt only when N changes, streamed in
// batches through the normal read path.

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('path');
const fs = require('fs');
const { run, tempDir } = require('../testkit');
const { Backend } = require('../backend');

test('BIG: generated rows, reused for the same N, rebuilt for another', () => {
  const dir = tempDir();
  const file = path.join(dir, 'big.db');
  try {
    let b = new Backend({ dbFile: file, rows: 2500 });
    let s = b.openSession({ user: 'scott' });
    const r = s.execute('select * from big');
    assert.deepEqual(r.columns.map((c) => `${c.name} ${c.type}`), ['ID NUMBER', 'NAME VARCHAR2', 'AMOUNT NUMBER', 'QTY NUMBER',
      'CREATED DATE', 'UPDATED_AT TIMESTAMP', 'CODE CHAR', 'RATIO BINARY_DOUBLE', 'NOTE VARCHAR2', 'FLAG NUMBER']);
    const first = r.cursor.fetch(1000);
    assert.deepEqual(first[0], ['1', 'name 1', '79.19', '-499', '2000-01-01 01:00:07', '2000-01-01 00:01:01.000389000',
      'C0000001', 1 / 7, 'note for row 1 with some text', '1']);
    assert.equal(first[9][3], null); // every tenth QTY is NULL
    let n = first.length;
    while (!r.cursor.exhausted) n += r.cursor.fetch(1000).length;
    assert.equal(n, 2500);
    assert.deepEqual(run(s, "select count(*), min(id), max(id) from big").rows, [['2500', '1', '2500']]);
    assert.deepEqual(run(s, "select constraint_name from user_constraints where table_name = 'BIG' and constraint_type = 'P'").rows, [['PK_BIG']]);
    const created = run(s, "select object_id from user_objects where object_name = 'BIG'").rows[0][0];
    b.close();

    b = new Backend({ dbFile: file, rows: 2500 });
    s = b.openSession({ user: 'scott' });
    assert.deepEqual(run(s, "select object_id from user_objects where object_name = 'BIG'").rows, [[created]]);
    b.close();

    b = new Backend({ dbFile: file, rows: 10 });
    s = b.openSession({ user: 'scott' });
    assert.deepEqual(run(s, 'select count(*) from big').rows, [['10']]);
    b.close();
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
