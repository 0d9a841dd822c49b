'use strict';
// Data definition: CREATE/DROP TABLE, VIEW, INDEX, TRUNCATE, CREATE USER. Each statement checks what Oracle
// checks (names in use, key columns, one LONG per table, referenced keys), builds the SQLite objects with the
// Oracle types as declared column types, and records in the ORA$ tables what SQLite cannot hold. The caller
// runs each statement inside one SQLite transaction.

const { OraError } = require('./errors');
const { Translator, Scope, lit } = require('./translator');
const { typeText, classOf } = require('./types');
const { physName, quoteSql } = require('./catalog');
const dt = require('./datetime');

function nowText() {
  const d = new Date();
  return dt.formatDate(dt.fromSeconds(Math.floor(d.getTime() / 1000)));
}

function nextSeq(db, key, start) {
  const row = db.prepare('SELECT VALUE FROM "ORA$META" WHERE KEY = ?').get(key);
  const n = row ? Number(row.VALUE) + 1 : start;
  db.prepare('INSERT OR REPLACE INTO "ORA$META" (KEY, VALUE) VALUES (?, ?)').run(key, String(n));
  return n;
}

function recordObject(db, owner, name, type) {
  const id = nextSeq(db, 'OBJECT_ID', 73000);
  const now = nowText();
  db.prepare('INSERT OR REPLACE INTO "ORA$OBJECTS" (OWNER, OBJECT_NAME, OBJECT_TYPE, OBJECT_ID, CREATED, LAST_DDL_TIME) VALUES (?, ?, ?, ?, ?, ?)')
    .run(owner, name, type, id, now, now);
}

function ensureUser(db, name) {
  const exists = db.prepare('SELECT 1 FROM "ORA$USERS" WHERE USERNAME = ?').get(name);
  if (exists) return;
  const id = nextSeq(db, 'USER_ID', 100);
  db.prepare('INSERT INTO "ORA$USERS" (USERNAME, USER_ID, CREATED) VALUES (?, ?, ?)').run(name, id, nowText());
}

function colDesc(owner, table, column, t) {
  return [owner, table, column, typeText(t)].join('\u0001');
}

class Ddl {
  // env: { db, catalog, session: { user, schema, userId }, tokens }
  constructor(env) {
    this.db = env.db;
    this.cat = env.catalog;
    this.sess = env.session;
    this.tokens = env.tokens;
  }

  translator() {
    return new Translator({ catalog: this.cat, user: this.sess.user, schema: this.sess.schema, userId: this.sess.userId, tokens: this.tokens });
  }

  ownerOf(name) {
    return name.schema || this.sess.schema;
  }

  constraintName(owner, given) {
    if (given) {
      if (this.cat.constraint(owner, given) || this.pending.has(given)) throw new OraError(2264);
      this.pending.add(given);
      return { name: given, generated: 'USER NAME' };
    }
    const n = nextSeq(this.db, 'CONSTRAINT_SEQ', 8000);
    return { name: `SYS_C${String(n).padStart(7, '0')}`, generated: 'GENERATED NAME' };
  }

  createTable(st) {
    const owner = this.ownerOf(st.table);
    const name = st.table.name;
    if (this.cat.nameTaken(owner, name)) throw new OraError(955).at(st.table.pos);
    if (st.q) return this.createTableAs(st, owner, name);
    this.pending = new Set();
    const cols = [];
    const seen = new Set();
    let longs = 0;
    for (const c of st.cols) {
      if (seen.has(c.name)) throw new OraError(957).at(c.pos);
      seen.add(c.name);
      if (c.type.base === 'LONG' || c.type.base === 'LONG RAW') longs++;
      cols.push({ name: c.name, t: c.type, notNull: false, def: c.default, defText: c.defaultText, pos: c.pos });
    }
    if (longs > 1) throw new OraError(1754);
    const byName = new Map(cols.map((c) => [c.name, c]));
    // constraints: inline ones first, in column order, then the out-of-line ones
    const cons = [];
    for (const c of st.cols) {
      for (const k of c.constraints) {
        if (k.type === 'NULL') continue;
        cons.push(Object.assign({}, k, { cols: [c.name], inlineCol: c.name }));
      }
    }
    for (const k of st.constraints) cons.push(k);
    const sqlCons = [];
    const records = [];
    let pk = null;
    for (const k of cons) {
      if (k.type !== 'C' && k.type !== 'NN') for (const cn of k.cols) if (!byName.has(cn)) throw new OraError(904, `"${cn}"`);
      if (k.type === 'NN') {
        byName.get(k.inlineCol).notNull = true;
        if (k.name) {
          const nm = this.constraintName(owner, k.name);
          records.push({ name: nm.name, type: 'C', cols: [k.inlineCol], search: `"${k.inlineCol}" IS NOT NULL`, generated: nm.generated });
        }
        continue;
      }
      const nm = this.constraintName(owner, k.name);
      if (k.type === 'P' || k.type === 'U') {
        if (k.type === 'P') {
          if (pk) throw new OraError(2260);
          pk = k;
          for (const cn of k.cols) byName.get(cn).notNull = true;
        }
        const key = k.cols.join('\u0000');
        if (records.some((r) => (r.type === 'P' || r.type === 'U') && r.cols.join('\u0000') === key)) throw new OraError(2261);
        for (const cn of k.cols) {
          const cc = classOf(byName.get(cn).t);
          if (cc === 'CLOB' || cc === 'BLOB' || cc === 'LONG' || cc === 'LONGRAW') throw new OraError(2329, byName.get(cn).t.base);
        }
        sqlCons.push(`CONSTRAINT ${quoteSql(nm.name)} ${k.type === 'P' ? 'PRIMARY KEY' : 'UNIQUE'} (${k.cols.map(quoteSql).join(', ')})`);
        records.push({ name: nm.name, type: k.type, cols: k.cols, generated: nm.generated });
      } else if (k.type === 'C') {
        const scope = new Scope(null);
        scope.sources.push({ alias: null, schemaName: owner, tableName: name, sqlAlias: null,
          cols: cols.map((c) => ({ name: c.name, t: c.t, nullable: true, exact: true, sqlName: quoteSql(c.name) })) });
        const tr = this.translator();
        const sql = tr.cond(k.cond.cond, scope, 'where');
        sqlCons.push(`CONSTRAINT ${quoteSql(nm.name)} CHECK (${sql})`);
        records.push({ name: nm.name, type: 'C', cols: this.columnsIn(k.cond.cond, cols), search: k.cond.text, generated: nm.generated });
      } else if (k.type === 'R') {
        const ref = this.resolveReference(k, owner, name, cols, records);
        if (ref.cols.length !== k.cols.length) throw new OraError(2256);
        sqlCons.push(`CONSTRAINT ${quoteSql(nm.name)} FOREIGN KEY (${k.cols.map(quoteSql).join(', ')}) REFERENCES ${quoteSql(ref.phys)} (${ref.cols.map(quoteSql).join(', ')})${k.onDelete ? ` ON DELETE ${k.onDelete}` : ''}`);
        records.push({ name: nm.name, type: 'R', cols: k.cols, rOwner: ref.owner, rName: ref.constraint, deleteRule: k.onDelete || 'NO ACTION', generated: nm.generated });
      }
    }
    const colSql = cols.map((c) => {
      let s = `${quoteSql(c.name)} ${quoteSql(typeText(c.t))}`;
      if (c.notNull) s += ' NOT NULL';
      if (c.def) {
        const tr = this.translator();
        const r = tr.expr(c.def, new Scope(null), 'where');
        s += ` DEFAULT (ora_in(${r.sql}, ${lit(colDesc(owner, name, c.name, c.t))}))`;
      }
      return s;
    });
    const phys = physName(owner, name);
    this.db.exec(`CREATE TABLE ${quoteSql(phys)} (${[...colSql, ...sqlCons].join(', ')})`);
    this.afterCreate(owner, name, cols, records);
  }

  afterCreate(owner, name, cols, records) {
    ensureUser(this.db, owner);
    for (const c of cols) {
      if (c.defText !== undefined && c.defText !== null) {
        this.db.prepare('INSERT OR REPLACE INTO "ORA$DEFAULTS" (OWNER, TABLE_NAME, COLUMN_NAME, DATA_DEFAULT) VALUES (?, ?, ?, ?)').run(owner, name, c.name, c.defText);
      }
    }
    const ins = this.db.prepare('INSERT INTO "ORA$CONSTRAINTS" (OWNER, CONSTRAINT_NAME, CONSTRAINT_TYPE, TABLE_NAME, COLUMNS, R_OWNER, R_CONSTRAINT_NAME, DELETE_RULE, SEARCH_CONDITION, GENERATED, SEQ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)');
    for (const r of records) {
      ins.run(owner, r.name, r.type, name, JSON.stringify(r.cols), r.rOwner || null, r.rName || null, r.type === 'R' ? r.deleteRule : null, r.search || null, r.generated, nextSeq(this.db, 'CONSTRAINT_ORDER', 1));
    }
    recordObject(this.db, owner, name, 'TABLE');
    for (const r of records) if (r.type === 'P' || r.type === 'U') recordObject(this.db, owner, r.name, 'INDEX');
  }

  columnsIn(cond, cols) {
    const names = new Set();
    const walk = (n) => {
      if (!n || typeof n !== 'object') return;
      if (Array.isArray(n)) { n.forEach(walk); return; }
      if (n.k === 'col' && n.parts.length === 1 && cols.some((c) => c.name === n.parts[0])) names.add(n.parts[0]);
      for (const v of Object.values(n)) if (v && typeof v === 'object') walk(v);
    };
    walk(cond);
    return [...names];
  }

  resolveReference(k, owner, name, cols, records) {
    const rOwner = k.refTable.schema || this.sess.schema;
    const rName = k.refTable.name;
    let keys;
    let phys;
    if (rOwner === owner && rName === name) {
      keys = records.filter((r) => r.type === 'P' || r.type === 'U').map((r) => ({ name: r.name, type: r.type, cols: r.cols }));
      phys = physName(owner, name);
    } else {
      const t = this.cat.get(rOwner, rName);
      if (!t || t.kind !== 'TABLE') throw new OraError(942).at(k.refTable.pos);
      keys = this.cat.constraintsOf(rOwner, rName).filter((c) => c.type === 'P' || c.type === 'U');
      phys = t.phys;
    }
    let match;
    if (!k.refCols) {
      match = keys.find((c) => c.type === 'P');
      if (!match) throw new OraError(2268);
    } else {
      match = keys.find((c) => c.cols.length === k.refCols.length && c.cols.every((x) => k.refCols.includes(x)));
      if (!match) throw new OraError(2270);
    }
    return { owner: rOwner, constraint: match.name, cols: k.refCols || match.cols, phys };
  }

  createTableAs(st, owner, name) {
    const tr = this.translator();
    const q = tr.query(st.q, null, { names: 'internal' });
    if (tr.dict.size) throw new OraError(3001);
    const seen = new Set();
    const cols = q.cols.map((c, i) => {
      const item = this.selectItem(st.q, i);
      if (item && !item.alias && item.e && item.e.k !== 'col') throw new OraError(998);
      if (seen.has(c.name)) throw new OraError(957);
      seen.add(c.name);
      if ((c.t.base === 'VARCHAR2' || c.t.base === 'CHAR') && !c.t.len) throw new OraError(1723);
      return { name: c.name, t: c.t, notNull: c.nullable === false };
    });
    const phys = physName(owner, name);
    const colSql = cols.map((c) => `${quoteSql(c.name)} ${quoteSql(typeText(c.t))}${c.notNull ? ' NOT NULL' : ''}`);
    this.db.exec(`CREATE TABLE ${quoteSql(phys)} (${colSql.join(', ')})`);
    const conv = cols.map((c, i) => `ora_in("c${i + 1}", ${lit(colDesc(owner, name, c.name, c.t))})`);
    const info = this.db.prepare(`INSERT INTO ${quoteSql(phys)} (${cols.map((c) => quoteSql(c.name)).join(', ')}) SELECT ${conv.join(', ')} FROM (${q.sql})`).run();
    this.afterCreate(owner, name, cols, []);
    return info.changes;
  }

  selectItem(q, i) {
    let s = q;
    while (s && s.k !== 'select') s = s.k === 'with' || s.k === 'paren' ? s.q : s.l;
    if (!s) return null;
    let k = 0;
    for (const it of s.items) {
      if (it.star) return null;
      if (k === i) return it;
      k++;
    }
    return null;
  }

  createView(st) {
    const owner = this.ownerOf(st.name);
    const name = st.name.name;
    const existing = this.cat.get(owner, name);
    if (existing && (existing.kind !== 'VIEW' || !st.orReplace)) throw new OraError(955).at(st.name.pos);
    if (!existing && this.cat.nameTaken(owner, name)) throw new OraError(955).at(st.name.pos);
    const tr = this.translator();
    const q = tr.query(st.q, null, { names: 'internal' });
    if (tr.dict.size) throw new OraError(3001);
    if (st.cols && st.cols.length !== q.cols.length) throw new OraError(1730);
    const seen = new Set();
    const cols = q.cols.map((c, i) => {
      const n = st.cols ? st.cols[i] : c.name;
      if (!st.cols) {
        const item = this.selectItem(st.q, i);
        if (item && !item.alias && item.e && item.e.k !== 'col') throw new OraError(998);
      }
      if (seen.has(n)) throw new OraError(957);
      seen.add(n);
      return { name: n, type: typeText(c.t), nullable: c.nullable !== false };
    });
    const phys = physName(owner, name);
    if (existing) this.db.exec(`DROP VIEW ${quoteSql(phys)}`);
    const alias = tr.newAlias('v');
    this.db.exec(`CREATE VIEW ${quoteSql(phys)} AS SELECT ${cols.map((c, i) => `"${alias}"."c${i + 1}" AS ${quoteSql(c.name)}`).join(', ')} FROM (${q.sql}) AS "${alias}"`);
    this.db.prepare('INSERT OR REPLACE INTO "ORA$VIEWS" (OWNER, VIEW_NAME, TEXT, COLUMNS) VALUES (?, ?, ?, ?)').run(owner, name, st.text, JSON.stringify(cols));
    ensureUser(this.db, owner);
    recordObject(this.db, owner, name, 'VIEW');
  }

  referencingOthers(owner, name) {
    const keys = this.cat.constraintsOf(owner, name).filter((c) => c.type === 'P' || c.type === 'U').map((c) => c.name);
    return this.cat.constraints.filter((c) => c.type === 'R' && c.rOwner === owner && keys.includes(c.rName) && !(c.owner === owner && c.table === name));
  }

  dropTable(st) {
    const owner = this.ownerOf(st.name);
    const t = this.cat.get(owner, st.name.name);
    if (!t || t.kind !== 'TABLE') throw new OraError(942).at(st.name.pos);
    const refs = this.referencingOthers(owner, t.name);
    if (refs.length) throw new OraError(st.cascade ? 3001 : 2449);
    this.db.exec(`DROP TABLE ${quoteSql(t.phys)}`);
    this.db.prepare('DELETE FROM "ORA$DEFAULTS" WHERE OWNER = ? AND TABLE_NAME = ?').run(owner, t.name);
    const cons = this.cat.constraintsOf(owner, t.name);
    this.db.prepare('DELETE FROM "ORA$CONSTRAINTS" WHERE OWNER = ? AND TABLE_NAME = ?').run(owner, t.name);
    const delObj = this.db.prepare('DELETE FROM "ORA$OBJECTS" WHERE OWNER = ? AND OBJECT_NAME = ? AND OBJECT_TYPE = ?');
    delObj.run(owner, t.name, 'TABLE');
    for (const c of cons) delObj.run(owner, c.name, 'INDEX');
    for (const i of this.cat.indexesOf(owner, t.name)) delObj.run(i.owner, i.name, 'INDEX');
  }

  dropView(st) {
    const owner = this.ownerOf(st.name);
    const v = this.cat.get(owner, st.name.name);
    if (!v || v.kind !== 'VIEW') throw new OraError(942).at(st.name.pos);
    this.db.exec(`DROP VIEW ${quoteSql(v.phys)}`);
    this.db.prepare('DELETE FROM "ORA$VIEWS" WHERE OWNER = ? AND VIEW_NAME = ?').run(owner, v.name);
    this.db.prepare('DELETE FROM "ORA$OBJECTS" WHERE OWNER = ? AND OBJECT_NAME = ? AND OBJECT_TYPE = ?').run(owner, v.name, 'VIEW');
  }

  createIndex(st) {
    const owner = this.ownerOf(st.name);
    const name = st.name.name;
    const tOwner = st.table.schema || this.sess.schema;
    const t = this.cat.get(tOwner, st.table.name);
    if (!t || t.kind !== 'TABLE') throw new OraError(942).at(st.table.pos);
    if (this.cat.indexes.some((i) => i.owner === owner && i.name === name) || this.cat.constraints.some((c) => c.owner === owner && c.name === name && (c.type === 'P' || c.type === 'U'))) throw new OraError(955).at(st.name.pos);
    if (this.cat.get(owner, name)) throw new OraError(955).at(st.name.pos);
    const seen = new Set();
    for (const c of st.cols) {
      const col = t.colMap.get(c.name);
      if (!col) throw new OraError(904, `"${c.name}"`);
      if (seen.has(c.name)) throw new OraError(957);
      seen.add(c.name);
      const cc = classOf(col.t);
      if (cc === 'CLOB' || cc === 'BLOB' || cc === 'LONG' || cc === 'LONGRAW') throw new OraError(2327, col.t.base);
    }
    const key = st.cols.map((c) => c.name + (c.desc ? ' DESC' : '')).join(',');
    const existing = [...this.cat.indexesOf(tOwner, t.name).map((i) => i.cols.map((c) => c.name + (c.desc ? ' DESC' : '')).join(',')),
      ...this.cat.constraintsOf(tOwner, t.name).filter((c) => c.type === 'P' || c.type === 'U').map((c) => c.cols.join(','))];
    if (existing.includes(key)) throw new OraError(1408);
    const phys = physName(owner, name);
    try {
      this.db.exec(`CREATE ${st.unique ? 'UNIQUE ' : ''}INDEX ${quoteSql(phys)} ON ${quoteSql(t.phys)} (${st.cols.map((c) => quoteSql(c.name) + (c.desc ? ' DESC' : '')).join(', ')})`);
    } catch (e) {
      if (e.code && String(e.code).startsWith('SQLITE_CONSTRAINT')) throw new OraError(1452);
      throw e;
    }
    recordObject(this.db, owner, name, 'INDEX');
  }

  dropIndex(st) {
    const owner = this.ownerOf(st.name);
    const idx = this.cat.indexes.find((i) => i.owner === owner && i.name === st.name.name);
    if (!idx) {
      if (this.cat.constraints.some((c) => c.owner === owner && c.name === st.name.name && (c.type === 'P' || c.type === 'U'))) throw new OraError(2429);
      throw new OraError(1418).at(st.name.pos);
    }
    this.db.exec(`DROP INDEX ${quoteSql(physName(owner, idx.name))}`);
    this.db.prepare('DELETE FROM "ORA$OBJECTS" WHERE OWNER = ? AND OBJECT_NAME = ? AND OBJECT_TYPE = ?').run(owner, idx.name, 'INDEX');
  }

  truncate(st) {
    const owner = this.ownerOf(st.name);
    const t = this.cat.get(owner, st.name.name);
    if (!t || t.kind !== 'TABLE') throw new OraError(942).at(st.name.pos);
    if (this.referencingOthers(owner, t.name).length) throw new OraError(2266);
    this.db.exec(`DELETE FROM ${quoteSql(t.phys)}`);
  }

  createUser(st) {
    if (this.cat.users.some((u) => u.name === st.name) || st.name === 'SYS' || st.name === 'SYSTEM') throw new OraError(1920, st.name);
    ensureUser(this.db, st.name);
  }

  dropUser(st) {
    const owned = [...this.cat.objects.values()].filter((o) => o.owner === st.name);
    if (!this.cat.userExists(st.name)) throw new OraError(1918, st.name);
    if (owned.length) throw new OraError(st.cascade ? 3001 : 1922, st.name);
    this.db.prepare('DELETE FROM "ORA$USERS" WHERE USERNAME = ?').run(st.name);
  }
}

module.exports = { Ddl, ensureUser, recordObject, colDesc, nextSeq };
