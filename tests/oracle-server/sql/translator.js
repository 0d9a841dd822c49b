'use strict';
// Turns a parsed Oracle statement into SQLite SQL. Names are resolved here against the catalog with Oracle's
// rules (case-sensitive quoted names, aliases, correlation, GROUP BY checks), every expression gets its Oracle
// type (for describe metadata and for the implicit conversions Oracle applies), and ROWNUM, DUAL, the
// dictionary views and Oracle's NULL/'' and date semantics are mapped onto SQLite constructs and the ora_*
// functions of functions.js.

const { OraError } = require('./errors');
const dec = require('./decimal');
const dt = require('./datetime');
const { makeType, T, classOf, parseTypeText, typeText, CHAR_TYPES } = require('./types');
const { exprName, PSEUDO } = require('./parser');
const dictionary = require('./dictionary');
const { quoteSql, physName } = require('./catalog');
const values = require('./values');

const AGGREGATES = new Set(['COUNT', 'SUM', 'AVG', 'MIN', 'MAX']);
const WINDOW_ONLY = new Set(['ROW_NUMBER', 'RANK', 'DENSE_RANK', 'LAG', 'LEAD', 'FIRST_VALUE', 'LAST_VALUE', 'NTILE', 'CUME_DIST', 'PERCENT_RANK']);
const KNOWN_UNSUPPORTED = new Set(['STDDEV', 'VARIANCE', 'MEDIAN', 'LISTAGG', 'XMLAGG', 'COLLECT', 'CORR', 'COVAR_POP',
  'COVAR_SAMP', 'STDDEV_POP', 'STDDEV_SAMP', 'VAR_POP', 'VAR_SAMP', 'REGR_SLOPE', 'USERENV', 'DUMP', 'VSIZE',
  'NUMTODSINTERVAL', 'NUMTOYMINTERVAL', 'FROM_TZ', 'NEW_TIME', 'SYS_EXTRACT_UTC', 'TZ_OFFSET', 'NLS_UPPER',
  'NLS_LOWER', 'NLSSORT', 'SOUNDEX', 'ORA_HASH', 'STANDARD_HASH', 'SYS_CONNECT_BY_PATH', 'XMLELEMENT', 'JSON_VALUE',
  'JSON_QUERY', 'JSON_OBJECT', 'JSON_ARRAY', 'TO_DSINTERVAL', 'TO_YMINTERVAL', 'NEXT_DAY', 'GROUPING', 'NANVL']);

const N = () => T.number();

function lit(s) {
  return `'${String(s).replace(/'/g, "''")}'`;
}

function numLiteral(d) {
  const st = dec.toStorage(d);
  if (typeof st === 'bigint') return st.toString();
  if (typeof st === 'number') {
    const s = String(st);
    return /[.e]/i.test(s) ? s : s + '.0';
  }
  return `X'${st.toString('hex')}'`;
}

function isPadded(t) {
  return t.base === 'CHAR' || t.base === 'NCHAR';
}

function nodeKey(e) {
  return JSON.stringify(e, (k, v) => (k === 'span' || k === 'pos' ? undefined : v));
}

// ---- scopes ---------------------------------------------------------------------------------------------

class Scope {
  constructor(parent) {
    this.parent = parent;
    this.sources = [];
    this.ctes = new Map();
    this.using = []; // [{ name, left: { src, col }, right: { src, col }, type }]
  }

  cte(name) {
    for (let s = this; s; s = s.parent) if (s.ctes.has(name)) return s.ctes.get(name);
    return null;
  }
}

function colSql(src, col) {
  return src.sqlAlias ? `"${src.sqlAlias}".${col.sqlName}` : col.sqlName;
}

class Translator {
  constructor(env) {
    this.cat = env.catalog;
    this.user = env.user;
    this.schema = env.schema;
    this.userId = env.userId || 0;
    this.tokens = env.tokens || [];
    this.params = env.params || [];
    this.paramTypes = env.paramTypes || [];
    this.snapId = env.snapId || 0;
    this.aliasSeq = 0;
    this.dict = new Set();
  }

  newAlias(prefix = 's') {
    this.aliasSeq++;
    return `${prefix}${this.aliasSeq}`;
  }

  // ---- table resolution ----
  resolveTable(node, scope, forWrite) {
    const { schema, name } = node;
    if (!schema) {
      const cte = scope && scope.cte(name);
      if (cte && !forWrite) return { kind: 'cte', cte };
      const obj = this.cat.get(this.schema, name);
      if (obj) return { kind: obj.kind, obj };
      if (name === 'DUAL') return { kind: 'dual' };
      const v = dictionary.lookup(null, name);
      if (v) return { kind: 'dict', view: v };
    } else {
      const obj = this.cat.get(schema, name);
      if (obj) return { kind: obj.kind, obj };
      if ((schema === 'SYS' || schema === 'PUBLIC') && name === 'DUAL') return { kind: 'dual' };
      const v = dictionary.lookup(schema, name);
      if (v) return { kind: 'dict', view: v };
    }
    throw new OraError(942).at(node.pos);
  }

  // A FROM item -> SQL text; adds sources to scope.
  fromItem(node, scope) {
    if (node.k === 'join') {
      const l = this.fromItem(node.l, scope);
      const r = this.fromItem(node.r, scope);
      if (node.type === 'CROSS') return `${l} CROSS JOIN ${r}`;
      const kw = { INNER: 'JOIN', LEFT: 'LEFT JOIN', RIGHT: 'RIGHT JOIN', FULL: 'FULL JOIN' }[node.type];
      if (node.using) {
        const leftSources = this.sourcesOf(node.l, scope);
        const rightSources = this.sourcesOf(node.r, scope);
        const conds = [];
        for (const name of node.using) {
          const a = this.findIn(leftSources, name);
          const b = this.findIn(rightSources, name);
          if (!a || !b) throw new OraError(904, `"${name}"`);
          conds.push(`${colSql(a.src, a.col)} = ${colSql(b.src, b.col)}`);
          scope.using.push({ name, left: a, right: b, type: node.type });
        }
        return `${l} ${kw} ${r} ON ${conds.join(' AND ')}`;
      }
      const on = this.cond(node.on, scope, 'plain');
      return `${l} ${kw} ${r} ON ${on}`;
    }
    const alias = this.newAlias();
    let src;
    let sql;
    if (node.k === 'derived') {
      const q = this.query(node.q, scope.parent ? scope.parent : null, { names: 'internal', outerForDerived: scope });
      src = { alias: node.alias || null, schemaName: null, tableName: null, sqlAlias: alias,
        cols: q.cols.map((c, i) => ({ name: c.name, t: c.t, nullable: c.nullable, exact: c.exact, sqlName: `"c${i + 1}"` })) };
      sql = `(${q.sql}) AS "${alias}"`;
    } else {
      const r = this.resolveTable(node, scope, false);
      if (r.kind === 'cte') {
        src = { alias: node.alias || null, schemaName: null, tableName: node.name, sqlAlias: alias,
          cols: r.cte.cols.map((c, i) => ({ name: c.name, t: c.t, nullable: c.nullable, exact: c.exact, sqlName: `"c${i + 1}"` })) };
        sql = `"${r.cte.sqlName}" AS "${alias}"`;
      } else if (r.kind === 'dual') {
        src = { alias: node.alias || null, schemaName: 'SYS', tableName: 'DUAL', sqlAlias: alias,
          cols: [{ name: 'DUMMY', t: makeType('VARCHAR2', { len: 1 }), nullable: true, exact: true, sqlName: '"DUMMY"' }] };
        sql = `(SELECT 'X' AS "DUMMY") AS "${alias}"`;
      } else if (r.kind === 'dict') {
        this.dict.add(r.view.name);
        src = { alias: node.alias || null, schemaName: node.schema || 'SYS', tableName: node.name, sqlAlias: alias,
          cols: r.view.cols.map((c) => ({ name: c.name, t: c.t, nullable: c.nullable, exact: true, sqlName: quoteSql(c.name) })) };
        sql = `${quoteSql('ORA$D_' + r.view.name)}(${this.snapId}) AS "${alias}"`;
      } else {
        const o = r.obj;
        src = { alias: node.alias || null, schemaName: o.owner, tableName: o.name, sqlAlias: alias, obj: o,
          cols: o.columns.map((c) => ({ name: c.name, t: c.t, nullable: !c.notNull, exact: true, sqlName: quoteSql(c.name) })) };
        sql = `${quoteSql(o.phys)} AS "${alias}"`;
      }
    }
    src.node = node;
    scope.sources.push(src);
    return sql;
  }

  sourcesOf(node, scope) {
    const list = [];
    const walk = (n) => {
      if (n.k === 'join') { walk(n.l); walk(n.r); } else list.push(scope.sources.find((s) => s.node === n));
    };
    walk(node);
    return list;
  }

  findIn(sources, name) {
    const hits = [];
    for (const src of sources) for (const col of src.cols) if (col.name === name) hits.push({ src, col });
    if (hits.length > 1) throw new OraError(918);
    return hits[0] || null;
  }

  // ---- column resolution ----
  resolveColumn(e, scope) {
    const parts = e.parts;
    const label = parts.map((p) => `"${p}"`).join('.');
    for (let s = scope, level = 0; s; s = s.parent, level++) {
      if (parts.length === 1) {
        const u = s.using.find((x) => x.name === parts[0]);
        if (u) {
          const l = colSql(u.left.src, u.left.col);
          const r = colSql(u.right.src, u.right.col);
          const sql = u.type === 'RIGHT' ? r : u.type === 'FULL' ? `COALESCE(${l}, ${r})` : l;
          return { sql, t: u.left.col.t, nullable: true, exact: true, level, name: parts[0] };
        }
        const hit = this.findIn(s.sources, parts[0]);
        if (hit) return { sql: colSql(hit.src, hit.col), t: hit.col.t, nullable: hit.col.nullable, exact: hit.col.exact, level, name: hit.col.name };
      } else {
        const col = parts[parts.length - 1];
        const srcs = s.sources.filter((src) => {
          if (parts.length === 2) return src.alias ? src.alias === parts[0] : src.tableName === parts[0];
          return !src.alias && src.schemaName === parts[0] && src.tableName === parts[1];
        });
        if (srcs.length > 1) throw new OraError(918).at(e.pos);
        if (srcs.length === 1) {
          const c = srcs[0].cols.find((x) => x.name === col);
          if (!c) throw new OraError(904, label).at(e.pos);
          return { sql: colSql(srcs[0], c), t: c.t, nullable: c.nullable, exact: c.exact, level, name: c.name };
        }
      }
    }
    return null;
  }

  // ---- constants (ROWNUM limits, FETCH) ----
  constValue(e) {
    if (e.k === 'num') return Number(e.v);
    if (e.k === 'paren') return this.constValue(e.e);
    if (e.k === 'unary' && e.op === '-') { const v = this.constValue(e.e); return v === null ? null : -v; }
    if (e.k === 'bind') {
      const v = this.params[e.idx];
      if (v === null || v === undefined) return NaN;
      if (typeof v === 'bigint') return Number(v);
      if (typeof v === 'number') return v;
      const d = dec.parse(String(v));
      if (!d) throw new OraError(1722);
      return Number(dec.format(d));
    }
    return null;
  }

  // ---- expressions ----
  // returns { sql, t, nullable, exact }
  expr(e, scope, mode = 'plain') {
    if (mode === 'grouped' && scope.groupKeys && scope.groupKeys.has(nodeKey(e))) return this.expr(e, scope, 'free');
    switch (e.k) {
      case 'num': {
        if (e.suffix) {
          const x = Number(e.v);
          return { sql: Number.isFinite(x) ? String(x) : '9e999', t: e.suffix === 'f' ? T.binaryFloat() : T.binaryDouble() };
        }
        return { sql: numLiteral(dec.parse(e.v)), t: N() };
      }
      case 'str':
        if (e.v === '') return { sql: 'NULL', t: makeType('VARCHAR2', { len: 0 }) };
        return { sql: lit(e.v), t: e.national ? makeType('NCHAR', { len: e.v.length, charSem: true }) : makeType('CHAR', { len: Buffer.byteLength(e.v) }) };
      case 'null':
        return { sql: 'NULL', t: makeType('VARCHAR2', { len: 0 }) };
      case 'bind':
        if (e.idx >= this.params.length) throw new OraError(1008);
        return { sql: `:b${e.idx + 1}`, t: this.paramTypes[e.idx] || T.varchar2(4000) };
      case 'paren': {
        const r = this.expr(e.e, scope, mode);
        return Object.assign({}, r, { sql: `(${r.sql})` });
      }
      case 'col': return this.column(e, scope, mode);
      case 'unary': {
        const r = this.expr(e.e, scope, mode);
        if (e.op === '+') return r;
        const c = classOf(r.t);
        if (r.t.base === 'BINARY_FLOAT' || r.t.base === 'BINARY_DOUBLE') return { sql: `(- ${r.sql})`, t: r.t };
        if (c === 'N' || c === 'C') return { sql: `ora_neg(${this.numberOf(r)})`, t: N() };
        throw new OraError(932, 'NUMBER', r.t.base);
      }
      case 'bin': return this.binary(e, scope, mode);
      case 'func': return this.func(e, scope, mode);
      case 'case': return this.caseExpr(e, scope, mode);
      case 'cast': {
        const r = this.expr(e.e, scope, mode);
        return { sql: `ora_cast(${r.sql}, ${lit(typeText(e.type))})`, t: e.type };
      }
      case 'dateLit': {
        const m = /^\s*(\d{1,4})-(\d{1,2})-(\d{1,2})\s*$/.exec(e.v);
        if (!m) throw new OraError(1861).at(e.pos);
        const d = dt.validate({ y: +m[1], mo: +m[2], d: +m[3], h: 0, mi: 0, s: 0, ns: 0, tz: null });
        return { sql: lit(dt.formatDate(d)), t: T.date() };
      }
      case 'tsLit': {
        const d = dt.parseValue(e.v);
        if (!d) throw new OraError(1861).at(e.pos);
        if (d.tz) return { sql: lit(dt.formatTstz(d)), t: T.tstz(9) };
        return { sql: lit(dt.formatTimestamp(d)), t: T.timestamp(9) };
      }
      case 'intervalLit': {
        const iv = dt.parseIntervalLiteral(e.v, e.leading, e.trailing, e.lp, e.fsp);
        if (iv.kind === 'YM') return { sql: lit(dt.formatYM(iv.value)), t: makeType('INTERVAL YEAR TO MONTH', { lp: e.lp }) };
        return { sql: lit(dt.formatDS(iv.value)), t: makeType('INTERVAL DAY TO SECOND', { lp: e.lp, fsp: e.fsp }) };
      }
      case 'subq': {
        const q = this.query(e.q, scope, { names: 'internal' });
        if (q.cols.length !== 1) throw new OraError(913);
        // Oracle refuses a scalar subquery that returns more than one row
        return { sql: `(SELECT CASE WHEN COUNT(*) > 1 THEN ora_error(1427) ELSE MIN("c1") END FROM (SELECT * FROM (${q.sql}) LIMIT 2))`, t: q.cols[0].t, exact: q.cols[0].exact };
      }
      case 'extract': {
        const r = this.expr(e.e, scope, mode);
        const c = classOf(r.t);
        if (!['D', 'T', 'Z', 'IYM', 'IDS', 'C'].includes(c)) throw new OraError(30076);
        return { sql: `ora_extract(${lit(e.field)}, ${r.sql}, ${lit(c === 'C' ? 'D' : c)})`, t: N() };
      }
      case 'trim': {
        const r = this.expr(e.e, scope, mode);
        const chars = e.chars ? this.textOf(this.expr(e.chars, scope, mode)) : 'NULL';
        return { sql: `ora_trim(${lit(e.mode)}, ${chars}, ${this.textOf(r)})`, t: T.varchar2(this.charLen(r.t)) };
      }
      case 'and': case 'or': case 'not': case 'cmp': case 'isnull': case 'like': case 'in': case 'between': case 'exists': case 'boolfunc':
        throw new OraError(923);
      default:
        throw new OraError(3001);
    }
  }

  charLen(t) {
    if (CHAR_TYPES.has(t.base)) return Math.max(t.len || 1, 1);
    return 4000;
  }

  column(e, scope, mode) {
    const name = e.parts[0];
    const pseudoFirst = e.parts.length === 1 && !e.quoted[0] && PSEUDO.has(name);
    if (pseudoFirst && ['ROWNUM', 'SYSDATE', 'USER', 'UID', 'LEVEL', 'ROWID'].includes(name)) return this.pseudo(name, scope, mode, e);
    const r = this.resolveColumn(e, scope);
    if (!r) {
      if (pseudoFirst) return this.pseudo(name, scope, mode, e);
      throw new OraError(904, e.parts.map((p) => `"${p}"`).join('.')).at(e.pos);
    }
    if (mode === 'grouped' && r.level === 0) throw new OraError(scope.hasGroupBy ? 979 : 937).at(e.pos);
    return r;
  }

  pseudo(name, scope, mode, e) {
    switch (name) {
      case 'ROWNUM':
        if (mode !== 'plain' || !scope.allowRownum) throw new OraError(3001).at(e.pos);
        return { sql: `row_number() OVER (${scope.rownumOrder || ''})`, t: N() };
      case 'SYSDATE': return { sql: 'ora_sysdate()', t: T.date() };
      case 'CURRENT_DATE': return { sql: 'ora_current_date()', t: T.date() };
      case 'SYSTIMESTAMP': return { sql: 'ora_systimestamp()', t: T.tstz(6) };
      case 'CURRENT_TIMESTAMP': return { sql: 'ora_current_timestamp()', t: T.tstz(6) };
      case 'LOCALTIMESTAMP': return { sql: 'ora_localtimestamp()', t: T.timestamp(6) };
      case 'USER': return { sql: lit(this.user), t: T.varchar2(128) };
      case 'UID': return { sql: String(this.userId), t: N() };
      case 'DBTIMEZONE': return { sql: lit('+00:00'), t: T.varchar2(6) };
      case 'SESSIONTIMEZONE': return { sql: 'ora_sessiontimezone()', t: T.varchar2(64) };
      case 'BINARY_FLOAT_INFINITY': return { sql: '9e999', t: T.binaryFloat() };
      case 'BINARY_DOUBLE_INFINITY': return { sql: '9e999', t: T.binaryDouble() };
      case 'BINARY_FLOAT_MAX_NORMAL': return { sql: '3.4028234663852886e38', t: T.binaryFloat() };
      case 'BINARY_FLOAT_MIN_NORMAL': return { sql: '1.1754943508222875e-38', t: T.binaryFloat() };
      case 'BINARY_FLOAT_MAX_SUBNORMAL': return { sql: '1.1754942106924411e-38', t: T.binaryFloat() };
      case 'BINARY_FLOAT_MIN_SUBNORMAL': return { sql: '1.401298464324817e-45', t: T.binaryFloat() };
      case 'BINARY_DOUBLE_MAX_NORMAL': return { sql: '1.7976931348623157e308', t: T.binaryDouble() };
      case 'BINARY_DOUBLE_MIN_NORMAL': return { sql: '2.2250738585072014e-308', t: T.binaryDouble() };
      case 'BINARY_DOUBLE_MAX_SUBNORMAL': return { sql: '2.225073858507201e-308', t: T.binaryDouble() };
      case 'BINARY_DOUBLE_MIN_SUBNORMAL': return { sql: '5e-324', t: T.binaryDouble() };
      default: throw new OraError(3001).at(e.pos);
    }
  }

  // SQL of a value as text (Oracle's implicit conversion to VARCHAR2)
  textOf(r) {
    const c = classOf(r.t);
    if (c === 'C' || c === 'CLOB' || c === 'LONG') return r.sql;
    if (r.sql === 'NULL') return 'NULL';
    return `ora_text(${r.sql}, ${lit(c)})`;
  }

  // SQL of a value as a number (Oracle's TO_NUMBER for text)
  numberOf(r) {
    const c = classOf(r.t);
    if (c === 'N') return r.sql;
    if (c === 'C' || c === 'CLOB' || c === 'LONG') return `ora_num(${r.sql})`;
    throw new OraError(932, 'NUMBER', r.t.base);
  }

  binary(e, scope, mode) {
    const l = this.expr(e.l, scope, mode);
    const r = this.expr(e.r, scope, mode);
    if (e.op === '||') {
      const lob = [l, r].some((x) => classOf(x.t) === 'CLOB');
      const len = Math.min(this.charLen(l.t) + this.charLen(r.t), 32767);
      return { sql: `ora_concat(${this.textOf(l)}, ${this.textOf(r)})`, t: lob ? T.clob() : T.varchar2(len) };
    }
    const cl = classOf(l.t);
    const cr = classOf(r.t);
    const isDate = (c) => c === 'D' || c === 'T' || c === 'Z';
    const isIv = (c) => c === 'IYM' || c === 'IDS';
    const binType = [l.t, r.t].find((t) => t.base === 'BINARY_DOUBLE') || [l.t, r.t].find((t) => t.base === 'BINARY_FLOAT');
    if (e.op === '+' || e.op === '-') {
      if (isDate(cl) && isIv(cr)) return { sql: `ora_add_interval(${l.sql}, ${r.sql}, ${e.op === '-' ? -1 : 1}, ${lit(cl)}, ${lit(cr)})`, t: l.t };
      if (isIv(cl) && isDate(cr) && e.op === '+') return { sql: `ora_add_interval(${r.sql}, ${l.sql}, 1, ${lit(cr)}, ${lit(cl)})`, t: r.t };
      if (isDate(cl) && (cr === 'N' || cr === 'C')) {
        return { sql: `ora_date_add(${l.sql}, ${e.op === '-' ? `- ${this.numberOf(r)}` : this.numberOf(r)}, ${lit(cl)})`, t: T.date() };
      }
      if ((cl === 'N' || cl === 'C') && isDate(cr) && e.op === '+') return { sql: `ora_date_add(${r.sql}, ${this.numberOf(l)}, ${lit(cr)})`, t: T.date() };
      if (isDate(cl) && isDate(cr) && e.op === '-') {
        if (cl === 'D' && cr === 'D') return { sql: `ora_date_diff(${l.sql}, ${r.sql}, 'D', 'D')`, t: N() };
        return { sql: `ora_ts_diff(${l.sql}, ${r.sql}, ${lit(cl)}, ${lit(cr)})`, t: makeType('INTERVAL DAY TO SECOND', { lp: 9, fsp: 9 }) };
      }
      if (isDate(cl) || isDate(cr) || isIv(cl) || isIv(cr)) throw new OraError(932, cl === 'N' ? 'NUMBER' : 'DATE', (isDate(cr) || isIv(cr) ? r : l).t.base);
    }
    const a = this.numberOf(l);
    const b = this.numberOf(r);
    if (e.op === '/') {
      if (binType) return { sql: `(CAST(${a} AS REAL) / ${b})`, t: binType };
      return { sql: `ora_div(${a}, ${b})`, t: N() };
    }
    if (binType) return { sql: `(${a} ${e.op} ${b})`, t: binType };
    // NUMBER arithmetic is decimal, exact to 40 digits
    return { sql: `${{ '+': 'ora_add', '-': 'ora_sub', '*': 'ora_mul' }[e.op]}(${a}, ${b})`, t: N() };
  }

  caseExpr(e, scope, mode) {
    const parts = ['CASE'];
    let base = null;
    if (e.base) {
      base = this.expr(e.base, scope, mode);
      parts.push(base.sql);
    }
    let t = null;
    for (const w of e.whens) {
      let cond;
      if (base) {
        const wv = this.expr(w.w, scope, mode);
        cond = this.coercePair(base, wv)[1];
      } else cond = this.cond(w.w, scope, mode);
      const th = this.expr(w.t, scope, mode);
      if (!t && th.sql !== 'NULL') t = th.t;
      else if (t && th.sql !== 'NULL') this.checkSameFamily(t, th.t);
      parts.push(`WHEN ${cond} THEN ${th.sql}`);
    }
    if (e.else) {
      const el = this.expr(e.else, scope, mode);
      if (!t && el.sql !== 'NULL') t = el.t;
      else if (t && el.sql !== 'NULL') this.checkSameFamily(t, el.t);
      parts.push(`ELSE ${el.sql}`);
    }
    parts.push('END');
    if (t && isPadded(t)) t = makeType(t.base === 'NCHAR' ? 'NVARCHAR2' : 'VARCHAR2', { len: t.len, charSem: t.charSem });
    return { sql: parts.join(' '), t: t || T.varchar2(1) };
  }

  checkSameFamily(a, b) {
    const fam = (t) => {
      const c = classOf(t);
      if (c === 'C' || c === 'CLOB' || c === 'LONG') return 'C';
      if (c === 'D' || c === 'T' || c === 'Z') return 'D';
      return c;
    };
    if (fam(a) !== fam(b)) throw new OraError(932, a.base, b.base);
  }

  // ---- conditions ----
  cond(e, scope, mode) {
    switch (e.k) {
      case 'and': return `(${this.cond(e.l, scope, mode)} AND ${this.cond(e.r, scope, mode)})`;
      case 'or': return `(${this.cond(e.l, scope, mode)} OR ${this.cond(e.r, scope, mode)})`;
      case 'not': return `(NOT ${this.cond(e.e, scope, mode)})`;
      case 'cmp': {
        const l = this.expr(e.l, scope, mode);
        const r = this.expr(e.r, scope, mode);
        const [a, b] = this.coercePair(l, r);
        return `${a} ${e.op} ${b}`;
      }
      case 'isnull': {
        const x = this.expr(e.e, scope, mode);
        return `${x.sql} IS ${e.not ? 'NOT ' : ''}NULL`;
      }
      case 'like': {
        const x = this.expr(e.e, scope, mode);
        const p = this.expr(e.pat, scope, mode);
        this.noLob(x.t);
        const esc = e.esc ? ` ESCAPE ${this.textOf(this.expr(e.esc, scope, mode))}` : '';
        return `${this.textOf(x)} ${e.not ? 'NOT ' : ''}LIKE ${this.textOf(p)}${esc}`;
      }
      case 'in': {
        const x = this.expr(e.e, scope, mode);
        if (e.q) {
          const q = this.query(e.q, scope, { names: 'internal' });
          if (q.cols.length !== 1) throw new OraError(913);
          const [a] = this.coercePair(x, { sql: 'NULL', t: q.cols[0].t });
          return `${a} ${e.not ? 'NOT ' : ''}IN (${q.sql})`;
        }
        const items = e.list.map((i) => this.expr(i, scope, mode));
        let left = null;
        const rights = items.map((it) => {
          const [a, b] = this.coercePair(x, it);
          left = left || a;
          return b;
        });
        return `${left} ${e.not ? 'NOT ' : ''}IN (${rights.join(', ')})`;
      }
      case 'between': {
        const x = this.expr(e.e, scope, mode);
        const lo = this.expr(e.lo, scope, mode);
        const hi = this.expr(e.hi, scope, mode);
        const [a, b] = this.coercePair(x, lo);
        const [, c] = this.coercePair(x, hi);
        return `${a} ${e.not ? 'NOT ' : ''}BETWEEN ${b} AND ${c}`;
      }
      case 'exists': {
        const q = this.query(e.q, scope, { names: 'internal' });
        return `EXISTS (${q.sql})`;
      }
      case 'boolfunc': {
        const f = e.e;
        if (f.name !== 'REGEXP_LIKE') throw new OraError(3001);
        if (f.args.length < 2 || f.args.length > 3) throw new OraError(909);
        const args = f.args.map((a) => this.textOf(this.expr(a, scope, mode)));
        return `ora_regexp_like(${args.join(', ')}) = 1`;
      }
      default:
        throw new OraError(920);
    }
  }

  noLob(t) {
    const c = classOf(t);
    if (c === 'LONG' || c === 'LONGRAW') throw new OraError(997);
    if (c === 'BLOB') throw new OraError(932, '-', 'BLOB');
  }

  // Applies Oracle's implicit conversions to the two sides of a comparison.
  coercePair(l, r) {
    const cl = classOf(l.t);
    const cr = classOf(r.t);
    for (const [c, x] of [[cl, l], [cr, r]]) {
      if (c === 'LONG' || c === 'LONGRAW') throw new OraError(997);
      if (c === 'CLOB' || c === 'BLOB') throw new OraError(932, '-', x.t.base);
    }
    if (l.sql === 'NULL' || r.sql === 'NULL') return [l.sql, r.sql];
    const conv = (x, c, target) => {
      if (c === target) return x.sql;
      if (target === 'N') return this.numberOf(x);
      if ((target === 'D' || target === 'T' || target === 'Z') && c === 'C') return `ora_to_dt(${x.sql}, NULL, ${lit(target)})`;
      if ((target === 'D' || target === 'T' || target === 'Z') && (c === 'D' || c === 'T' || c === 'Z')) return `ora_dt_as(${x.sql}, ${lit(c)}, ${lit(target)})`;
      if (target === 'R' && c === 'C') return `ora_hextoraw(${x.sql})`;
      if (target === 'C') return this.textOf(x);
      if ((target === 'IYM' || target === 'IDS') && c === 'C') return x.sql;
      throw new OraError(932, { N: 'NUMBER', D: 'DATE', T: 'TIMESTAMP', Z: 'TIMESTAMP WITH TIME ZONE', R: 'BINARY' }[target] || target, x.t.base);
    };
    if (cl === cr) {
      if (cl === 'C' && isPadded(l.t) && isPadded(r.t)) return [`rtrim(${l.sql}, ' ')`, `rtrim(${r.sql}, ' ')`];
      // values with time zones compare by their instant
      if (cl === 'Z') return [`ora_utc(${l.sql})`, `ora_utc(${r.sql})`];
      return [l.sql, r.sql];
    }
    let target;
    if (cl === 'N' || cr === 'N') target = 'N';
    else if (cl === 'D' && cr === 'C') target = 'D';
    else if (cr === 'D' && cl === 'C') target = 'D';
    else if ((cl === 'T' || cr === 'T') && (cl === 'C' || cr === 'C' || cl === 'D' || cr === 'D')) target = 'T';
    else if (cl === 'Z' || cr === 'Z') target = 'Z';
    else if (cl === 'R' || cr === 'R') target = 'R';
    else if (cl === 'IYM' || cl === 'IDS') target = cl;
    else if (cr === 'IYM' || cr === 'IDS') target = cr;
    else target = 'C';
    return [conv(l, cl, target), conv(r, cr, target)];
  }

  // ---- functions ----
  func(e, scope, mode) {
    const name = e.name;
    const argc = e.args.length;
    const need = (min, max = min) => {
      if (argc < min || argc > max) throw new OraError(909).at(e.pos);
    };
    if (e.over) return this.windowFunc(e, scope, mode);
    if (AGGREGATES.has(name)) {
      if (mode === 'where' || mode === 'plain' && !scope.aggOk) throw new OraError(934).at(e.pos);
      if (mode === 'free' && scope.inAggregate) throw new OraError(3001).at(e.pos);
      const inner = 'free'; // columns inside an aggregate need no GROUP BY
      const saved = scope.inAggregate;
      scope.inAggregate = true;
      try {
        if (name === 'COUNT') {
          if (e.star) return { sql: 'COUNT(*)', t: N() };
          need(1);
          const a = this.expr(e.args[0], scope, inner);
          return { sql: `COUNT(${e.distinct ? 'DISTINCT ' : ''}${a.sql})`, t: N() };
        }
        need(1);
        const a = this.expr(e.args[0], scope, inner);
        const c = classOf(a.t);
        const dist = e.distinct ? 'DISTINCT ' : '';
        if (name === 'MIN' || name === 'MAX') {
          if (c === 'CLOB' || c === 'BLOB' || c === 'LONG') throw new OraError(932, '-', a.t.base);
          return { sql: `${name}(${dist}${a.sql})`, t: a.t, exact: a.exact };
        }
        const isBin = a.t.base === 'BINARY_DOUBLE' || a.t.base === 'BINARY_FLOAT';
        const num = this.numberOf(a);
        if (isBin) return { sql: `${name}(${dist}${num})`, t: T.binaryDouble() };
        return { sql: `ora_${name.toLowerCase()}(${dist}${num})`, t: N() };
      } finally {
        scope.inAggregate = saved;
      }
    }
    if (WINDOW_ONLY.has(name)) throw new OraError(30484).at(e.pos);
    if (KNOWN_UNSUPPORTED.has(name)) throw new OraError(3001).at(e.pos);
    if (e.star) throw new OraError(936).at(e.pos);
    const A = (i) => this.expr(e.args[i], scope, mode);
    const text = (i) => this.textOf(A(i));
    const call = (fn, args) => `${fn}(${args.join(', ')})`;
    switch (name) {
      case 'NVL': {
        need(2);
        const a = A(0);
        const b = A(1);
        const [, bb] = a.sql === 'NULL' ? [null, b.sql] : this.coercePair(a, b);
        return { sql: `COALESCE(${a.sql}, ${bb})`, t: a.sql === 'NULL' ? b.t : a.t, exact: a.exact && b.exact };
      }
      case 'NVL2': {
        need(3);
        const a = A(0);
        const b = A(1);
        const c = A(2);
        return { sql: `CASE WHEN ${a.sql} IS NOT NULL THEN ${b.sql} ELSE ${c.sql} END`, t: b.sql === 'NULL' ? c.t : b.t };
      }
      case 'COALESCE': {
        if (argc < 2) throw new OraError(938).at(e.pos);
        const args = e.args.map((x) => this.expr(x, scope, mode));
        const t = (args.find((x) => x.sql !== 'NULL') || args[0]).t;
        return { sql: call('COALESCE', args.map((x) => x.sql)), t };
      }
      case 'NULLIF': {
        need(2);
        const a = A(0);
        const b = A(1);
        const [x, y] = this.coercePair(a, b);
        return { sql: `CASE WHEN ${x} = ${y} THEN NULL ELSE ${a.sql} END`, t: a.t };
      }
      case 'DECODE': {
        if (argc < 3) throw new OraError(938).at(e.pos);
        const base = A(0);
        const parts = ['CASE'];
        let t = null;
        let i = 1;
        for (; i + 1 < argc; i += 2) {
          const s = A(i);
          const r = A(i + 1);
          const [x, y] = s.sql === 'NULL' ? [base.sql, 'NULL'] : this.coercePair(base, s);
          parts.push(`WHEN ${x} IS ${y} THEN ${r.sql}`);
          if (!t && r.sql !== 'NULL') t = r.t;
        }
        if (i < argc) {
          const d = A(i);
          parts.push(`ELSE ${d.sql}`);
          if (!t && d.sql !== 'NULL') t = d.t;
        }
        parts.push('END');
        if (t && classOf(t) === 'C') t = T.varchar2(this.charLen(t));
        return { sql: parts.join(' '), t: t || T.varchar2(1) };
      }
      case 'UPPER': case 'LOWER': case 'INITCAP': {
        need(1);
        const a = A(0);
        const t = classOf(a.t) === 'C' ? a.t : T.varchar2(this.charLen(a.t));
        return { sql: call(`ora_${name.toLowerCase()}`, [this.textOf(a)]), t: classOf(a.t) === 'CLOB' ? a.t : t };
      }
      case 'LENGTH': case 'LENGTHB': case 'LENGTHC':
        need(1);
        return { sql: call(name === 'LENGTHB' ? 'ora_lengthb' : 'ora_length', [text(0)]), t: N() };
      case 'SUBSTR': case 'SUBSTRB': case 'SUBSTRC': {
        need(2, 3);
        const a = A(0);
        const args = [this.textOf(a), this.numberOf(A(1))];
        if (argc === 3) args.push(this.numberOf(A(2)));
        return { sql: call('ora_substr', args), t: classOf(a.t) === 'CLOB' ? a.t : T.varchar2(this.charLen(a.t)) };
      }
      case 'INSTR': {
        need(2, 4);
        const args = [text(0), text(1)];
        for (let i = 2; i < argc; i++) args.push(this.numberOf(A(i)));
        return { sql: call('ora_instr', args), t: N() };
      }
      case 'CONCAT': {
        need(2);
        return this.binary({ op: '||', l: e.args[0], r: e.args[1] }, scope, mode);
      }
      case 'LPAD': case 'RPAD': {
        need(2, 3);
        const args = [text(0), this.numberOf(A(1))];
        if (argc === 3) args.push(text(2));
        return { sql: call(`ora_${name.toLowerCase()}`, args), t: T.varchar2(4000) };
      }
      case 'LTRIM': case 'RTRIM': {
        need(1, 2);
        const a = A(0);
        const args = [this.textOf(a)];
        if (argc === 2) args.push(text(1));
        return { sql: call(`ora_${name.toLowerCase()}`, args), t: T.varchar2(this.charLen(a.t)) };
      }
      case 'REPLACE': {
        need(2, 3);
        const args = [text(0), text(1)];
        if (argc === 3) args.push(text(2));
        return { sql: call('ora_replace', args), t: T.varchar2(4000) };
      }
      case 'TRANSLATE':
        need(3);
        return { sql: call('ora_translate', [text(0), text(1), text(2)]), t: T.varchar2(this.charLen(A(0).t)) };
      case 'CHR':
        need(1);
        return { sql: call('ora_chr', [this.numberOf(A(0))]), t: T.varchar2(1) };
      case 'ASCII':
        need(1);
        return { sql: call('ora_ascii', [text(0)]), t: N() };
      case 'TO_CHAR': case 'TO_NCHAR': {
        need(1, 3);
        const a = A(0);
        const c = classOf(a.t);
        const fmt = argc >= 2 ? text(1) : 'NULL';
        const national = name === 'TO_NCHAR';
        if (c === 'CLOB') return { sql: a.sql, t: national ? makeType('NCLOB') : a.t };
        const len = c === 'C' ? this.charLen(a.t) : c === 'N' ? 40 : c === 'D' ? 75 : 4000;
        return { sql: call('ora_to_char', [a.sql, fmt, lit(c)]),
          t: national ? makeType('NVARCHAR2', { len, charSem: true }) : makeType('VARCHAR2', { len }) };
      }
      case 'TO_NUMBER': {
        need(1, 3);
        const a = A(0);
        return { sql: call('ora_to_number', [classOf(a.t) === 'N' ? a.sql : this.textOf(a), argc >= 2 ? text(1) : 'NULL']), t: N() };
      }
      case 'TO_BINARY_DOUBLE': case 'TO_BINARY_FLOAT':
        need(1, 3);
        return { sql: call('ora_to_binary', [A(0).sql, lit(name.endsWith('FLOAT') ? 'F' : 'D')]), t: name.endsWith('FLOAT') ? T.binaryFloat() : T.binaryDouble() };
      case 'TO_DATE': case 'TO_TIMESTAMP': case 'TO_TIMESTAMP_TZ': {
        need(1, 3);
        const cls = name === 'TO_DATE' ? 'D' : name === 'TO_TIMESTAMP' ? 'T' : 'Z';
        const a = A(0);
        const ca = classOf(a.t);
        const fmt = argc >= 2 ? text(1) : 'NULL';
        const t = cls === 'D' ? T.date() : cls === 'T' ? T.timestamp(9) : T.tstz(9);
        if (ca === 'D' || ca === 'T' || ca === 'Z') return { sql: `ora_dt_as(${a.sql}, ${lit(ca)}, ${lit(cls)})`, t };
        return { sql: call('ora_to_dt', [this.textOf(a), fmt, lit(cls)]), t };
      }
      case 'TO_CLOB': case 'TO_NCLOB': {
        need(1);
        return { sql: text(0), t: name === 'TO_NCLOB' ? makeType('NCLOB') : T.clob() };
      }
      case 'TO_BLOB':
        need(1);
        return { sql: call('ora_hextoraw', [A(0).sql]), t: T.blob() };
      case 'EMPTY_CLOB':
        need(0);
        return { sql: "''", t: T.clob() };
      case 'EMPTY_BLOB':
        need(0);
        return { sql: "X''", t: T.blob() };
      case 'HEXTORAW':
        need(1);
        return { sql: call('ora_hextoraw', [text(0)]), t: T.raw(2000) };
      case 'RAWTOHEX':
        need(1);
        return { sql: call('ora_rawtohex', [A(0).sql]), t: T.varchar2(4000) };
      case 'TRUNC': case 'ROUND': {
        need(1, 2);
        const a = A(0);
        const c = classOf(a.t);
        const fn = `ora_${name.toLowerCase()}`;
        if (c === 'D' || c === 'T' || c === 'Z') return { sql: call(fn, [a.sql, argc === 2 ? text(1) : 'NULL', lit(c)]), t: T.date() };
        const isBin = a.t.base === 'BINARY_DOUBLE' || a.t.base === 'BINARY_FLOAT';
        return { sql: call(fn, [this.numberOf(a), argc === 2 ? this.numberOf(A(1)) : 'NULL', lit(isBin ? 'B' : 'N')]), t: isBin ? a.t : N() };
      }
      case 'ABS': case 'SIGN': case 'CEIL': case 'FLOOR': case 'SQRT': case 'EXP': case 'LN': {
        need(1);
        return { sql: call(`ora_${name.toLowerCase()}`, [this.numberOf(A(0))]), t: N() };
      }
      case 'MOD': case 'POWER': case 'LOG': case 'BITAND': case 'REMAINDER': {
        need(2);
        if (name === 'REMAINDER') throw new OraError(3001);
        return { sql: call(`ora_${name.toLowerCase()}`, [this.numberOf(A(0)), this.numberOf(A(1))]), t: N() };
      }
      case 'GREATEST': case 'LEAST': {
        if (argc < 1) throw new OraError(938).at(e.pos);
        const args = e.args.map((x) => this.expr(x, scope, mode));
        const c = classOf(args[0].t);
        const conv = args.map((x) => (c === 'N' ? this.numberOf(x) : c === 'C' ? this.textOf(x) : this.coercePair(args[0], x)[1]));
        return { sql: call(`ora_${name.toLowerCase()}`, [lit(c), ...conv]), t: c === 'C' ? T.varchar2(4000) : args[0].t };
      }
      case 'ADD_MONTHS': {
        need(2);
        const a = A(0);
        return { sql: call('ora_add_months', [a.sql, this.numberOf(A(1)), lit(this.dateClass(a))]), t: T.date() };
      }
      case 'LAST_DAY': {
        need(1);
        const a = A(0);
        return { sql: call('ora_last_day', [a.sql, lit(this.dateClass(a))]), t: T.date() };
      }
      case 'MONTHS_BETWEEN': {
        need(2);
        const a = A(0);
        const b = A(1);
        return { sql: call('ora_months_between', [a.sql, b.sql, lit(this.dateClass(a)), lit(this.dateClass(b))]), t: N() };
      }
      case 'SYS_CONTEXT': {
        need(2, 3);
        return { sql: call('ora_sys_context', [text(0), text(1)]), t: T.varchar2(256) };
      }
      case 'SYS_GUID':
        need(0);
        return { sql: 'ora_sys_guid()', t: T.raw(16) };
      case 'SYSDATE': case 'SYSTIMESTAMP': case 'USER': case 'UID':
        throw new OraError(904, `"${name}"`).at(e.pos);
      case 'CURRENT_TIMESTAMP': case 'LOCALTIMESTAMP':
        return this.pseudo(name, scope, mode, e);
      case 'REGEXP_REPLACE': {
        need(2, 6);
        const args = [text(0), text(1)];
        if (argc >= 3) args.push(text(2));
        for (let i = 3; i < argc; i++) args.push(i === 5 ? text(i) : this.numberOf(A(i)));
        return { sql: call('ora_regexp_replace', args), t: T.varchar2(4000) };
      }
      case 'REGEXP_SUBSTR': {
        need(2, 6);
        const args = [text(0), text(1)];
        for (let i = 2; i < argc; i++) args.push(i === 4 ? text(i) : this.numberOf(A(i)));
        return { sql: call('ora_regexp_substr', args), t: T.varchar2(4000) };
      }
      case 'REGEXP_INSTR': {
        need(2, 7);
        if (argc > 6) throw new OraError(3001);
        const args = [text(0), text(1)];
        for (let i = 2; i < argc; i++) args.push(i === 5 ? text(i) : this.numberOf(A(i)));
        return { sql: call('ora_regexp_instr', args), t: N() };
      }
      case 'REGEXP_COUNT': {
        need(2, 4);
        const args = [text(0), text(1)];
        if (argc >= 3) args.push(this.numberOf(A(2)));
        if (argc >= 4) args.push(text(3));
        return { sql: call('ora_regexp_count', args), t: N() };
      }
      case 'DBMS_LOB.GETLENGTH': {
        need(1);
        const a = A(0);
        const c = classOf(a.t);
        if (c === 'BLOB' || c === 'R' || c === 'LONGRAW') return { sql: `length(${a.sql})`, t: N() };
        return { sql: call('ora_length', [this.textOf(a)]), t: N() };
      }
      case 'DBMS_LOB.SUBSTR': {
        need(1, 3);
        const a = A(0);
        const amount = argc >= 2 ? this.numberOf(A(1)) : '32767';
        const offset = argc >= 3 ? this.numberOf(A(2)) : '1';
        const c = classOf(a.t);
        if (c === 'BLOB') return { sql: `substr(${a.sql}, ${offset}, ${amount})`, t: T.raw(32767) };
        return { sql: call('ora_substr', [this.textOf(a), offset, amount]), t: T.varchar2(32767) };
      }
      case 'REGEXP_LIKE': case 'LNNVL':
        throw new OraError(920).at(e.pos);
      default:
        throw new OraError(904, `"${name}"`).at(e.pos);
    }
  }

  dateClass(r) {
    const c = classOf(r.t);
    if (c === 'D' || c === 'T' || c === 'Z') return c;
    if (c === 'C') return 'D';
    throw new OraError(932, 'DATE', r.t.base);
  }

  windowFunc(e, scope, mode) {
    if (mode === 'where') throw new OraError(30483).at(e.pos);
    const name = e.name;
    const inner = mode === 'grouped' ? 'grouped' : 'plain';
    const saved = scope.aggOk;
    scope.aggOk = true;
    try {
      const part = e.over.partition.map((p) => this.expr(p, scope, inner).sql);
      const ord = e.over.order.map((o) => `${this.expr(o.e, scope, inner).sql}${o.desc ? ' DESC' : ''}${o.nulls ? ` NULLS ${o.nulls}` : o.desc ? ' NULLS FIRST' : ' NULLS LAST'}`);
      const over = `OVER (${part.length ? `PARTITION BY ${part.join(', ')}` : ''}${ord.length ? `${part.length ? ' ' : ''}ORDER BY ${ord.join(', ')}` : ''})`;
      let sql;
      let t = N();
      if (['ROW_NUMBER', 'RANK', 'DENSE_RANK', 'CUME_DIST', 'PERCENT_RANK'].includes(name)) {
        if (e.args.length) throw new OraError(909);
        sql = `${name.toLowerCase()}()`;
      } else if (name === 'NTILE') {
        sql = `ntile(${this.expr(e.args[0], scope, inner).sql})`;
      } else if (['LAG', 'LEAD', 'FIRST_VALUE', 'LAST_VALUE'].includes(name)) {
        const args = e.args.map((a) => this.expr(a, scope, inner));
        if (!args.length) throw new OraError(909);
        t = args[0].t;
        sql = `${name.toLowerCase()}(${args.map((a) => a.sql).join(', ')})`;
      } else if (AGGREGATES.has(name)) {
        if (name === 'COUNT' && e.star) sql = 'COUNT(*)';
        else {
          if (e.args.length !== 1) throw new OraError(909);
          const a = this.expr(e.args[0], scope, inner);
          if (name === 'MIN' || name === 'MAX') t = a.t;
          sql = `${name}(${e.distinct ? 'DISTINCT ' : ''}${name === 'MIN' || name === 'MAX' || name === 'COUNT' ? a.sql : this.numberOf(a)})`;
        }
      } else throw new OraError(3001).at(e.pos);
      return { sql: `${sql} ${over}`, t, exact: !(name === 'SUM' || name === 'AVG') };
    } finally {
      scope.aggOk = saved;
    }
  }

  // ---- queries ----
  // opts.names: 'internal' (c1, c2 …) or 'oracle' (the Oracle column names, for views)
  query(q, outer, opts = {}) {
    if (q.k === 'with') {
      const scope = new Scope(outer);
      const parts = [];
      for (const w of q.withs) {
        const sub = this.query(w.q, scope, { names: 'internal' });
        if (w.cols && w.cols.length !== sub.cols.length) throw new OraError(32038);
        const sqlName = this.newAlias('w');
        const cols = sub.cols.map((c, i) => Object.assign({}, c, { name: w.cols ? w.cols[i] : c.name }));
        scope.ctes.set(w.name, { sqlName, cols });
        parts.push(`"${sqlName}"(${cols.map((_, i) => `"c${i + 1}"`).join(', ')}) AS (${sub.sql})`);
      }
      const body = this.query(q.q, scope, opts);
      return Object.assign({}, body, { sql: `WITH ${parts.join(', ')} ${body.sql}` });
    }
    if (q.k === 'paren') {
      const inner = this.query(q.q, outer, opts);
      if (!q.orderBy && q.offset === undefined && q.fetch === undefined) return inner;
      // ORDER BY / FETCH applied to a parenthesised query
      return this.wrapOrdered(inner, q, outer, opts);
    }
    if (q.k === 'setop') return this.setop(q, outer, opts);
    return this.select(q, outer, opts);
  }

  wrapOrdered(inner, q, outer, opts) {
    const alias = this.newAlias();
    const names = inner.cols.map((c, i) => (opts.names === 'oracle' ? quoteSql(c.name) : `"c${i + 1}"`));
    const order = (q.orderBy || []).map((o) => {
      const pos = this.orderPosition(o.e, inner.cols);
      if (!pos) throw new OraError(904, o.e.k === 'col' ? `"${o.e.parts.join('"."')}"` : '');
      return `${pos}${o.desc ? ' DESC' : ''} NULLS ${o.nulls || (o.desc ? 'FIRST' : 'LAST')}`;
    });
    let sql = `SELECT ${inner.cols.map((c, i) => `"${alias}"."c${i + 1}" AS ${names[i]}`).join(', ')} FROM (${inner.sql}) AS "${alias}"`;
    if (order.length) sql += ` ORDER BY ${order.join(', ')}`;
    sql += this.limitClause(q);
    return { sql, cols: inner.cols, ordered: true };
  }

  orderPosition(e, cols) {
    if (e.k === 'num' && /^\d+$/.test(e.v)) {
      const n = parseInt(e.v, 10);
      if (n < 1 || n > cols.length) throw new OraError(1785);
      return n;
    }
    if (e.k === 'col' && e.parts.length === 1) {
      const hits = [];
      cols.forEach((c, i) => { if (c.name === e.parts[0]) hits.push(i + 1); });
      if (hits.length > 1) throw new OraError(960);
      if (hits.length === 1) return hits[0];
    }
    return null;
  }

  limitClause(q) {
    let out = '';
    const fetch = q.fetch !== undefined ? this.constValue(q.fetch) : null;
    const offset = q.offset !== undefined ? this.constValue(q.offset) : null;
    if (q.fetch !== undefined && fetch === null) throw new OraError(3001);
    if (q.offset !== undefined && offset === null) throw new OraError(3001);
    if (fetch !== null || offset !== null) {
      const f = fetch === null ? -1 : Number.isNaN(fetch) ? 0 : Math.max(0, Math.floor(fetch));
      out += ` LIMIT ${f}`;
      if (offset !== null) out += ` OFFSET ${Number.isNaN(offset) ? 0 : Math.max(0, Math.floor(offset))}`;
    }
    return out;
  }

  setop(q, outer, opts) {
    const branch = (b) => {
      const r = this.query(b, outer, opts);
      const simple = b.k === 'select' && !b.orderBy && b.fetch === undefined && b.offset === undefined && !r.limited;
      return { r, sql: simple ? r.sql : `SELECT * FROM (${r.sql})` };
    };
    const l = branch(q.l);
    const r = branch(q.r);
    if (l.r.cols.length !== r.r.cols.length) throw new OraError(1789);
    const cols = l.r.cols.map((c, i) => {
      const d = r.r.cols[i];
      const ca = classOf(c.t);
      const cb = classOf(d.t);
      const fam = (x) => (x === 'C' || x === 'CLOB' || x === 'LONG' ? 'C' : x);
      const nullA = c.isNull;
      const nullB = d.isNull;
      if (!nullA && !nullB && fam(ca) !== fam(cb)) throw new OraError(1790);
      let t = nullA ? d.t : c.t;
      if (!nullA && !nullB && ca === 'C' && cb === 'C') {
        const national = c.t.base.startsWith('N') || d.t.base.startsWith('N');
        const len = Math.max(c.t.len || 1, d.t.len || 1);
        t = c.t.base === d.t.base && isPadded(c.t) && c.t.len === d.t.len ? c.t : makeType(national ? 'NVARCHAR2' : 'VARCHAR2', { len, charSem: national });
      } else if (!nullA && !nullB && ca === 'N' && (c.t.base !== d.t.base || c.t.precision !== d.t.precision || c.t.scale !== d.t.scale)) t = N();
      return { name: c.name, t, nullable: true, exact: c.exact && d.exact };
    });
    const op = q.op === 'MINUS' ? 'EXCEPT' : q.op;
    let sql = `${l.sql} ${op} ${r.sql}`;
    if (q.orderBy) {
      const order = q.orderBy.map((o) => {
        const pos = this.orderPosition(o.e, cols);
        if (!pos) throw new OraError(1785);
        return `${pos}${o.desc ? ' DESC' : ''} NULLS ${o.nulls || (o.desc ? 'FIRST' : 'LAST')}`;
      });
      sql += ` ORDER BY ${order.join(', ')}`;
    }
    const lim = this.limitClause(q);
    sql += lim;
    return { sql, cols, limited: !!lim || !!q.orderBy };
  }

  select(s, outer, opts) {
    const scope = new Scope(outer);
    const from = s.from.map((f) => this.fromItem(f, scope));

    // ROWNUM conditions at the top of WHERE become a row limit
    let limit = null;
    let where = s.where;
    if (where) {
      const conj = [];
      const split = (c) => { if (c.k === 'and') { split(c.l); split(c.r); } else conj.push(c); };
      split(where);
      const rest = [];
      for (const c of conj) {
        const lim = this.rownumLimit(c);
        if (lim === undefined) rest.push(c);
        else limit = limit === null ? lim : Math.min(limit, lim);
      }
      where = rest.reduce((acc, c) => (acc ? { k: 'and', l: acc, r: c } : c), null);
      if (limit === Infinity) limit = null;
    }
    let whereSql = where ? this.cond(where, scope, 'where') : null;

    const hasAgg = this.hasAggregate(s);
    const grouped = !!s.groupBy || hasAgg;
    const needWrap = limit !== null && (grouped || s.distinct || s.orderBy || s.fetch !== undefined || s.offset !== undefined);
    let fromSql = from.join(', ');
    // with one table in FROM the first rows are those of a full scan, in the order the rows were stored
    const single = scope.sources.length === 1 && scope.sources[0].obj && scope.sources[0].obj.kind === 'TABLE' ? scope.sources[0] : null;
    const naturalOrder = single ? ` ORDER BY "${single.sqlAlias}".rowid` : '';
    if (needWrap) {
      // take the first rows of FROM/WHERE first, as Oracle numbers rows before grouping and sorting
      const j = this.newAlias('j');
      const items = [];
      let k = 0;
      for (const src of scope.sources) {
        for (const col of src.cols) {
          k++;
          items.push(`${colSql(src, col)} AS "x${k}"`);
          col.sqlName = `"x${k}"`;
        }
      }
      const inner = `SELECT ${items.length ? items.join(', ') : '1'} FROM ${fromSql}${whereSql ? ` WHERE ${whereSql}` : ''}${naturalOrder} LIMIT ${limit}`;
      for (const src of scope.sources) src.sqlAlias = j;
      fromSql = `(${inner}) AS "${j}"`;
      whereSql = null;
      limit = null;
    }

    scope.allowRownum = !grouped;
    scope.rownumOrder = needWrap ? '' : naturalOrder.trim();
    scope.aggOk = grouped;
    scope.hasGroupBy = !!s.groupBy;
    let groupSql = null;
    if (s.groupBy) {
      scope.groupKeys = new Set();
      groupSql = s.groupBy.map((g) => {
        if (g.k === 'num') return this.expr(g, scope, 'free').sql;
        const r = this.expr(g, scope, 'free');
        scope.groupKeys.add(nodeKey(g));
        return r.sql;
      });
    } else scope.groupKeys = new Set();
    const itemMode = grouped ? 'grouped' : 'plain';

    // select list
    const cols = [];
    const sqlItems = [];
    const itemKeys = [];
    for (const it of s.items) {
      if (it.star) {
        const expanded = this.expandStar(it, scope);
        for (const x of expanded) {
          if (grouped) throw new OraError(scope.hasGroupBy ? 979 : 937);
          cols.push({ name: x.name, t: x.t, nullable: x.nullable, exact: x.exact });
          sqlItems.push(x.sql);
          itemKeys.push(null);
        }
        continue;
      }
      const r = this.expr(it.e, scope, itemMode);
      // a stored BOOLEAN column (23ai) is selected; conditions are not
      if (r.t.base === 'BOOLEAN' && it.e.k !== 'col') throw new OraError(923);
      let name;
      if (it.alias) name = it.alias;
      else if (it.e.k === 'col' && r.name) name = r.name;
      else name = exprName(this.tokens, it.span);
      // NUMBER results are exact decimals except the doubles SQLite's own window sums give
      // a LOB the query computes (not a stored column) is a temporary LOB
      const temporary = it.e.k !== 'col' && (r.t.base === 'CLOB' || r.t.base === 'NCLOB' || r.t.base === 'BLOB');
      cols.push({ name, t: r.t, nullable: r.nullable !== undefined ? r.nullable : true, exact: r.exact !== false, isNull: r.sql === 'NULL', temporary });
      sqlItems.push(r.sql);
      itemKeys.push(nodeKey(it.e));
    }
    const names = cols.map((c, i) => (opts.names === 'oracle' ? quoteSql(c.name) : `"c${i + 1}"`));

    const havingSql = s.having ? this.cond(s.having, scope, grouped ? 'grouped' : 'where') : null;

    let orderSql = null;
    if (s.orderBy) {
      orderSql = s.orderBy.map((o) => {
        let pos = this.orderPosition(o.e, cols.map((c, i) => ({ name: s.items[i] && s.items[i].alias ? s.items[i].alias : c.name })));
        if (!pos && o.e.k === 'col' && o.e.parts.length === 1) {
          // a column name that is also a select-list name
          const hits = [];
          cols.forEach((c, i) => { if (c.name === o.e.parts[0]) hits.push(i + 1); });
          if (hits.length === 1) pos = hits[0];
        }
        let sql;
        if (pos && classOf(cols[pos - 1].t) === 'Z' && !s.distinct) sql = `ora_utc(${sqlItems[pos - 1]})`;
        else if (pos) sql = String(pos);
        else {
          if (s.distinct) {
            const k = nodeKey(o.e);
            const idx = itemKeys.indexOf(k);
            if (idx < 0) throw new OraError(1791);
            sql = String(idx + 1);
          } else {
            const r = this.expr(o.e, scope, itemMode);
            sql = classOf(r.t) === 'Z' ? `ora_utc(${r.sql})` : r.sql;
          }
        }
        return `${sql}${o.desc ? ' DESC' : ''} NULLS ${o.nulls || (o.desc ? 'FIRST' : 'LAST')}`;
      });
    }

    let sql = `SELECT ${s.distinct ? 'DISTINCT ' : ''}${sqlItems.map((x, i) => `${x} AS ${names[i]}`).join(', ')} FROM ${fromSql}`;
    if (whereSql) sql += ` WHERE ${whereSql}`;
    if (groupSql) sql += ` GROUP BY ${groupSql.join(', ')}`;
    if (havingSql) sql += ` HAVING ${havingSql}`;
    if (orderSql) sql += ` ORDER BY ${orderSql.join(', ')}`;
    else if (limit !== null && naturalOrder) sql += naturalOrder;
    let limited = false;
    if (limit !== null) {
      sql += ` LIMIT ${limit}`;
      limited = true;
    }
    const lim = this.limitClause(s);
    if (lim) limited = true;
    sql += lim;
    return { sql, cols, limited, ordered: !!orderSql };
  }

  expandStar(it, scope) {
    const out = [];
    const usingNames = new Set(scope.using.map((u) => u.name));
    let sources = scope.sources;
    if (it.qual) {
      sources = scope.sources.filter((src) => (it.qual.length === 1 ? (src.alias ? src.alias === it.qual[0] : src.tableName === it.qual[0]) : !src.alias && src.schemaName === it.qual[0] && src.tableName === it.qual[1]));
      if (!sources.length) throw new OraError(904, it.qual.map((p) => `"${p}"`).join('.'));
    } else {
      for (const u of scope.using) {
        const r = this.resolveColumn({ parts: [u.name] }, scope);
        out.push({ name: u.name, t: r.t, nullable: true, exact: true, sql: r.sql });
      }
    }
    for (const src of sources) {
      for (const col of src.cols) {
        if (!it.qual && usingNames.has(col.name)) continue;
        out.push({ name: col.name, t: col.t, nullable: col.nullable, exact: col.exact, sql: colSql(src, col) });
      }
    }
    return out;
  }

  hasAggregate(s) {
    let found = false;
    const walk = (n) => {
      if (!n || found || typeof n !== 'object') return;
      if (Array.isArray(n)) { n.forEach(walk); return; }
      if (n.k === 'subq' || n.k === 'exists' || (n.k === 'in' && n.q)) { if (n.k === 'in') walk(n.e); return; }
      if (n.k === 'func' && AGGREGATES.has(n.name) && !n.over) { found = true; return; }
      for (const [k, v] of Object.entries(n)) if (k !== 'span' && v && typeof v === 'object') walk(v);
    };
    for (const it of s.items) if (!it.star) walk(it.e);
    walk(s.having);
    if (s.orderBy) s.orderBy.forEach((o) => walk(o.e));
    return found;
  }

  // undefined when c is no ROWNUM condition; else the row limit it sets
  rownumLimit(c) {
    if (c.k !== 'cmp') return undefined;
    const isRownum = (x) => x.k === 'col' && x.parts.length === 1 && !x.quoted[0] && x.parts[0] === 'ROWNUM';
    let op = c.op;
    let other;
    if (isRownum(c.l)) other = c.r;
    else if (isRownum(c.r)) {
      other = c.l;
      op = { '<': '>', '>': '<', '<=': '>=', '>=': '<=', '=': '=', '<>': '<>' }[op];
    } else return undefined;
    const v = this.constValue(other);
    if (v === null) throw new OraError(3001);
    if (Number.isNaN(v)) return 0;
    switch (op) {
      case '<=': return Math.max(0, Math.floor(v));
      case '<': return Math.max(0, Math.ceil(v) - 1);
      case '=': return v === 1 ? 1 : 0;
      case '>': return v < 1 ? Infinity : 0;
      case '>=': return v <= 1 ? Infinity : 0;
      case '<>': return v === 1 ? 0 : v > 1 ? Math.floor(v) - (Number.isInteger(v) ? 1 : 0) : Infinity;
      default: throw new OraError(3001);
    }
  }
}

function bindType(v) {
  if (v && typeof v === 'object' && !Buffer.isBuffer(v) && v.type) {
    const name = String(v.type).toUpperCase();
    const defaults = { VARCHAR2: 'VARCHAR2(4000)', NVARCHAR2: 'NVARCHAR2(2000)', CHAR: 'CHAR(2000)', NCHAR: 'NCHAR(1000)',
      RAW: 'RAW(2000)', TIMESTAMP: 'TIMESTAMP(9)', 'TIMESTAMP WITH TIME ZONE': 'TIMESTAMP(9) WITH TIME ZONE',
      'TIMESTAMP WITH LOCAL TIME ZONE': 'TIMESTAMP(9) WITH LOCAL TIME ZONE', 'INTERVAL YEAR TO MONTH': 'INTERVAL YEAR(9) TO MONTH',
      'INTERVAL DAY TO SECOND': 'INTERVAL DAY(9) TO SECOND(9)' };
    const t = parseTypeText(defaults[name] || name);
    if (!t) throw new OraError(902);
    return t;
  }
  if (typeof v === 'number') return N();
  if (typeof v === 'bigint') return N();
  if (Buffer.isBuffer(v)) return T.raw(2000);
  return T.varchar2(4000);
}

function bindValue(v) {
  if (v && typeof v === 'object' && !Buffer.isBuffer(v) && !(v instanceof Date) && !(v instanceof Uint8Array) && 'type' in v) {
    // an empty CLOB or BLOB is a value of its own, not NULL
    const type = String(v.type).toUpperCase();
    if ((type === 'CLOB' || type === 'NCLOB') && v.value === '') return '';
    if (type === 'BLOB' && Buffer.isBuffer(v.value) && v.value.length === 0) return v.value;
    v = v.value;
  }
  if (typeof v === 'number' && !Number.isInteger(v)) {
    // a JS number bound to a NUMBER keeps the decimal it prints as
    return v;
  }
  return values.bindToSqlite(v);
}

module.exports = { Translator, Scope, bindType, bindValue, lit, numLiteral, colSql, nodeKey, physName };
