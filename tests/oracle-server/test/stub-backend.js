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

// Tables of the conformance type table: an INSERT of case N stores that case's
// expected value, so the wire encoding of every type can be checked without
// the SQL side.
const TYPES = require('../conformance/types.json');

function columnOf(typeText) {
  const t = typeText.toUpperCase();
  const num = (re) => { const m = re.exec(t); return m ? m.slice(1).map((x) => (x === undefined ? undefined : Number(x))) : []; };
  let m;
  if ((m = /^(VARCHAR2|CHAR|NVARCHAR2|NCHAR|RAW)\((\d+)\)$/.exec(t))) {
    const n = Number(m[2]);
    const nat = m[1].startsWith('N');
    return { type: m[1], size: nat ? 2 * n : n, charLength: m[1] === 'RAW' ? 0 : n, csfrm: m[1] === 'RAW' ? 0 : nat ? 2 : 1 };
  }
  if (t.startsWith('NUMBER')) { const [p, s] = num(/NUMBER\((\d+)(?:,(\d+))?\)/); return { type: 'NUMBER', size: 22, precision: p || 0, scale: p ? (s || 0) : -127 }; }
  if (t.startsWith('TIMESTAMP')) {
    const [f] = num(/TIMESTAMP\((\d)\)/);
    const type = t.includes('LOCAL') ? 'TIMESTAMP WITH LOCAL TIME ZONE' : t.includes('TIME ZONE') ? 'TIMESTAMP WITH TIME ZONE' : 'TIMESTAMP';
    return { type, size: 11, fsprecision: f === undefined ? 6 : f };
  }
  if (t.startsWith('INTERVAL YEAR')) return { type: 'INTERVAL YEAR TO MONTH', size: 5, precision: num(/YEAR\((\d)\)/)[0] || 2 };
  if (t.startsWith('INTERVAL DAY')) return { type: 'INTERVAL DAY TO SECOND', size: 11, precision: num(/DAY\((\d)\)/)[0] || 2, fsprecision: num(/SECOND\((\d)\)/)[0] || 6 };
  if (t === 'FLOAT') return { type: 'FLOAT', size: 22, precision: 126, scale: -127 };
  return { type: t, size: 0, csfrm: ['CLOB', 'LONG'].includes(t) ? 1 : t === 'NCLOB' ? 2 : 0 };
}

function backendValue(type, v) {
  if (v === null || v === undefined) return null;
  if (typeof v === 'object') {
    if (v.repeat !== undefined) v = v.repeat.repeat(v.count);
    else if (v.repeatHex !== undefined) return Buffer.from(v.repeatHex.repeat(v.count), 'hex');
  }
  if (['RAW', 'LONG RAW', 'BLOB'].includes(type)) return Buffer.isBuffer(v) ? v : Buffer.from(v, 'hex');
  if (type === 'BINARY_FLOAT' || type === 'BINARY_DOUBLE') return Number(v);
  return v;
}

class Backend {
  constructor() { this.inserted = []; this.tables = new Map(); }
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
        const num = (name) => [{ name, type: 'NUMBER', size: 22, precision: 0, scale: -127 }];
        if (s === 'select count(*) from dept') return { kind: 'query', columns: num('COUNT(*)'), cursor: cursorOf([['4']]) };
        if (s === 'select count(*) from emp') return { kind: 'query', columns: num('COUNT(*)'), cursor: cursorOf([['14']]) };
        if (s === 'select empno from emp order by empno') {
          const ids = [7369, 7499, 7521, 7566, 7654, 7698, 7782, 7788, 7839, 7844, 7876, 7900, 7902, 7934];
          return { kind: 'query', columns: num('EMPNO'), cursor: cursorOf(ids.map((i) => [String(i)])) };
        }
        if (s === 'select 1 from dual') {
          return { kind: 'query', columns: [{ name: '1', type: 'NUMBER', size: 22, precision: 0, scale: -127 }], cursor: cursorOf([['1']]) };
        }
        let m;
        if ((m = /^create table (conf_\w+) \(id number\(4\) primary key, v (.+)\)$/.exec(s))) {
          self.tables.set(m[1], { col: { name: 'V', nullable: true, ...columnOf(m[2]) }, rows: [] });
          return { kind: 'ddl' };
        }
        if ((m = /^insert into (conf_\w+) values \((\d+|:1), /.exec(s))) {
          const tab = self.tables.get(m[1]);
          if (!tab) throw new OraError(942, 'table or view does not exist');
          const id = m[2] === ':1' ? Number(binds[0]) : Number(m[2]);
          const group = TYPES.groups.find((g) => g.table.toLowerCase() === m[1]);
          const c = group.cases.find((x) => x.id === id);
          const v = m[2] === ':1' ? binds[1] : c.expect;
          tab.rows.push([String(id), backendValue(tab.col.type, v)]);
          return { kind: 'dml', rowcount: 1 };
        }
        if ((m = /^select id, v from (conf_\w+) order by id$/.exec(s))) {
          const tab = self.tables.get(m[1]);
          if (!tab) throw new OraError(942, 'table or view does not exist');
          return { kind: 'query', columns: [{ name: 'ID', type: 'NUMBER', size: 22, precision: 4, scale: 0 }, tab.col],
            cursor: cursorOf(tab.rows) };
        }
        if ((m = /^drop table (conf_\w+)$/.exec(s))) { self.tables.delete(m[1]); return { kind: 'ddl' }; }
        throw new OraError(942, 'table or view does not exist');
      },
      commit() {}, rollback() {}, close() {},
    };
  }
  close() {}
}

module.exports = { Backend };
