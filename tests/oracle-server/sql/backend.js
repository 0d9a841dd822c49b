'use strict';
// The SQL side of the Oracle test server: one SQLite file holding Oracle schemas, and sessions that run
// Oracle SQL against it with Oracle's transaction behaviour. See README-contract.md for what the protocol
// side may rely on.

const Database = require('better-sqlite3');
const { OraError } = require('./errors');
const { parse } = require('./parser');
const catalogMod = require('./catalog');
const { Translator, Scope, bindType, bindValue, lit } = require('./translator');
const { Ddl, ensureUser, colDesc } = require('./ddl');
const functions = require('./functions');
const dictionary = require('./dictionary');
const values = require('./values');
const dt = require('./datetime');
const { describe } = require('./types');

const PARSE_CACHE_SIZE = 256;

function normaliseName(name) {
  if (!name) return name;
  const s = String(name);
  if (s.startsWith('"') && s.endsWith('"') && s.length > 1) return s.slice(1, -1);
  return s.toUpperCase();
}

function openConnection(file) {
  const db = new Database(file);
  db.pragma('journal_mode = WAL');
  db.pragma('foreign_keys = ON');
  db.pragma('busy_timeout = 0');
  db.pragma('synchronous = NORMAL');
  db.defaultSafeIntegers(true);
  return db;
}

class Backend {
  constructor({ dbFile, seedFile = null, rows = 0, clobRows = 0, users = [] } = {}) {
    if (!dbFile) throw new Error('dbFile is required');
    this.dbFile = dbFile;
    this.ddlEpoch = 0;
    this.catalogCache = null;
    this.sessions = new Set();
    this.nextSid = 1;
    this.admin = openConnection(dbFile);
    const fresh = !this.admin.prepare("SELECT 1 FROM sqlite_master WHERE name = 'ORA$META'").get();
    catalogMod.ensureSideTables(this.admin);
    const userNames = (users || []).map((u) => normaliseName(typeof u === 'string' ? u : u.name)).filter(Boolean);
    for (const u of userNames) ensureUser(this.admin, u);
    if (fresh) require('./sample').createSample(this);
    const runAs = userNames[0] || 'SCOTT';
    if (seedFile) require('./seed').runSeedFile(this, seedFile, runAs);
    if (rows && Number(rows) > 0) require('./big').ensureBig(this, Number(rows));
    if (clobRows && Number(clobRows) > 0) require('./big_lobs').ensureBigLobs(this, Number(clobRows));
  }

  // The catalog, cached until the SQLite schema or the ORA$ tables change.
  catalog(db) {
    const version = Number(db.prepare('PRAGMA schema_version').pluck().get());
    const key = `${version}:${this.ddlEpoch}`;
    if (!this.catalogCache || this.catalogCache.key !== key) this.catalogCache = { key, catalog: catalogMod.load(db) };
    return this.catalogCache.catalog;
  }

  openSession({ user = 'SCOTT', schema = null } = {}) {
    const s = new Session(this, normaliseName(user), normaliseName(schema || user), this.nextSid++);
    this.sessions.add(s);
    return s;
  }

  close() {
    for (const s of [...this.sessions]) s.close();
    if (this.admin && this.admin.open) this.admin.close();
  }
}

class Cursor {
  constructor(session, columns, readers, iterator, snapId) {
    this.session = session;
    this.columns = columns;
    this.readers = readers;
    this.it = iterator;
    this.buffer = [];
    this.done = false;
    this.closed = false;
    this.snapId = snapId;
    this.exhausted = false; // true once a fetch has returned the last row
  }

  // reads one raw row ahead so that errors of the first row surface at execute, as Oracle reports them
  prime() {
    this.pull(1);
    if (this.pendingError && this.buffer.length === 0) this.raisePending();
  }

  // A failing row ends the cursor; the rows read before it are still handed out and the error comes with
  // the next fetch, as Oracle sends the rows it has before the error.
  pull(n) {
    while (this.buffer.length < n && !this.done) {
      let r;
      try {
        r = this.it.next();
      } catch (e) {
        this.pendingError = this.session.mapError(e, null);
        this.finish();
        return;
      }
      if (r.done) this.finish();
      else this.buffer.push(r.value);
    }
  }

  raisePending() {
    const e = this.pendingError;
    this.pendingError = null;
    this.close();
    throw e;
  }

  // reads every remaining row into memory (the connection is needed for a write)
  materialise() {
    if (this.done) return;
    this.pull(Infinity);
  }

  finish() {
    if (!this.done) {
      this.done = true;
      try { if (this.it && this.it.return) this.it.return(); } catch (e) { /* already finished */ }
      this.it = null;
      this.session.cursors.delete(this);
      this.session.snapshots.delete(this.snapId);
    }
  }

  fetch(n) {
    if (this.closed) throw new OraError(1001);
    const want = Math.max(1, Number(n) || 1);
    // one row ahead, so that the batch that empties the cursor says so
    this.pull(want + 1);
    if (this.pendingError && this.buffer.length === 0) this.raisePending();
    // each raw row is SQLite's own array, read once: its values are turned into their value forms in place
    const out = this.buffer.splice(0, want);
    const readers = this.readers;
    for (let i = 0; i < out.length; i++) {
      const row = out[i];
      try {
        for (let c = 0; c < readers.length; c++) row[c] = readers[c](row[c]);
        if (row.length > readers.length) row.length = readers.length;   // columns the SQL reads for itself
      } catch (e) {
        this.close();
        throw this.session.mapError(e, null);
      }
    }
    if (this.done && this.buffer.length === 0 && !this.pendingError) {
      this.exhausted = true;
      this.close();
    }
    return out;
  }

  close() {
    if (this.closed) return;
    this.closed = true;
    this.buffer = [];
    this.finish();
  }
}

class Session {
  constructor(backend, user, schema, sid) {
    this.backend = backend;
    this.user = user;
    this.schema = schema;
    this.sid = sid;
    this.db = openConnection(backend.dbFile);
    this.inTxn = false;
    this.cursors = new Set();
    this.snapshots = new Map();
    this.snapSeq = 0;
    this.parseCache = new Map();
    this.ctx = { user, schema, userId: 0, schemaId: 0, sid, nls: Object.assign({}, dt.NLS_DEFAULTS), sessionTz: { offset: 0 },
      now: null, nowNs: 0 };
    this.setNow();
    functions.register(this.db, this.ctx);
    const snapshots = this.snapshots;
    for (const v of Object.values(dictionary.VIEWS)) {
      this.db.table(`ORA$D_${v.name}`, {
        columns: v.cols.map((c) => c.name),
        parameters: ['_snap'],
        safeIntegers: true,
        *rows(snap) {
          const data = snapshots.get(Number(snap));
          const list = data && data[v.name];
          if (list) yield* list;
        },
      });
    }
    const cat = backend.catalog(this.db);
    const users = dictionary.userList(cat, this);
    const me = users.find((u) => u.name === user);
    this.ctx.userId = me ? me.id : 0;
    const sch = users.find((u) => u.name === schema);
    this.ctx.schemaId = sch ? sch.id : 0;
  }

  get nls() {
    return this.ctx.nls;
  }

  setNow() {
    const ms = Date.now();
    this.ctx.now = dt.fromSeconds(Math.floor(ms / 1000));
    this.ctx.nowNs = (ms % 1000) * 1000000;
  }

  parse(sql) {
    let st = this.parseCache.get(sql);
    if (st) {
      this.parseCache.delete(sql);
      this.parseCache.set(sql, st);
      return st;
    }
    st = parse(sql);
    this.parseCache.set(sql, st);
    if (this.parseCache.size > PARSE_CACHE_SIZE) this.parseCache.delete(this.parseCache.keys().next().value);
    return st;
  }

  // Runs one statement; see README-contract.md for the result shapes.
  execute(sqlText, binds = []) {
    if (!this.db) throw new OraError(3114);
    const sql = String(sqlText);
    const st = this.parse(sql);
    const list = Array.isArray(binds) ? binds : [];
    if (list.length < st.binds.length) throw new OraError(1008);
    const params = [];
    const paramTypes = [];
    for (let i = 0; i < st.binds.length; i++) {
      paramTypes.push(bindType(list[i]));
      params.push(bindValue(list[i]));
    }
    this.setNow();
    switch (st.k) {
      case 'query': return this.runQuery(st, params, paramTypes);
      case 'insert': case 'update': case 'delete': return { kind: 'dml', rowcount: this.runDml(st, params, paramTypes) };
      case 'commit': this.commit(); return { kind: 'ddl' };
      case 'rollback': this.rollback(); return { kind: 'ddl' };
      case 'savepoint': this.savepoint(st.name); return { kind: 'ddl' };
      case 'rollbackTo': this.rollbackTo(st.name); return { kind: 'ddl' };
      case 'alterSession': this.alterSession(st); return { kind: 'ddl' };
      case 'noop': return { kind: 'ddl' };
      case 'plsql': {
        const implicitResults = this.runBlock(st, params, paramTypes);
        return implicitResults.length ? { kind: 'plsql', implicitResults } : { kind: 'plsql' };
      }
      default:
        if (st.binds.length) throw new OraError(1027);
        this.runDdl(st);
        return { kind: 'ddl' };
    }
  }

  translator(st, params, paramTypes, snapId = 0) {
    return new Translator({ catalog: this.backend.catalog(this.db), user: this.user, schema: this.schema,
      userId: this.ctx.userId, tokens: st.tokens, params, paramTypes, snapId });
  }

  runQuery(st, params, paramTypes) {
    const snapId = ++this.snapSeq;
    const tr = this.translator(st, params, paramTypes, snapId);
    let plan;
    try {
      plan = tr.query(st.q, null, { names: 'internal' });
    } catch (e) {
      throw this.mapError(e, null);
    }
    this.snapshot(snapId, tr.dict);
    let stmt;
    try {
      stmt = this.db.prepare(plan.sql);
      stmt.raw(true);
    } catch (e) {
      this.snapshots.delete(snapId);
      throw this.mapError(e, null, plan.sql);
    }
    const columns = plan.cols.map((c) => Object.assign(describe(c.name, c.t, c.nullable !== false), c.temporary ? { temporary: true } : {}));
    const readers = plan.cols.map((c) => values.reader(c.t, { exact: !!c.exact, ctx: this.ctx }));
    let it;
    try {
      it = stmt.iterate(this.named(params, plan.sql));
    } catch (e) {
      this.snapshots.delete(snapId);
      throw this.mapError(e, null, plan.sql);
    }
    const cursor = new Cursor(this, columns, readers, it, snapId);
    this.cursors.add(cursor);
    cursor.prime();
    return { kind: 'query', columns, cursor };
  }

  // SQLite parameters :b1, :b2 … for the bind values (only those the SQL text uses)
  named(params, sql) {
    const out = {};
    for (let i = 0; i < params.length; i++) if (sql.includes(`:b${i + 1}`)) out[`b${i + 1}`] = params[i];
    return out;
  }

  // Reads all open cursors into memory so the connection can write.
  freeConnection() {
    for (const c of [...this.cursors]) c.materialise();
  }

  begin() {
    if (this.inTxn) return;
    this.freeConnection();
    try {
      this.db.exec('BEGIN IMMEDIATE');
    } catch (e) {
      throw this.mapError(e, null);
    }
    this.inTxn = true;
  }

  // dictionary rows for the views a statement reads, kept under snapId while it runs
  snapshot(snapId, names) {
    if (!names.size) return;
    const cat = this.backend.catalog(this.db);
    const data = {};
    for (const name of names) data[name] = dictionary.VIEWS[name].rows(cat, this);
    this.snapshots.set(snapId, data);
  }

  runDml(st, params, paramTypes) {
    const snapId = ++this.snapSeq;
    const tr = this.translator(st, params, paramTypes, snapId);
    let plan;
    try {
      plan = this.dmlPlan(tr, st);
    } catch (e) {
      throw this.mapError(e, null);
    }
    this.begin();
    this.snapshot(snapId, tr.dict);
    this.db.exec('SAVEPOINT ora$stmt');
    try {
      const info = this.db.prepare(plan.sql).run(this.named(params, plan.sql));
      this.db.exec('RELEASE ora$stmt');
      return Number(info.changes);
    } catch (e) {
      this.db.exec('ROLLBACK TO ora$stmt');
      this.db.exec('RELEASE ora$stmt');
      throw this.mapError(e, plan, plan.sql);
    } finally {
      this.snapshots.delete(snapId);
    }
  }

  dmlPlan(tr, st) {
    const { quoteSql } = catalogMod;
    const r = tr.resolveTable(st.table, null, true);
    if (r.kind === 'dual' || r.kind === 'dict') throw new OraError(1031);
    if (r.kind === 'VIEW') throw new OraError(3001);
    const t = r.obj;
    const desc = (c) => lit(colDesc(t.owner, t.name, c.name, c.t));
    if (st.k === 'insert') {
      let cols;
      if (st.cols) {
        cols = [];
        for (const c of st.cols) {
          const col = t.colMap.get(c.name);
          if (!col) throw new OraError(904, `"${c.name}"`).at(c.pos);
          if (cols.includes(col)) throw new OraError(957).at(c.pos);
          cols.push(col);
        }
      } else cols = t.columns;
      const names = cols.map((c) => quoteSql(c.name)).join(', ');
      if (st.rows) {
        const scope = new Scope(null);
        const rows = st.rows.map((row) => {
          if (row.length < cols.length) throw new OraError(947);
          if (row.length > cols.length) throw new OraError(913);
          return `(${row.map((v, i) => `ora_in(${tr.expr(v, scope, 'where').sql}, ${desc(cols[i])})`).join(', ')})`;
        });
        return { op: 'insert', table: t, sql: `INSERT INTO ${quoteSql(t.phys)} (${names}) VALUES ${rows.join(', ')}` };
      }
      const q = tr.query(st.q, null, { names: 'internal' });
      if (q.cols.length < cols.length) throw new OraError(947);
      if (q.cols.length > cols.length) throw new OraError(913);
      const conv = cols.map((c, i) => `ora_in("c${i + 1}", ${desc(c)})`);
      return { op: 'insert', table: t, sql: `INSERT INTO ${quoteSql(t.phys)} (${names}) SELECT ${conv.join(', ')} FROM (${q.sql})` };
    }
    const scope = new Scope(null);
    const alias = tr.newAlias();
    scope.sources.push({ alias: st.alias || null, schemaName: t.owner, tableName: t.name, sqlAlias: alias, obj: t,
      cols: t.columns.map((c) => ({ name: c.name, t: c.t, nullable: !c.notNull, exact: true, sqlName: quoteSql(c.name) })) });
    let where = st.where;
    let limit = null;
    if (where) {
      const conj = [];
      const split = (c) => { if (c.k === 'and') { split(c.l); split(c.r); } else conj.push(c); };
      split(where);
      const rest = [];
      for (const c of conj) {
        const lim = tr.rownumLimit(c);
        if (lim === undefined) rest.push(c);
        else limit = limit === null ? lim : Math.min(limit, lim);
      }
      where = rest.reduce((acc, c) => (acc ? { k: 'and', l: acc, r: c } : c), null);
      if (limit === Infinity) limit = null;
    }
    let whereSql = where ? tr.cond(where, scope, 'where') : null;
    if (limit !== null) {
      whereSql = `rowid IN (SELECT rowid FROM ${quoteSql(t.phys)} AS "${alias}"${whereSql ? ` WHERE ${whereSql}` : ''} LIMIT ${limit})`;
    }
    const tail = whereSql ? ` WHERE ${whereSql}` : '';
    if (st.k === 'delete') return { op: 'delete', table: t, sql: `DELETE FROM ${quoteSql(t.phys)} AS "${alias}"${tail}` };
    const sets = [];
    const seen = new Set();
    for (const s of st.sets) {
      const col = t.colMap.get(s.col);
      if (!col) throw new OraError(904, `"${s.col}"`).at(s.pos);
      if (seen.has(s.col)) throw new OraError(1747);
      seen.add(s.col);
      sets.push(`${quoteSql(col.name)} = ora_in(${tr.expr(s.e, scope, 'where').sql}, ${desc(col)})`);
    }
    return { op: 'update', table: t, sql: `UPDATE ${quoteSql(t.phys)} AS "${alias}" SET ${sets.join(', ')}${tail}` };
  }

  runDdl(st) {
    this.freeConnection();
    this.commit();
    const ddl = new Ddl({ db: this.db, catalog: this.backend.catalog(this.db), session: this, tokens: st.tokens });
    try {
      this.db.exec('BEGIN IMMEDIATE');
    } catch (e) {
      throw this.mapError(e, null);
    }
    try {
      switch (st.k) {
        case 'createTable': ddl.createTable(st); break;
        case 'createView': ddl.createView(st); break;
        case 'createIndex': ddl.createIndex(st); break;
        case 'dropTable': ddl.dropTable(st); break;
        case 'dropView': ddl.dropView(st); break;
        case 'dropIndex': ddl.dropIndex(st); break;
        case 'truncate': ddl.truncate(st); break;
        case 'createUser': ddl.createUser(st); break;
        case 'dropUser': ddl.dropUser(st); break;
        default: throw new OraError(900);
      }
      this.db.exec('COMMIT');
    } catch (e) {
      if (this.db.inTransaction) this.db.exec('ROLLBACK');
      throw this.mapError(e, null);
    } finally {
      this.backend.ddlEpoch++;
    }
  }

  // Runs an anonymous block; returns the results it handed back with DBMS_SQL.RETURN_RESULT, in order
  // (each { columns, cursor }, as a query's).
  runBlock(st, params, paramTypes) {
    const open = new Map();
    const returned = [];
    try {
      for (const s of st.stmts) {
        if (s.k === 'commit') this.commit();
        else if (s.k === 'rollback') this.rollback();
        else if (s.k === 'open') {
          if (open.has(s.name)) open.get(s.name).cursor.close();
          const { columns, cursor } = this.runQuery({ k: 'query', q: s.q, tokens: st.tokens }, params, paramTypes);
          open.set(s.name, { columns, cursor });
        } else if (s.k === 'returnResult') {
          // ORA-01001 invalid cursor: returning a cursor variable that is not open
          if (!open.has(s.name)) throw new OraError(1001);
          returned.push(open.get(s.name));
          open.delete(s.name);
        } else {
          s.tokens = st.tokens;
          this.runDml(s, params, paramTypes);
        }
      }
    } catch (e) {
      for (const r of returned) r.cursor.close();
      throw e;
    } finally {
      for (const r of open.values()) r.cursor.close();
    }
    return returned;
  }

  alterSession(st) {
    for (const { name, value } of st.sets) {
      switch (name) {
        case 'NLS_DATE_FORMAT': case 'NLS_TIMESTAMP_FORMAT': case 'NLS_TIMESTAMP_TZ_FORMAT':
          dt.compileFormat(value);
          this.ctx.nls[name] = value;
          break;
        case 'CURRENT_SCHEMA': {
          const cat = this.backend.catalog(this.db);
          if (!cat.userExists(value) && value !== 'SYS' && value !== 'SYSTEM') throw new OraError(1435);
          this.schema = value;
          this.ctx.schema = value;
          break;
        }
        case 'TIME_ZONE': {
          // The session time zone: CURRENT_DATE, CURRENT_TIMESTAMP, LOCALTIMESTAMP and SESSIONTIMEZONE follow
          // it, TIMESTAMP WITH LOCAL TIME ZONE values are shown in it, and a timestamp without a zone stored
          // into a column with one is taken to be in it. The database time zone is UTC.
          const v = value.trim();
          if (/^DBTIMEZONE$/i.test(v)) this.ctx.sessionTz = { offset: 0 };
          else if (/^LOCAL$/i.test(v)) this.ctx.sessionTz = { region: Intl.DateTimeFormat().resolvedOptions().timeZone || 'UTC' };
          else this.ctx.sessionTz = dt.parseZone(/^00:00$/.test(v) ? '+00:00' : v);
          break;
        }
        case 'NLS_LANGUAGE': case 'NLS_DATE_LANGUAGE': if (value !== 'AMERICAN') throw new OraError(3001); break;
        case 'NLS_TERRITORY': if (value !== 'AMERICA') throw new OraError(3001); break;
        case 'NLS_NUMERIC_CHARACTERS': if (value !== '.,') throw new OraError(3001); break;
        case 'NLS_SORT': case 'NLS_COMP': if (value !== 'BINARY') throw new OraError(3001); break;
        case 'NLS_LENGTH_SEMANTICS': if (value !== 'BYTE') throw new OraError(3001); break;
        default:
          // tracing, optimizer and statistics settings do not change results
          if (!/^(SQL_TRACE|EVENTS|STATISTICS_LEVEL|OPTIMIZER_|CURSOR_SHARING|TRACEFILE_IDENTIFIER|EDITION|_)/.test(name)) throw new OraError(2248);
      }
    }
  }

  commit() {
    if (!this.inTxn) return;
    this.freeConnection();
    try {
      this.db.exec('COMMIT');
    } catch (e) {
      throw this.mapError(e, null);
    } finally {
      this.inTxn = this.db.inTransaction;
    }
  }

  rollback() {
    if (!this.inTxn) return;
    this.freeConnection();
    this.db.exec('ROLLBACK');
    this.inTxn = false;
  }

  savepoint(name) {
    this.begin();
    this.db.exec(`SAVEPOINT ${catalogMod.quoteSql('SP$' + name)}`);
  }

  rollbackTo(name) {
    this.freeConnection();
    try {
      this.db.exec(`ROLLBACK TO ${catalogMod.quoteSql('SP$' + name)}`);
    } catch (e) {
      throw new OraError(1086, name);
    }
  }

  close() {
    if (!this.db) return;
    for (const c of [...this.cursors]) c.close();
    try {
      if (this.db.inTransaction) this.db.exec('ROLLBACK');
    } catch (e) { /* closing anyway */ }
    this.db.close();
    this.db = null;
    this.backend.sessions.delete(this);
  }

  // Turns a SQLite failure into the ORA error Oracle gives for the same case.
  mapError(e, plan, sql) {
    if (e instanceof OraError) return e;
    const code = e && e.code ? String(e.code) : '';
    const msg = e && e.message ? e.message : String(e);
    const cat = () => this.backend.catalog(this.db);
    const table = plan && plan.table;
    const colOf = (m) => {
      const last = m.split(', ')[0];
      return last.slice(last.lastIndexOf('.') + 1);
    };
    if (code === 'SQLITE_BUSY' || code.startsWith('SQLITE_BUSY') || code === 'SQLITE_LOCKED') return new OraError(54);
    if (code === 'SQLITE_CONSTRAINT_NOTNULL' && table) {
      const col = colOf(msg.replace(/^NOT NULL constraint failed: /, ''));
      const label = `"${table.owner}"."${table.name}"."${col}"`;
      return plan.op === 'update' ? new OraError(1407, label) : new OraError(1400, label);
    }
    if ((code === 'SQLITE_CONSTRAINT_UNIQUE' || code === 'SQLITE_CONSTRAINT_PRIMARYKEY') && table) {
      const cols = msg.replace(/^UNIQUE constraint failed: /, '').split(', ').map((x) => x.slice(x.lastIndexOf('.') + 1));
      const c = cat().constraintsOf(table.owner, table.name).find((k) => (k.type === 'P' || k.type === 'U') && k.cols.length === cols.length && k.cols.every((x) => cols.includes(x)));
      const idx = !c && cat().indexesOf(table.owner, table.name).find((i) => i.unique && i.cols.length === cols.length && i.cols.every((x) => cols.includes(x.name)));
      const name = c ? `${c.owner}.${c.name}` : idx ? `${idx.owner}.${idx.name}` : `${table.owner}.UNKNOWN`;
      return new OraError(1, name);
    }
    if (code === 'SQLITE_CONSTRAINT_CHECK') {
      const name = msg.replace(/^CHECK constraint failed: /, '');
      const owner = table ? table.owner : this.schema;
      return new OraError(2290, `${owner}.${name}`);
    }
    if (code === 'SQLITE_CONSTRAINT_FOREIGNKEY' && table) {
      const c = cat();
      if (plan.op === 'delete') {
        const keys = c.constraintsOf(table.owner, table.name).filter((k) => k.type === 'P' || k.type === 'U').map((k) => k.name);
        const ref = c.constraints.find((k) => k.type === 'R' && k.rOwner === table.owner && keys.includes(k.rName));
        return new OraError(2292, ref ? `${ref.owner}.${ref.name}` : `${table.owner}.UNKNOWN`);
      }
      const own = c.constraintsOf(table.owner, table.name).find((k) => k.type === 'R');
      if (plan.op === 'update' && !own) {
        const keys = c.constraintsOf(table.owner, table.name).filter((k) => k.type === 'P' || k.type === 'U').map((k) => k.name);
        const ref = c.constraints.find((k) => k.type === 'R' && k.rOwner === table.owner && keys.includes(k.rName));
        return new OraError(2292, ref ? `${ref.owner}.${ref.name}` : `${table.owner}.UNKNOWN`);
      }
      return new OraError(2291, own ? `${own.owner}.${own.name}` : `${table.owner}.UNKNOWN`);
    }
    if (/no such table/.test(msg)) {
      const m = /no such table: (?:main\.)?(.*)$/.exec(msg);
      // a view whose tables went away
      if (m && sql && !sql.includes(`"${m[1]}"`)) return new OraError(4063, 'view');
      return new OraError(942);
    }
    if (/no such column/.test(msg)) return new OraError(4063, 'view');
    if (/integer overflow/.test(msg)) return new OraError(1426);
    if (/interrupted/.test(msg)) return new OraError(1013);
    if (/busy executing a query/.test(msg)) return new OraError(54);
    return new OraError(600, 'sqlite', `${msg}${sql ? ' | ' + sql : ''}`.slice(0, 2000));
  }
}

module.exports = { Backend, Session, Cursor, normaliseName };
