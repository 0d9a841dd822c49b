'use strict';
// Fetches every row of SCOTT.BIG through node-oracledb (thin mode) and turns
// every value into a string, as a user exporting text would: the reference
// for our own fetch benchmark. Prints one JSON line with the row count, the
// text bytes and the CPU time this process spent fetching.
// Run: node bench/oracle/node_fetch.js PORT ARRAYSIZE [SQL]

const oracledb = require('oracledb');

function text(v) {
  if (v === null) return null;
  if (v instanceof Date) return v.toISOString();
  return String(v);
}

async function main() {
  const [port, arraySize, sql] = [process.argv[2], Number(process.argv[3] || 100),
    process.argv[4] || 'SELECT * FROM SCOTT.BIG'];
  const conn = await oracledb.getConnection({ user: 'scott', password: 'tiger',
    connectString: `127.0.0.1:${port}/FREEPDB1` });
  const cpu0 = process.cpuUsage();
  const t0 = process.hrtime.bigint();
  const r = await conn.execute(sql, [], { resultSet: true, fetchArraySize: arraySize, prefetchRows: arraySize });
  let rows = 0;
  let textBytes = 0;
  for (let batch = await r.resultSet.getRows(arraySize); batch.length; batch = await r.resultSet.getRows(arraySize)) {
    rows += batch.length;
    for (const row of batch) {
      for (const v of row) {
        const s = text(v);
        if (s !== null) textBytes += s.length;
      }
    }
  }
  await r.resultSet.close();
  const cpu = process.cpuUsage(cpu0);
  const wall = Number(process.hrtime.bigint() - t0) / 1e6;
  await conn.close();
  console.log(JSON.stringify({ rows, textBytes, cpuMs: (cpu.user + cpu.system) / 1000, wallMs: wall }));
}

main().catch((err) => { console.error(err); process.exit(1); });
