'use strict';
// Runs the conformance table (../conformance/*.json) through node-oracledb in
// thin mode against the Oracle test server.

const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const H = require('./harness');

const { oracledb } = H;
oracledb.fetchAsString = [oracledb.NUMBER];

const ORA_RE = (code) => new RegExp(`ORA-${String(code).padStart(5, '0')}`);

async function withServer(args, fn, opts) {
  const srv = await H.startServer(args, opts);
  try {
    return await fn(srv);
  } finally {
    await srv.stop();
  }
}

// ------------------------------------------------------------------ connect

test('connect cases', async (t) => {
  const table = H.loadTable('connect');
  for (const c of table.cases) {
    await t.test(c.name, async () => {
      await withServer(c.server, async (srv) => {
        let conn;
        try {
          conn = await H.connect(srv.port, c.client);
        } catch (err) {
          if (c.expect.ok) throw err;
          if (c.expect.ora) assert.match(err.message, ORA_RE(c.expect.ora));
          if (c.expect.listener === 12514) assert.match(err.message, /NJS-518/);
          if (c.expect.listener === 12505) assert.match(err.message, /NJS-519/);
          return;
        }
        try {
          assert.ok(c.expect.ok, `connected although ${JSON.stringify(c.expect)} was expected`);
          const r = await conn.execute('SELECT 1 FROM DUAL');
          assert.deepStrictEqual(r.rows, [['1']]);
          assert.strictEqual(conn.oracleServerVersionString, '23.4.0.24.5');
        } finally {
          await conn.close();
        }
      });
    });
  }
});

// ------------------------------------------------------------------ types

async function checkGroup(conn, group, mode) {
  const sql = `SELECT ID, V FROM ${group.table} ORDER BY ID`;
  const opts = {};
  if (mode === 'inline') {
    opts.fetchInfo = { V: { type: group.column === 'BLOB' ? oracledb.BUFFER : oracledb.STRING } };
  }
  const res = await conn.execute(sql, [], opts);
  const byId = new Map(res.rows.map((r) => [Number(r[0]), r[1]]));
  const typeName = res.metaData[1].dbType.name;
  return { byId, typeName };
}

test('types', async (t) => {
  const table = H.loadTable('types');
  await withServer(['--user', 'scott/tiger'], async (srv) => {
    const conn = await H.connect(srv.port);
    try {
      for (const g of table.groups) {
        await t.test(`${g.name} (${g.column})`, async (tg) => {
          await conn.execute(`CREATE TABLE ${g.table} (ID NUMBER(4) PRIMARY KEY, V ${g.column})`);
          const failedInserts = new Map();
          for (const c of g.cases) {
            try {
              if (c.bind) {
                const v = H.expandBind(c.bind);
                const bind = g.column === 'CLOB' ? { val: v, type: oracledb.DB_TYPE_CLOB }
                  : g.column === 'BLOB' ? { val: v, type: oracledb.DB_TYPE_BLOB } : v;
                await conn.execute(`INSERT INTO ${g.table} VALUES (:1, :2)`, [c.id, bind]);
              } else {
                await conn.execute(`INSERT INTO ${g.table} VALUES (${c.id}, ${c.literal})`);
              }
            } catch (err) {
              failedInserts.set(c.id, err);
            }
          }
          await conn.commit();
          const modes = g.lob ? ['locator', 'inline'] : ['plain'];
          for (const mode of modes) {
            const { byId, typeName } = await checkGroup(conn, g, mode);
            for (const c of g.cases) {
              const label = `${c.name}${mode === 'plain' ? '' : ` [${mode}]`}`;
              await tg.test(label, { skip: c.nodeSkip || false }, async () => {
                if (failedInserts.has(c.id)) throw failedInserts.get(c.id);
                assert.ok(byId.has(c.id), 'row missing');
                const want = H.expandExpected(c.expect);
                const cmp = await H.comparable(byId.get(c.id), want, typeName);
                if (typeof cmp.want === 'string' && cmp.want.length > 200) {
                  assert.strictEqual(cmp.got === null ? null : cmp.got.length, cmp.want.length, 'length');
                }
                assert.strictEqual(cmp.got, cmp.want);
              });
            }
          }
          await conn.execute(`DROP TABLE ${g.table}`);
        });
      }
    } finally {
      await conn.close();
    }
  });
});

// SCOTT.ALL_TYPES and ALL_TYPES_LR of the sample schema hold rows of edge values;
// sql/all_types.json lists them in the backend's value forms.
function expectedText(v) {
  if (v === null || v === undefined) return null;
  if (Buffer.isBuffer(v)) return v.toString('hex').toUpperCase();
  if (typeof v === 'number') return String(v);
  return v;
}

test('sample table SCOTT.ALL_TYPES', async (t) => {
  const data = require('../sql/all_types').load();
  await withServer(['--user', 'scott/tiger'], async (srv) => {
    const conn = await H.connect(srv.port);
    try {
      for (const table of data.tables) {
        const lobCols = table.columns.filter((c) => ['CLOB', 'NCLOB', 'BLOB'].includes(c.type)).map((c) => c.name);
        for (const mode of lobCols.length ? ['locator', 'inline'] : ['plain']) {
          const fetchInfo = {};
          if (mode === 'inline') {
            for (const c of table.columns) {
              if (lobCols.includes(c.name)) fetchInfo[c.name] = { type: c.type === 'BLOB' ? oracledb.BUFFER : oracledb.STRING };
            }
          }
          const res = await conn.execute(`SELECT * FROM SCOTT.${table.name} ORDER BY ID`, [], { fetchInfo });
          await t.test(`${table.name} [${mode}]`, async (tt) => {
            assert.deepStrictEqual(res.metaData.map((m) => m.name), table.columns.map((c) => c.name));
            assert.strictEqual(res.rows.length, table.rows.length, 'row count');
            for (let i = 0; i < table.rows.length; i++) {
              await tt.test(`row ID=${table.rows[i][0]}`, async () => {
                for (let j = 0; j < table.columns.length; j++) {
                  const want = expectedText(table.rows[i][j]);
                  const typeName = res.metaData[j].dbType.name;
                  if (typeof want === 'string' && /^00[0-9]{2}-/.test(want) && /DATE|TIMESTAMP/.test(typeName)) {
                    continue;   // node-oracledb cannot build dates before year 100
                  }
                  const cmp = await H.comparable(res.rows[i][j], want, typeName);
                  assert.strictEqual(cmp.got, cmp.want, `column ${table.columns[j].name}`);
                }
              });
            }
          });
        }
      }
    } finally {
      await conn.close();
    }
  });
});

// ------------------------------------------------------------------ scripts

function fillRow(i) {
  return [String(i), `row ${i}`, `g${Math.floor(i / 3)}`, i % 5 === 0 ? null : String(i * 10), 'same'];
}

// The table's fetch options in node-oracledb's names.
function nodeOptions(o = {}) {
  const out = {};
  if (o.arraySize !== undefined) out.fetchArraySize = o.arraySize;
  if (o.prefetchRows !== undefined) out.prefetchRows = o.prefetchRows;
  if (o.autoCommit !== undefined) out.autoCommit = o.autoCommit;
  return out;
}

async function runSql(conn, step) {
  const binds = (step.binds || []).map(H.nodeBind);
  const e = step.expect || {};
  if (e.rowsBefore !== undefined || e.lost) {
    // read batch by batch to see how far the result gets
    const opts = nodeOptions(step.options);
    const r = await conn.execute(step.sql, binds, { resultSet: true, ...opts });
    const size = opts.fetchArraySize || 100;
    let n = 0;
    try {
      for (let rows = await r.resultSet.getRows(size); rows.length; rows = await r.resultSet.getRows(size)) n += rows.length;
    } catch (err) {
      if (e.lost) {
        assert.match(err.message, /NJS-500|NJS-501|NJS-503|ECONNRESET|closed/i);
        return;
      }
      assert.match(err.message, ORA_RE(e.ora));
      assert.strictEqual(n, e.rowsBefore, 'rows read before the error');
      try { await r.resultSet.close(); } catch (closeErr) { /* cursor already gone */ }
      return;
    }
    assert.fail(`expected a failure, read ${n} rows`);
  }
  let res;
  try {
    res = await conn.execute(step.sql, binds, nodeOptions(step.options));
  } catch (err) {
    if (e.ora) { assert.match(err.message, ORA_RE(e.ora)); return; }
    if (e.inband) { assert.match(err.message, new RegExp(`NJS-513: .*ORA-${e.inband}\\b`)); return; }
    throw err;
  }
  assert.ok(!e.ora, `expected ORA-${e.ora}`);
  if (e.rowsAffected !== undefined) assert.strictEqual(res.rowsAffected, e.rowsAffected);
  if (e.rowCount !== undefined) assert.strictEqual(res.rows.length, e.rowCount);
  if (e.columns) assert.deepStrictEqual(res.metaData.map((m) => m.name), e.columns);
  if (e.implicitResults) {
    const text = (v) => (v === null ? null : String(v));
    assert.deepStrictEqual((res.implicitResults || []).map((rs) => rs.map((row) => row.map(text))), e.implicitResults);
  }
  if (e.rows) {
    assert.strictEqual(res.rows.length, e.rows.length, 'row count');
    for (let i = 0; i < e.rows.length; i++) {
      for (let j = 0; j < e.rows[i].length; j++) {
        const cmp = await H.comparable(res.rows[i][j], e.rows[i][j], res.metaData[j].dbType.name);
        assert.strictEqual(cmp.got, cmp.want, `row ${i + 1} column ${res.metaData[j].name}`);
      }
    }
  }
  // LOBs read are let go, as an application does, so temporary ones get freed
  for (const row of res.rows || []) for (const v of row) if (v instanceof oracledb.Lob) v.destroy();
}

async function runSteps(port, steps) {
  let conn = await H.connect(port);
  try {
    for (const step of steps) {
      if (step.commit) await conn.commit();
      else if (step.rollback) await conn.rollback();
      else if (step.sleepMs) await new Promise((resolve) => setTimeout(resolve, step.sleepMs));
      else if (step.logoff) {
        await conn.close();
        conn = await H.connect(port);
      } else if (step.newConnection) {
        const other = await H.connect(port);
        try { await runSql(other, step.newConnection); } finally { await other.close(); }
      } else if (step.many) {
        const rows = step.rows.map((r) => r.map(H.nodeBind));
        const res = await conn.executeMany(step.many, rows);
        assert.strictEqual(res.rowsAffected, step.expect.rowsAffected);
      } else if (step.fill) {
        const rows = [];
        for (let i = 1; i <= step.fill.count; i++) rows.push(fillRow(i));
        await conn.executeMany(`INSERT INTO ${step.fill.table} VALUES (:1, :2, :3, :4, :5)`, rows,
          { bindDefs: [{ type: oracledb.STRING, maxSize: 10 }, { type: oracledb.STRING, maxSize: 30 },
            { type: oracledb.STRING, maxSize: 10 }, { type: oracledb.STRING, maxSize: 10 },
            { type: oracledb.STRING, maxSize: 10 }] });
        await conn.commit();
      } else if (step.fetchAll) {
        const f = step.fetchAll;
        const r = await conn.execute(`SELECT ID, NAME, GRP, MAYBE, SAME FROM ${f.table} ORDER BY ID`, [],
          { resultSet: true, fetchArraySize: f.arraySize, prefetchRows: f.prefetchRows });
        let i = 0;
        for (;;) {
          const batch = await r.resultSet.getRows(f.arraySize);
          for (const row of batch) {
            i++;
            assert.deepStrictEqual(row, fillRow(i), `row ${i} (arraySize ${f.arraySize}, prefetch ${f.prefetchRows})`);
          }
          if (batch.length < f.arraySize) break;
        }
        await r.resultSet.close();
        assert.strictEqual(i, f.count);
      } else if (step.lobRead) {
        const l = step.lobRead;
        const r = await conn.execute(l.sql);
        const lob = r.rows[0][0];
        assert.strictEqual(lob.length, l.length, 'LOB length');
        const data = await lob.getData(l.offset, l.amount);
        assert.strictEqual(Buffer.isBuffer(data) ? data.toString('hex').toUpperCase() : data, l.expect);
      } else if (step.sql) {
        await runSql(conn, step);
      }
      if (conn && !conn.isHealthy()) {
        await conn.close().catch(() => {});
        conn = await H.connect(port);
      }
    }
  } finally {
    await conn.close().catch(() => {});
  }
}

test('query scripts', async (t) => {
  const table = H.loadTable('queries');
  await withServer(['--user', 'scott/tiger'], async (srv) => {
    for (const s of table.scripts) {
      if (s.server) {
        await t.test(s.name, () => withServer(['--user', 'scott/tiger', ...s.server], (own) => runSteps(own.port, s.steps)));
      } else {
        await t.test(s.name, () => runSteps(srv.port, s.steps));
      }
    }
  });
});

test('concurrent sessions', async () => {
  await withServer(['--user', 'scott/tiger', '--rows', '3000'], async (srv) => {
    const one = async (size) => {
      const conn = await H.connect(srv.port);
      try {
        const r = await conn.execute('SELECT * FROM SCOTT.BIG', [], { resultSet: true, fetchArraySize: size });
        let n = 0;
        for (let rows = await r.resultSet.getRows(size); rows.length; rows = await r.resultSet.getRows(size)) n += rows.length;
        await r.resultSet.close();
        const c = await conn.execute('SELECT COUNT(*) FROM DEPT');
        return [n, c.rows[0][0]];
      } finally { await conn.close(); }
    };
    const results = await Promise.all([7, 100, 333, 1000].map(one));
    for (const r of results) assert.deepStrictEqual(r, [3000, '4']);
  });
});

// ------------------------------------------------------------------ faults

test('faults', async (t) => {
  const table = H.loadTable('faults');
  for (const c of table.cases) {
    await t.test(c.name, async () => {
      await withServer(['--user', 'scott/tiger', '--fault', c.fault], async (srv) => {
        if (c.connect) {
          await assert.rejects(H.connect(srv.port), (err) => {
            assert.match(err.message, /NJS-533/);
            assert.match(err.message, ORA_RE(c.connect.nne));
            return true;
          });
          return;
        }
        await runSteps(srv.port, c.steps);
      });
    });
  }
});

// ------------------------------------------------------------------ command line

test('command line', async (t) => {
  await t.test('--seed runs an Oracle SQL file at start', async () => {
    const dir = H.tempDir();
    const seed = path.join(dir, 'seed.sql');
    fs.writeFileSync(seed, [
      'CREATE TABLE SEEDED (ID NUMBER(4), NAME VARCHAR2(20), AT DATE, BIN RAW(4));',
      "INSERT INTO SEEDED VALUES (1, q'[it's]', TO_DATE('2001-02-03','YYYY-MM-DD'), HEXTORAW('0A0B'));",
      'INSERT INTO SEEDED VALUES (2, NULL, NULL, NULL);',
      'COMMIT;', '',
    ].join('\n'));
    try {
      await withServer(['--user', 'scott/tiger', '--seed', seed], async (srv) => {
        const conn = await H.connect(srv.port);
        try {
          const r = await conn.execute('SELECT ID, NAME, AT, BIN FROM SEEDED ORDER BY ID');
          assert.strictEqual(r.rows.length, 2);
          assert.strictEqual(r.rows[0][1], "it's");
          assert.strictEqual(r.rows[0][3].toString('hex'), '0a0b');
          assert.deepStrictEqual(r.rows[1], ['2', null, null, null]);
        } finally { await conn.close(); }
      });
    } finally { fs.rmSync(dir, { recursive: true, force: true }); }
  });

  await t.test('--rows N adds SCOTT.BIG and streams it in batches', async () => {
    await withServer(['--user', 'scott/tiger', '--rows', '5000'], async (srv) => {
      const conn = await H.connect(srv.port);
      try {
        const c = await conn.execute('SELECT COUNT(*) FROM SCOTT.BIG');
        assert.deepStrictEqual(c.rows, [['5000']]);
        const r = await conn.execute('SELECT * FROM SCOTT.BIG', [], { resultSet: true, fetchArraySize: 500 });
        assert.strictEqual(r.metaData.length, 10);
        let n = 0;
        for (let rows = await r.resultSet.getRows(500); rows.length; rows = await r.resultSet.getRows(500)) n += rows.length;
        await r.resultSet.close();
        assert.strictEqual(n, 5000);
      } finally { await conn.close(); }
    });
  });

  await t.test('prints exactly one LISTENING line and ends cleanly on SIGTERM', async () => {
    const srv = await H.startServer(['--user', 'scott/tiger']);
    const code = await srv.stop();
    assert.strictEqual(code, 0);
    assert.match(srv.output().out, /^LISTENING 127\.0\.0\.1:\d+\n$/);
  });

  await t.test('rejects an unknown fault', async () => {
    await assert.rejects(H.startServer(['--fault', 'no-such-fault']), /exited with 2/);
  });
});
