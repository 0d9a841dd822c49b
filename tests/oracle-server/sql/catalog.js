'use strict';
// The Oracle catalog kept in the SQLite file. Table OWNER.NAME is the SQLite table "OWNER.NAME" whose
// columns carry their Oracle type text as declared type; what SQLite has no place for (constraint names,
// default texts, view texts, users, object ids) lives in the ORA$ tables created here. load() reads it all
// into plain objects for name resolution and the dictionary views.

const { parseTypeText } = require('./types');

const SIDE_TABLES = `
CREATE TABLE IF NOT EXISTS "ORA$META" (KEY TEXT PRIMARY KEY, VALUE TEXT);
CREATE TABLE IF NOT EXISTS "ORA$USERS" (USERNAME TEXT PRIMARY KEY, USER_ID INTEGER NOT NULL, CREATED TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS "ORA$OBJECTS" (OWNER TEXT NOT NULL, OBJECT_NAME TEXT NOT NULL, OBJECT_TYPE TEXT NOT NULL,
  OBJECT_ID INTEGER NOT NULL, CREATED TEXT NOT NULL, LAST_DDL_TIME TEXT NOT NULL,
  PRIMARY KEY (OWNER, OBJECT_NAME, OBJECT_TYPE));
CREATE TABLE IF NOT EXISTS "ORA$DEFAULTS" (OWNER TEXT NOT NULL, TABLE_NAME TEXT NOT NULL, COLUMN_NAME TEXT NOT NULL,
  DATA_DEFAULT TEXT, PRIMARY KEY (OWNER, TABLE_NAME, COLUMN_NAME));
CREATE TABLE IF NOT EXISTS "ORA$CONSTRAINTS" (OWNER TEXT NOT NULL, CONSTRAINT_NAME TEXT NOT NULL,
  CONSTRAINT_TYPE TEXT NOT NULL, TABLE_NAME TEXT NOT NULL, COLUMNS TEXT NOT NULL, R_OWNER TEXT,
  R_CONSTRAINT_NAME TEXT, DELETE_RULE TEXT, SEARCH_CONDITION TEXT, GENERATED TEXT NOT NULL, SEQ INTEGER NOT NULL,
  PRIMARY KEY (OWNER, CONSTRAINT_NAME));
CREATE TABLE IF NOT EXISTS "ORA$VIEWS" (OWNER TEXT NOT NULL, VIEW_NAME TEXT NOT NULL, TEXT TEXT NOT NULL,
  COLUMNS TEXT NOT NULL, PRIMARY KEY (OWNER, VIEW_NAME));
`;

function physName(owner, name) {
  return `${owner}.${name}`;
}

function quoteSql(name) {
  return `"${String(name).replace(/"/g, '""')}"`;
}

function key(owner, name) {
  return `${owner}\u0000${name}`;
}

function ensureSideTables(db) {
  db.exec(SIDE_TABLES);
}

// Reads the catalog. Tables of other shapes (no "." in the name, sqlite_*, ORA$*) are not Oracle objects.
function load(db) {
  const objects = new Map(); // key(owner, name) -> table or view
  const owners = new Set();
  const meta = {};
  for (const r of db.prepare('SELECT KEY, VALUE FROM "ORA$META"').all()) meta[r.KEY] = r.VALUE;

  const objInfo = new Map();
  for (const r of db.prepare('SELECT OWNER, OBJECT_NAME, OBJECT_TYPE, OBJECT_ID, CREATED, LAST_DDL_TIME FROM "ORA$OBJECTS"').all()) {
    objInfo.set(`${r.OBJECT_TYPE}\u0000${key(r.OWNER, r.OBJECT_NAME)}`, r);
  }
  const defaults = new Map();
  for (const r of db.prepare('SELECT OWNER, TABLE_NAME, COLUMN_NAME, DATA_DEFAULT FROM "ORA$DEFAULTS"').all()) {
    defaults.set(`${key(r.OWNER, r.TABLE_NAME)}\u0000${r.COLUMN_NAME}`, r.DATA_DEFAULT);
  }
  const viewInfo = new Map();
  for (const r of db.prepare('SELECT OWNER, VIEW_NAME, TEXT, COLUMNS FROM "ORA$VIEWS"').all()) viewInfo.set(key(r.OWNER, r.VIEW_NAME), r);

  const master = db.prepare("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE type IN ('table','view','index') ORDER BY rowid").all();
  for (const m of master) {
    if (m.type === 'index') continue;
    const dot = m.name.indexOf('.');
    if (dot <= 0 || m.name.startsWith('sqlite_') || m.name.startsWith('ORA$')) continue;
    const owner = m.name.slice(0, dot);
    const name = m.name.slice(dot + 1);
    const kind = m.type === 'view' ? 'VIEW' : 'TABLE';
    const obj = { owner, name, phys: m.name, kind, columns: [], colMap: new Map(), text: null, info: objInfo.get(`${kind}\u0000${key(owner, name)}`) || null };
    if (kind === 'TABLE') {
      const cols = db.prepare(`PRAGMA table_xinfo(${quoteSql(m.name)})`).all();
      cols.forEach((c, idx) => {
        const t = parseTypeText(c.type) || parseTypeText('VARCHAR2(4000)');
        const col = { name: c.name, t, notNull: !!Number(c.notnull), id: idx + 1, default: defaults.has(`${key(owner, name)}\u0000${c.name}`) ? defaults.get(`${key(owner, name)}\u0000${c.name}`) : null, pk: Number(c.pk) };
        obj.columns.push(col);
        obj.colMap.set(col.name, col);
      });
    } else {
      const vi = viewInfo.get(key(owner, name));
      if (!vi) continue;
      obj.text = vi.TEXT;
      JSON.parse(vi.COLUMNS).forEach((c, idx) => {
        const col = { name: c.name, t: parseTypeText(c.type), notNull: !c.nullable, id: idx + 1, default: null, pk: 0 };
        obj.columns.push(col);
        obj.colMap.set(col.name, col);
      });
    }
    owners.add(owner);
    objects.set(key(owner, name), obj);
  }

  const constraints = [];
  for (const r of db.prepare('SELECT * FROM "ORA$CONSTRAINTS" ORDER BY SEQ').all()) {
    constraints.push({ owner: r.OWNER, name: r.CONSTRAINT_NAME, type: r.CONSTRAINT_TYPE, table: r.TABLE_NAME,
      cols: JSON.parse(r.COLUMNS), rOwner: r.R_OWNER, rName: r.R_CONSTRAINT_NAME, deleteRule: r.DELETE_RULE,
      search: r.SEARCH_CONDITION, generated: r.GENERATED, seq: Number(r.SEQ) });
  }

  // plain indexes created with CREATE INDEX (constraint indexes are described by their constraints)
  const indexes = [];
  for (const m of master) {
    if (m.type !== 'index' || !m.sql) continue;
    const dot = m.name.indexOf('.');
    if (dot <= 0) continue;
    const tdot = m.tbl_name.indexOf('.');
    const cols = db.prepare(`PRAGMA index_xinfo(${quoteSql(m.name)})`).all().filter((c) => Number(c.key) === 1);
    const unique = /^CREATE\s+UNIQUE/i.test(m.sql);
    indexes.push({ owner: m.name.slice(0, dot), name: m.name.slice(dot + 1), tableOwner: m.tbl_name.slice(0, tdot),
      table: m.tbl_name.slice(tdot + 1), unique, cols: cols.map((c) => ({ name: c.name, desc: !!Number(c.desc) })),
      info: objInfo.get(`INDEX\u0000${key(m.name.slice(0, dot), m.name.slice(dot + 1))}`) || null });
  }

  const users = db.prepare('SELECT USERNAME, USER_ID, CREATED FROM "ORA$USERS" ORDER BY USER_ID').all()
    .map((r) => ({ name: r.USERNAME, id: Number(r.USER_ID), created: r.CREATED }));

  return new Catalog(objects, owners, constraints, indexes, users, meta);
}

class Catalog {
  constructor(objects, owners, constraints, indexes, users, meta) {
    this.objects = objects;
    this.owners = owners;
    this.constraints = constraints;
    this.indexes = indexes;
    this.users = users;
    this.meta = meta;
  }

  get(owner, name) {
    return this.objects.get(key(owner, name)) || null;
  }

  constraintsOf(owner, table) {
    return this.constraints.filter((c) => c.owner === owner && c.table === table);
  }

  constraint(owner, name) {
    return this.constraints.find((c) => c.owner === owner && c.name === name) || null;
  }

  indexesOf(owner, table) {
    return this.indexes.filter((i) => i.tableOwner === owner && i.table === table);
  }

  userExists(name) {
    return this.users.some((u) => u.name === name) || this.owners.has(name);
  }

  // All objects with an owner-level name (tables, views, indexes, constraints share one namespace per owner
  // for tables/views/indexes; constraints have their own).
  nameTaken(owner, name) {
    return !!this.get(owner, name) || this.indexes.some((i) => i.owner === owner && i.name === name);
  }
}

module.exports = { load, ensureSideTables, physName, quoteSql, key, Catalog };
