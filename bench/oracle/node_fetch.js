'use strict';
// Fetches every row of SCOTT.BIG through node-oracledb (thin mode) and prints
// the CPU time this process spent on it: the reference for OracleFetchBench.
// Run: node bench/oracle/node_fetch.js PORT ARRAYSIZE [SQL]

const oracledb = require('oracledb');

async function main() {
  const [port, arraySize, sql] = [process.argv[2], Number(process.argv[3] || 100),
    process.argv[4] || 'SELECT * FROM SCOTT.BIG'];
  const conn = await oracledb.getConnection({ user: 'scott', password: 'tiger',
    connectString: `127.0.0.1:${port}/FREEPDB1` });
  const cpu0 = process.cpuUsage();
  const t0 = process.hrtime.bigint();
  const r = await conn.execute(sql, [], { resultSet: true, fetchArraySize: arraySize, prefetchRows: arraySize });
  let rows = 0;
  for (let batch = await r.resultSet.getRows(arraySize); batch.length; batch = await r.resultSet.getRows(arraySize)) {
    rows += batch.length;
  }
  await r.resultSet.close();
  const cpu = process.cpuUsage(cpu0);
  const wall = Number(process.hrtime.bigint() - t0) / 1e6;
  await conn.close();
  console.log(JSON.stringify({ rows, cpuMs: (cpu.user + cpu.system) / 1000, wallMs: wall }));
}

main().catch((err) => { console.error(err); process.exit(1); });
