'use strict';
// A tiny fixed backend for exercising the protocol side alone: a few canned
// statements, fixed rows, ORA-00942 for everything else.

class OraError extends Error {
  constructor(code, text) {
    super(`ORA-${String(code).padStart(5, '0')}: ${text}`);
    this.code = code;
  }
}

const COLS = [
  { name: 'DEPTNO', type: 'NUMBER', size: 22, precision: 2, scale: 0, nullable: false, csfrm: 0 },
  { name: 'DNAME', type: 'VARCHAR2', size: 14, charLength: 14, nullable: true, csfrm: 1 },
  { name: 'LOC', type: 'VARCHAR2', size: 13, charLength: 13, nullable: true, csfrm: 1 },
];
const ROWS = [['10', 'ACCOUNTING', 'NEW YORK'], ['20', 'RESEARCH', 'DALLAS'], ['30', 'SALES', 'CHICAGO'],
  ['40', 'OPERATIONS', 'BOSTON']];

function cursorOf(rows) {
  let i = 0;
  return { fetch(n) { const out = rows.slice(i, i + n); i += out.length; return out; }, close() {} };
}

class Backend {
  constructor() { this.inserted = []; }
  openSession() {
    const self = this;
    return {
      execute(sql, binds) {
        const s = sql.trim().replace(/\s+/g, ' ').toLowerCase();
        if (s === 'select * from dept' || s === 'select deptno, dname, loc from dept order by deptno') {
          return { kind: 'query', columns: COLS, cursor: cursorOf(ROWS) };
        }
        if (s === 'select sysdate from dual') {
          return { kind: 'query', columns: [{ name: 'SYSDATE', type: 'DATE', size: 7, nullable: true }],
            cursor: cursorOf([['2024-02-29 13:45:10']]) };
        }
        if (s.startsWith('insert into dept')) { self.inserted.push(binds); return { kind: 'dml', rowcount: 1 }; }
        throw new OraError(942, 'table or view does not exist');
      },
      commit() {}, rollback() {}, close() {},
    };
  }
  close() {}
}

module.exports = { Backend };
