'use strict';
// Recursive-descent parser for the Oracle SQL the test server accepts. It builds a small syntax tree that
// the translator resolves against the catalog and turns into SQLite SQL. Valid Oracle syntax outside the
// supported subset raises ORA-03001 (unimplemented feature); malformed text raises the error Oracle's own
// parser gives for it (ORA-00900, 00933, 00936, 00907, …).

const { OraError } = require('./errors');
const { tokenize } = require('./lexer');
const { parseTypeTokens } = require('./types');

// Words that can never be an alias or an unquoted name.
const RESERVED = new Set(('ACCESS ADD ALL ALTER AND ANY AS ASC AUDIT BETWEEN BY CHAR CHECK CLUSTER COLUMN COMMENT ' +
  'COMPRESS CONNECT CREATE CURRENT DATE DECIMAL DEFAULT DELETE DESC DISTINCT DROP ELSE EXCLUSIVE EXISTS FILE FLOAT ' +
  'FOR FROM GRANT GROUP HAVING IDENTIFIED IMMEDIATE IN INCREMENT INDEX INITIAL INSERT INTEGER INTERSECT INTO IS ' +
  'LEVEL LIKE LOCK LONG MAXEXTENTS MINUS MLSLABEL MODE MODIFY NOAUDIT NOCOMPRESS NOT NOWAIT NULL NUMBER OF OFFLINE ' +
  'ON ONLINE OPTION OR ORDER PCTFREE PRIOR PUBLIC RAW RENAME RESOURCE REVOKE ROW ROWID ROWNUM ROWS SELECT SESSION ' +
  'SET SHARE SIZE SMALLINT START SUCCESSFUL SYNONYM SYSDATE TABLE THEN TO TRIGGER UID UNION UNIQUE UPDATE USER ' +
  'VALIDATE VALUES VARCHAR VARCHAR2 VIEW WHENEVER WHERE WITH').split(' '));

// Words that end a table reference or a select item, so they are not taken as its alias.
const NOT_ALIAS = new Set([...RESERVED, 'JOIN', 'INNER', 'LEFT', 'RIGHT', 'FULL', 'CROSS', 'NATURAL', 'USING',
  'FETCH', 'OFFSET', 'CASE', 'WHEN', 'END', 'RETURNING', 'RETURN', 'PIVOT', 'UNPIVOT', 'PARTITION', 'SAMPLE',
  'LOG', 'MODEL', 'WINDOW', 'OUTER', 'APPLY', 'LATERAL']);

const PSEUDO = new Set(['ROWNUM', 'SYSDATE', 'SYSTIMESTAMP', 'USER', 'UID', 'CURRENT_DATE', 'CURRENT_TIMESTAMP',
  'LOCALTIMESTAMP', 'DBTIMEZONE', 'SESSIONTIMEZONE', 'LEVEL', 'ROWID', 'ORA_ROWSCN',
  'BINARY_FLOAT_INFINITY', 'BINARY_DOUBLE_INFINITY', 'BINARY_FLOAT_NAN', 'BINARY_DOUBLE_NAN',
  'BINARY_FLOAT_MAX_NORMAL', 'BINARY_FLOAT_MIN_NORMAL', 'BINARY_FLOAT_MAX_SUBNORMAL', 'BINARY_FLOAT_MIN_SUBNORMAL',
  'BINARY_DOUBLE_MAX_NORMAL', 'BINARY_DOUBLE_MIN_NORMAL', 'BINARY_DOUBLE_MAX_SUBNORMAL', 'BINARY_DOUBLE_MIN_SUBNORMAL']);

class Parser {
  constructor(text) {
    this.text = text;
    this.toks = tokenize(text);
    this.i = 0;
    this.binds = []; // bind names in order of first appearance
  }

  // ---- token helpers ----
  peek(k = 0) { return this.toks[Math.min(this.i + k, this.toks.length - 1)]; }
  next() { const t = this.toks[this.i]; if (this.i < this.toks.length - 1) this.i++; return t; }
  isKw(w, k = 0) { const t = this.peek(k); return t.t === 'id' && t.v === w; }
  isOp(o, k = 0) { const t = this.peek(k); return t.t === 'op' && t.v === o; }
  acceptKw(w) { if (this.isKw(w)) { this.next(); return true; } return false; }
  acceptOp(o) { if (this.isOp(o)) { this.next(); return true; } return false; }
  fail(code, ...args) {
    const t = this.peek();
    if (t.t === 'eof' && (code === 936 || code === 907 || code === 905 || code === 923)) {
      // running out of text where more was required
      return new OraError(code === 907 ? 907 : code === 923 ? 923 : 921, ...args).at(t.pos);
    }
    return new OraError(code, ...args).at(t.pos);
  }
  expectKw(w, code = 905) { if (!this.acceptKw(w)) throw this.fail(code); }
  expectOp(o, code) {
    if (!this.acceptOp(o)) throw this.fail(code || (o === ')' ? 907 : o === '(' ? 906 : o === ',' ? 917 : o === '=' ? 927 : 936));
  }
  unsupported() { return new OraError(3001).at(this.peek().pos); }

  // an identifier (unquoted non-reserved or quoted); returns { name, quoted, pos }
  ident(code = 904, allowReserved = false) {
    const t = this.peek();
    if (t.t === 'qid') { this.next(); return { name: t.v, quoted: true, pos: t.pos }; }
    if (t.t === 'id' && (allowReserved || !RESERVED.has(t.v))) { this.next(); return { name: t.v, quoted: false, pos: t.pos }; }
    if (t.t === 'eof') throw new OraError(921).at(t.pos);
    throw new OraError(code, code === 904 ? `"${t.text}"` : undefined).at(t.pos);
  }
  isIdent(k = 0) { const t = this.peek(k); return t.t === 'qid' || (t.t === 'id' && !RESERVED.has(t.v)); }

  // schema-qualified object name: [schema.]name
  objectName(code = 903) {
    const a = this.ident(code);
    if (this.acceptOp('.')) {
      const b = this.ident(code);
      if (this.isOp('@')) throw this.unsupported();
      return { schema: a.name, name: b.name, pos: a.pos };
    }
    if (this.isOp('@')) throw this.unsupported();
    return { schema: null, name: a.name, pos: a.pos };
  }

  bindIndex(name) {
    let idx = this.binds.indexOf(name);
    if (idx < 0) { this.binds.push(name); idx = this.binds.length - 1; }
    return idx;
  }

  // ---- statements ----
  parseStatement() {
    const t = this.peek();
    if (t.t === 'eof') throw new OraError(900).at(t.pos);
    let st;
    if (t.t === 'op' && t.v === '(') st = { k: 'query', q: this.parseQuery() };
    else if (t.t !== 'id') throw new OraError(900).at(t.pos);
    else {
      switch (t.v) {
        case 'SELECT': case 'WITH': st = { k: 'query', q: this.parseQuery() }; break;
        case 'INSERT': st = this.parseInsert(); break;
        case 'UPDATE': st = this.parseUpdate(); break;
        case 'DELETE': st = this.parseDelete(); break;
        case 'CREATE': st = this.parseCreate(); break;
        case 'DROP': st = this.parseDrop(); break;
        case 'TRUNCATE': st = this.parseTruncate(); break;
        case 'ALTER': st = this.parseAlter(); break;
        case 'COMMIT': this.next(); this.acceptKw('WORK'); if (this.acceptKw('COMMENT')) this.next(); st = { k: 'commit' }; break;
        case 'ROLLBACK':
          this.next(); this.acceptKw('WORK');
          if (this.acceptKw('TO')) { this.acceptKw('SAVEPOINT'); st = { k: 'rollbackTo', name: this.ident().name }; } else st = { k: 'rollback' };
          break;
        case 'SAVEPOINT': this.next(); st = { k: 'savepoint', name: this.ident().name }; break;
        case 'BEGIN': case 'DECLARE': st = this.parseBlock(); break;
        case 'GRANT': case 'REVOKE': case 'COMMENT': case 'ANALYZE': case 'AUDIT': case 'NOAUDIT':
          while (this.peek().t !== 'eof') this.next();
          st = { k: 'noop', what: t.v };
          break;
        case 'MERGE': case 'CALL': case 'EXPLAIN': case 'LOCK': case 'RENAME': case 'FLASHBACK': case 'PURGE':
        case 'SET':
          throw this.unsupported();
        default:
          throw new OraError(900).at(t.pos);
      }
    }
    const end = this.peek();
    if (end.t !== 'eof') {
      if (end.t === 'op' && end.v === ';' && st.k !== 'plsql') throw new OraError(911).at(end.pos);
      throw new OraError(933).at(end.pos);
    }
    st.binds = this.binds;
    st.tokens = this.toks;
    return st;
  }

  parseBlock() {
    // DECLARE holds cursor variables only (name SYS_REFCURSOR;), for OPEN ... FOR and DBMS_SQL.RETURN_RESULT
    const cursors = new Set();
    if (this.acceptKw('DECLARE')) {
      while (!this.isKw('BEGIN')) {
        const name = this.ident().name;
        if (!this.acceptKw('SYS_REFCURSOR')) throw this.unsupported();
        this.expectOp(';', 911);
        cursors.add(name);
      }
    }
    this.expectKw('BEGIN');
    const stmts = [];
    const cursorName = () => {
      const t = this.peek();
      const name = this.ident().name;
      if (!cursors.has(name)) throw new OraError(6550, 1, t.pos + 1, name).at(t.pos);
      return name;
    };
    while (!this.isKw('END')) {
      if (this.peek().t === 'eof') throw new OraError(6550, 1, this.peek().pos + 1, 'end-of-file').at(this.peek().pos);
      if (this.acceptKw('NULL')) { this.expectOp(';', 911); continue; }
      const t = this.peek();
      let st;
      if (this.acceptKw('OPEN')) {
        const name = cursorName();
        this.expectKw('FOR');
        st = { k: 'open', name, q: this.parseQuery() };
      } else if (this.isKw('DBMS_SQL') && this.isOp('.', 1) && this.isKw('RETURN_RESULT', 2)) {
        this.next(); this.next(); this.next();
        this.expectOp('(');
        st = { k: 'returnResult', name: cursorName() };
        this.expectOp(')');
      } else if (this.isKw('INSERT')) st = this.parseInsert();
      else if (this.isKw('UPDATE')) st = this.parseUpdate();
      else if (this.isKw('DELETE')) st = this.parseDelete();
      else if (this.isKw('COMMIT')) { this.next(); st = { k: 'commit' }; } else if (this.isKw('ROLLBACK')) { this.next(); st = { k: 'rollback' }; } else throw new OraError(3001).at(t.pos);
      stmts.push(st);
      if (!this.acceptOp(';')) throw new OraError(6550, 1, this.peek().pos + 1, this.peek().text || 'end-of-file').at(this.peek().pos);
    }
    this.next();
    this.acceptOp(';');
    return { k: 'plsql', stmts };
  }

  // ---- queries ----
  parseQuery() {
    let withs = null;
    if (this.acceptKw('WITH')) {
      withs = [];
      do {
        const name = this.ident();
        let cols = null;
        if (this.acceptOp('(')) {
          cols = [];
          do cols.push(this.ident().name); while (this.acceptOp(','));
          this.expectOp(')');
        }
        this.expectKw('AS');
        this.expectOp('(');
        const q = this.parseQuery();
        this.expectOp(')');
        withs.push({ name: name.name, cols, q });
      } while (this.acceptOp(','));
      if (!this.isKw('SELECT') && !this.isOp('(')) throw this.fail(928);
    }
    let q = this.parseQueryTerm();
    for (;;) {
      let op = null;
      if (this.isKw('UNION')) { this.next(); op = this.acceptKw('ALL') ? 'UNION ALL' : 'UNION'; } else if (this.isKw('INTERSECT')) { this.next(); op = 'INTERSECT'; } else if (this.isKw('MINUS') || this.isKw('EXCEPT')) { this.next(); op = 'MINUS'; }
      if (!op) break;
      const r = this.parseQueryTerm();
      q = { k: 'setop', op, l: q, r };
    }
    this.parseOrderAndFetch(q);
    if (this.isKw('FOR')) {
      this.next();
      this.expectKw('UPDATE');
      if (this.acceptKw('OF')) { do this.parseExpr(); while (this.acceptOp(',')); }
      if (this.acceptKw('NOWAIT')) { /* nothing to lock */ } else if (this.acceptKw('WAIT')) this.next();
      else if (this.isKw('SKIP')) { this.next(); this.expectKw('LOCKED'); }
    }
    if (withs) q = { k: 'with', withs, q };
    return q;
  }

  parseOrderAndFetch(q) {
    if (this.isKw('ORDER')) {
      this.next();
      if (this.acceptKw('SIBLINGS')) throw this.unsupported();
      this.expectKw('BY', 924);
      q.orderBy = [];
      do {
        const e = this.parseExpr();
        let desc = false;
        if (this.acceptKw('DESC')) desc = true; else this.acceptKw('ASC');
        let nulls = null;
        if (this.acceptKw('NULLS')) {
          if (this.acceptKw('FIRST')) nulls = 'FIRST'; else { this.expectKw('LAST'); nulls = 'LAST'; }
        }
        q.orderBy.push({ e, desc, nulls });
      } while (this.acceptOp(','));
    }
    if (this.isKw('OFFSET')) {
      this.next();
      q.offset = this.parseExpr();
      if (!this.acceptKw('ROWS')) this.expectKw('ROW');
    }
    if (this.isKw('FETCH')) {
      this.next();
      if (!this.acceptKw('FIRST')) this.expectKw('NEXT');
      if (this.isKw('ROW') || this.isKw('ROWS')) q.fetch = { k: 'num', v: '1' };
      else q.fetch = this.parseExpr();
      if (this.acceptKw('PERCENT')) throw this.unsupported();
      if (!this.acceptKw('ROWS')) this.expectKw('ROW');
      if (this.isKw('WITH')) throw this.unsupported();
      this.expectKw('ONLY');
    }
  }

  parseQueryTerm() {
    if (this.acceptOp('(')) {
      const q = this.parseQuery();
      this.expectOp(')');
      return { k: 'paren', q };
    }
    if (!this.isKw('SELECT')) throw this.fail(928);
    return this.parseSelect();
  }

  parseSelect() {
    this.expectKw('SELECT');
    const s = { k: 'select', distinct: false, items: [], from: [], where: null, groupBy: null, having: null };
    if (this.acceptKw('DISTINCT') || this.acceptKw('UNIQUE')) s.distinct = true; else this.acceptKw('ALL');
    do s.items.push(this.parseSelectItem()); while (this.acceptOp(','));
    if (this.isKw('INTO')) throw this.unsupported();
    if (!this.acceptKw('FROM')) throw this.fail(923);
    do s.from.push(this.parseTableRef()); while (this.acceptOp(','));
    if (this.acceptKw('WHERE')) s.where = this.parseCondition();
    if (this.isKw('CONNECT') || this.isKw('START')) throw this.unsupported();
    if (this.isKw('GROUP')) {
      this.next();
      this.expectKw('BY', 924);
      s.groupBy = [];
      do {
        if (this.isKw('ROLLUP') || this.isKw('CUBE') || this.isKw('GROUPING')) throw this.unsupported();
        s.groupBy.push(this.parseExpr());
      } while (this.acceptOp(','));
    }
    if (this.acceptKw('HAVING')) s.having = this.parseCondition();
    if (this.isKw('MODEL') || this.isKw('WINDOW')) throw this.unsupported();
    return s;
  }

  parseSelectItem() {
    const start = this.i;
    if (this.isOp('*')) { this.next(); return { star: true, qual: null }; }
    // qualified star: a.* or s.t.*
    if (this.isIdent() && this.isOp('.', 1)) {
      if (this.isOp('*', 2)) { const a = this.ident(); this.next(); this.next(); return { star: true, qual: [a.name] }; }
      if (this.isIdent(2) && this.isOp('.', 3) && this.isOp('*', 4)) {
        const a = this.ident(); this.next(); const b = this.ident(); this.next(); this.next();
        return { star: true, qual: [a.name, b.name] };
      }
    }
    const e = this.parseExpr();
    const span = [start, this.i];
    let alias = null;
    if (this.acceptKw('AS')) alias = this.ident(923).name;
    else if (this.peek().t === 'qid' || (this.peek().t === 'id' && !NOT_ALIAS.has(this.peek().v))) alias = this.ident().name;
    return { e, alias, span };
  }

  parseTableRef() {
    let left = this.parseTablePrimary();
    for (;;) {
      let type = null;
      if (this.isKw('JOIN')) type = 'INNER';
      else if (this.isKw('INNER')) { this.next(); type = 'INNER'; } else if (this.isKw('LEFT') || this.isKw('RIGHT') || this.isKw('FULL')) { type = this.next().v; this.acceptKw('OUTER'); } else if (this.isKw('CROSS')) {
        this.next();
        if (this.isKw('APPLY')) throw this.unsupported();
        type = 'CROSS';
      } else if (this.isKw('NATURAL')) throw this.unsupported();
      if (!type) break;
      this.expectKw('JOIN');
      const right = this.parseTablePrimary();
      const j = { k: 'join', type, l: left, r: right, on: null, using: null };
      if (type !== 'CROSS') {
        if (this.acceptKw('ON')) j.on = this.parseCondition();
        else if (this.acceptKw('USING')) {
          this.expectOp('(');
          j.using = [];
          do j.using.push(this.ident().name); while (this.acceptOp(','));
          this.expectOp(')');
        } else throw this.fail(905);
      }
      left = j;
    }
    return left;
  }

  parseTablePrimary() {
    let node;
    const pos = this.peek().pos;
    if (this.acceptOp('(')) {
      if (this.isKw('SELECT') || this.isKw('WITH') || this.isOp('(')) {
        node = { k: 'derived', q: this.parseQuery(), pos };
        this.expectOp(')');
      } else {
        node = this.parseTableRef();
        this.expectOp(')');
        return node;
      }
    } else if (this.isKw('TABLE') || this.isKw('LATERAL') || this.isKw('XMLTABLE') || this.isKw('JSON_TABLE')) {
      throw this.unsupported();
    } else {
      const name = this.objectName(903);
      node = { k: 'table', schema: name.schema, name: name.name, pos: name.pos };
      if (this.isKw('PARTITION') || this.isKw('SAMPLE') || this.isKw('AS') && this.isKw('OF', 1)) throw this.unsupported();
    }
    if (this.isKw('AS')) throw this.fail(933);
    if (this.isKw('PIVOT') || this.isKw('UNPIVOT')) throw this.unsupported();
    if (this.peek().t === 'qid' || (this.peek().t === 'id' && !NOT_ALIAS.has(this.peek().v))) node.alias = this.ident().name;
    return node;
  }

  // ---- conditions ----
  parseCondition() {
    let l = this.parseAnd();
    while (this.isKw('OR')) { this.next(); l = { k: 'or', l, r: this.parseAnd() }; }
    return l;
  }

  parseAnd() {
    let l = this.parseNot();
    while (this.isKw('AND')) { this.next(); l = { k: 'and', l, r: this.parseNot() }; }
    return l;
  }

  parseNot() {
    if (this.isKw('NOT')) { this.next(); return { k: 'not', e: this.parseNot() }; }
    return this.parsePredicate();
  }

  parsePredicate() {
    if (this.isKw('EXISTS')) {
      this.next();
      this.expectOp('(');
      const q = this.parseQuery();
      this.expectOp(')');
      return { k: 'exists', q };
    }
    if (this.isOp('(')) {
      // either a parenthesised condition or an expression that starts with a parenthesis
      const save = this.i;
      const saveBinds = this.binds.slice();
      try {
        const e = this.parseExpr();
        if (this.isComparisonAhead()) return this.parseComparisonTail(e);
      } catch (err) {
        if (!(err instanceof OraError)) throw err;
      }
      this.i = save;
      this.binds = saveBinds;
      this.expectOp('(');
      const c = this.parseCondition();
      this.expectOp(')');
      return c;
    }
    const e = this.parseExpr();
    if (!this.isComparisonAhead()) {
      if (e.k === 'func' && (e.name === 'REGEXP_LIKE' || e.name === 'LNNVL')) return { k: 'boolfunc', e };
      throw this.fail(920);
    }
    return this.parseComparisonTail(e);
  }

  isComparisonAhead() {
    const t = this.peek();
    if (t.t === 'op') return ['=', '<>', '<', '>', '<=', '>='].includes(t.v);
    if (t.t !== 'id') return false;
    if (['IS', 'LIKE', 'IN', 'BETWEEN', 'LIKEC', 'LIKE2', 'LIKE4'].includes(t.v)) return true;
    if (t.v === 'NOT') { const u = this.peek(1); return u.t === 'id' && ['LIKE', 'IN', 'BETWEEN'].includes(u.v); }
    return false;
  }

  parseComparisonTail(e) {
    const t = this.peek();
    if (t.t === 'op') {
      this.next();
      if (this.isKw('ANY') || this.isKw('SOME') || this.isKw('ALL')) throw this.unsupported();
      const r = this.parseExpr();
      return { k: 'cmp', op: t.v, l: e, r };
    }
    if (this.acceptKw('IS')) {
      const not = this.acceptKw('NOT');
      if (!this.acceptKw('NULL')) throw this.fail(908);
      return { k: 'isnull', e, not };
    }
    const not = this.acceptKw('NOT');
    if (this.acceptKw('LIKE')) {
      const pat = this.parseExpr();
      let esc = null;
      if (this.acceptKw('ESCAPE')) esc = this.parseExpr();
      return { k: 'like', e, pat, esc, not };
    }
    if (this.acceptKw('IN')) {
      this.expectOp('(');
      if (this.isKw('SELECT') || this.isKw('WITH')) {
        const q = this.parseQuery();
        this.expectOp(')');
        return { k: 'in', e, q, not };
      }
      const list = [];
      do list.push(this.parseExpr()); while (this.acceptOp(','));
      this.expectOp(')');
      return { k: 'in', e, list, not };
    }
    if (this.acceptKw('BETWEEN')) {
      const lo = this.parseExpr();
      this.expectKw('AND');
      const hi = this.parseExpr();
      return { k: 'between', e, lo, hi, not };
    }
    throw this.fail(920);
  }

  // ---- expressions ----
  parseExpr() {
    const start = this.i;
    let l = this.parseTerm();
    for (;;) {
      const t = this.peek();
      if (t.t === 'op' && (t.v === '+' || t.v === '-' || t.v === '||')) {
        this.next();
        const r = this.parseTerm();
        l = { k: 'bin', op: t.v, l, r, span: [start, this.i] };
      } else break;
    }
    if (!l.span) l.span = [start, this.i];
    return l;
  }

  parseTerm() {
    const start = this.i;
    let l = this.parseUnary();
    for (;;) {
      const t = this.peek();
      if (t.t === 'op' && (t.v === '*' || t.v === '/')) {
        this.next();
        const r = this.parseUnary();
        l = { k: 'bin', op: t.v, l, r, span: [start, this.i] };
      } else break;
    }
    return l;
  }

  parseUnary() {
    const start = this.i;
    const t = this.peek();
    if (t.t === 'op' && (t.v === '-' || t.v === '+')) {
      this.next();
      const e = this.parseUnary();
      if (t.v === '-' && e.k === 'num' && !e.neg) return Object.assign({}, e, { v: '-' + e.v, span: [start, this.i] });
      return { k: 'unary', op: t.v, e, span: [start, this.i] };
    }
    if (this.isKw('PRIOR') || this.isKw('CONNECT_BY_ROOT')) throw this.unsupported();
    const e = this.parsePrimary();
    if (!e.span) e.span = [start, this.i];
    if (this.isOp('(') && this.isOp('+', 1) && this.isOp(')', 2)) throw this.unsupported();
    return e;
  }

  parsePrimary() {
    const t = this.peek();
    const start = this.i;
    switch (t.t) {
      case 'num': this.next(); return { k: 'num', v: t.text, suffix: t.suffix };
      case 'str': this.next(); return { k: 'str', v: t.v, national: t.national };
      case 'bind': this.next(); return { k: 'bind', name: t.v, idx: this.bindIndex(t.v) };
      case 'op':
        if (t.v === '(') {
          this.next();
          if (this.isKw('SELECT') || this.isKw('WITH')) {
            const q = this.parseQuery();
            this.expectOp(')');
            return { k: 'subq', q };
          }
          const e = this.parseExpr();
          if (this.isOp(',')) throw this.unsupported();
          this.expectOp(')');
          return { k: 'paren', e };
        }
        if (t.v === '?') throw new OraError(911).at(t.pos);
        throw this.fail(936);
      case 'eof':
        throw new OraError(936).at(t.pos);
      default: break;
    }
    if (t.t === 'id') {
      switch (t.v) {
        case 'NULL': this.next(); return { k: 'null' };
        case 'CASE': return this.parseCase();
        case 'CAST': return this.parseCast();
        case 'DATE':
          if (this.peek(1).t === 'str') { this.next(); return { k: 'dateLit', v: this.next().v, pos: t.pos }; }
          throw this.fail(936);
        case 'TIMESTAMP':
          if (this.peek(1).t === 'str') { this.next(); return { k: 'tsLit', v: this.next().v, pos: t.pos }; }
          break;
        case 'INTERVAL':
          if (this.peek(1).t === 'str') return this.parseIntervalLit();
          break;
        case 'EXTRACT':
          if (this.isOp('(', 1)) return this.parseExtract();
          break;
        case 'TRIM':
          if (this.isOp('(', 1)) return this.parseTrim();
          break;
        case 'SELECT': case 'FROM': case 'WHERE':
          throw new OraError(936).at(t.pos);
        default: break;
      }
    }
    if (t.t === 'id' && RESERVED.has(t.v) && !PSEUDO.has(t.v)) throw new OraError(936).at(t.pos);
    if (t.t !== 'id' && t.t !== 'qid') throw new OraError(936).at(t.pos);
    // identifier chain, maybe a function call
    const parts = [];
    const first = this.next();
    parts.push({ name: first.v, quoted: first.t === 'qid' });
    while (this.isOp('.') && (this.peek(1).t === 'id' || this.peek(1).t === 'qid')) {
      this.next();
      const p = this.next();
      parts.push({ name: p.v, quoted: p.t === 'qid' });
    }
    if (this.isOp('(') && !(parts.length === 1 && PSEUDO.has(parts[0].name) && !parts[0].quoted)) {
      return this.parseCall(parts, start);
    }
    return { k: 'col', parts: parts.map((p) => p.name), quoted: parts.map((p) => p.quoted), pos: first.pos };
  }

  parseCall(parts, start) {
    const pos = this.toks[start].pos;
    this.expectOp('(');
    const name = parts.map((p) => p.name).join('.');
    const call = { k: 'func', name, args: [], distinct: false, star: false, pos };
    if (this.isOp('*')) {
      this.next();
      call.star = true;
    } else if (!this.isOp(')')) {
      if (this.acceptKw('DISTINCT') || this.acceptKw('UNIQUE')) call.distinct = true; else this.acceptKw('ALL');
      do {
        if (this.peek().t === 'id' && this.isOp('=>', 1)) throw this.unsupported();
        call.args.push(this.parseExpr());
      } while (this.acceptOp(','));
    }
    this.expectOp(')');
    if (this.isKw('WITHIN') || this.isKw('KEEP')) throw this.unsupported();
    if (this.isKw('OVER')) {
      this.next();
      this.expectOp('(');
      const over = { partition: [], order: [] };
      if (this.acceptKw('PARTITION')) {
        this.expectKw('BY', 924);
        do over.partition.push(this.parseExpr()); while (this.acceptOp(','));
      }
      if (this.acceptKw('ORDER')) {
        this.expectKw('BY', 924);
        do {
          const e = this.parseExpr();
          let desc = false;
          if (this.acceptKw('DESC')) desc = true; else this.acceptKw('ASC');
          let nulls = null;
          if (this.acceptKw('NULLS')) nulls = this.acceptKw('FIRST') ? 'FIRST' : (this.expectKw('LAST'), 'LAST');
          over.order.push({ e, desc, nulls });
        } while (this.acceptOp(','));
      }
      if (this.isKw('ROWS') || this.isKw('RANGE')) throw this.unsupported();
      this.expectOp(')');
      call.over = over;
    }
    return call;
  }

  parseCase() {
    this.expectKw('CASE');
    const node = { k: 'case', base: null, whens: [], else: null };
    if (!this.isKw('WHEN')) node.base = this.parseExpr();
    if (!this.isKw('WHEN')) throw this.fail(905);
    while (this.acceptKw('WHEN')) {
      const w = node.base ? this.parseExpr() : this.parseCondition();
      this.expectKw('THEN');
      node.whens.push({ w, t: this.parseExpr() });
    }
    if (this.acceptKw('ELSE')) node.else = this.parseExpr();
    this.expectKw('END');
    return node;
  }

  parseCast() {
    this.expectKw('CAST');
    this.expectOp('(');
    if (this.isKw('MULTISET')) throw this.unsupported();
    const e = this.parseExpr();
    this.expectKw('AS');
    const { type, next } = parseTypeTokens(this.toks, this.i);
    this.i = next;
    this.expectOp(')');
    return { k: 'cast', e, type };
  }

  parseIntervalLit() {
    const pos = this.next().pos;
    const text = this.next().v;
    const field = () => {
      const f = this.peek();
      if (f.t === 'id' && ['YEAR', 'MONTH', 'DAY', 'HOUR', 'MINUTE', 'SECOND'].includes(f.v)) { this.next(); return f.v; }
      throw this.fail(905);
    };
    const leading = field();
    let lp = 2;
    let fsp = 6;
    if (this.acceptOp('(')) {
      lp = parseInt(this.next().text, 10);
      if (leading === 'SECOND' && this.acceptOp(',')) fsp = parseInt(this.next().text, 10);
      this.expectOp(')');
    }
    let trailing = null;
    if (this.acceptKw('TO')) {
      trailing = field();
      if (trailing === 'SECOND' && this.acceptOp('(')) {
        fsp = parseInt(this.next().text, 10);
        this.expectOp(')');
      }
    }
    return { k: 'intervalLit', v: text, leading, trailing, lp, fsp, pos };
  }

  parseExtract() {
    this.next();
    this.expectOp('(');
    const f = this.peek();
    if (!(f.t === 'id' && ['YEAR', 'MONTH', 'DAY', 'HOUR', 'MINUTE', 'SECOND', 'TIMEZONE_HOUR', 'TIMEZONE_MINUTE'].includes(f.v))) throw this.fail(907);
    this.next();
    this.expectKw('FROM', 923);
    const e = this.parseExpr();
    this.expectOp(')');
    return { k: 'extract', field: f.v, e };
  }

  parseTrim() {
    const pos = this.next().pos;
    this.expectOp('(');
    let mode = 'BOTH';
    let chars = null;
    if (this.isKw('LEADING') || this.isKw('TRAILING') || this.isKw('BOTH')) {
      mode = this.next().v;
      if (!this.isKw('FROM')) chars = this.parseExpr();
      this.expectKw('FROM', 923);
    }
    let e = this.parseExpr();
    if (!chars && this.acceptKw('FROM')) { chars = e; e = this.parseExpr(); }
    this.expectOp(')');
    return { k: 'trim', mode, chars, e, pos };
  }

  // ---- DML ----
  parseInsert() {
    this.expectKw('INSERT');
    if (this.isKw('ALL') || this.isKw('FIRST')) throw this.unsupported();
    this.expectKw('INTO', 925);
    if (this.isOp('(')) throw this.unsupported();
    const table = this.objectName(903);
    let alias = null;
    if (this.peek().t === 'qid' || (this.peek().t === 'id' && !NOT_ALIAS.has(this.peek().v) && this.peek().v !== 'VALUES')) alias = this.ident().name;
    let cols = null;
    if (this.isOp('(') && !(this.isKw('SELECT', 1) || this.isKw('WITH', 1))) {
      this.next();
      cols = [];
      do {
        const c = this.ident();
        if (this.acceptOp('.')) { const c2 = this.ident(); cols.push({ name: c2.name, pos: c2.pos }); } else cols.push({ name: c.name, pos: c.pos });
      } while (this.acceptOp(','));
      this.expectOp(')');
    }
    const node = { k: 'insert', table, alias, cols, values: null, q: null };
    if (this.acceptKw('VALUES')) {
      // one row, or several as the table value constructor of 23ai allows
      node.rows = [];
      do {
        this.expectOp('(');
        const row = [];
        do {
          if (this.isKw('DEFAULT')) throw this.unsupported();
          row.push(this.parseExpr());
        } while (this.acceptOp(','));
        this.expectOp(')');
        node.rows.push(row);
      } while (this.acceptOp(','));
      node.values = node.rows[0];
    } else if (this.isKw('SELECT') || this.isKw('WITH') || this.isOp('(')) {
      node.q = this.parseQuery();
    } else throw this.fail(926);
    if (this.isKw('RETURNING') || this.isKw('RETURN') || this.isKw('LOG')) throw this.unsupported();
    return node;
  }

  parseUpdate() {
    this.expectKw('UPDATE');
    const table = this.objectName(903);
    let alias = null;
    if (this.peek().t === 'qid' || (this.peek().t === 'id' && !NOT_ALIAS.has(this.peek().v))) alias = this.ident().name;
    this.expectKw('SET', 971);
    const sets = [];
    do {
      if (this.isOp('(')) throw this.unsupported();
      let c = this.ident();
      if (this.acceptOp('.')) c = this.ident();
      this.expectOp('=', 927);
      if (this.isKw('DEFAULT')) throw this.unsupported();
      sets.push({ col: c.name, pos: c.pos, e: this.parseExpr() });
    } while (this.acceptOp(','));
    let where = null;
    if (this.acceptKw('WHERE')) where = this.parseCondition();
    if (this.isKw('RETURNING') || this.isKw('RETURN') || this.isKw('LOG')) throw this.unsupported();
    return { k: 'update', table, alias, sets, where };
  }

  parseDelete() {
    this.expectKw('DELETE');
    this.acceptKw('FROM');
    const table = this.objectName(903);
    let alias = null;
    if (this.peek().t === 'qid' || (this.peek().t === 'id' && !NOT_ALIAS.has(this.peek().v))) alias = this.ident().name;
    let where = null;
    if (this.acceptKw('WHERE')) where = this.parseCondition();
    if (this.isKw('RETURNING') || this.isKw('RETURN') || this.isKw('LOG')) throw this.unsupported();
    return { k: 'delete', table, alias, where };
  }

  // ---- DDL ----
  parseCreate() {
    this.expectKw('CREATE');
    let orReplace = false;
    if (this.acceptKw('OR')) { this.expectKw('REPLACE'); orReplace = true; }
    if (this.isKw('GLOBAL') || this.isKw('PRIVATE') || this.isKw('SHARDED') || this.isKw('DUPLICATED')) throw this.unsupported();
    if (this.isKw('TABLE') && !orReplace) return this.parseCreateTable();
    if (this.isKw('UNIQUE') || this.isKw('INDEX') || this.isKw('BITMAP')) {
      if (orReplace) throw this.fail(922);
      return this.parseCreateIndex();
    }
    this.acceptKw('FORCE');
    if (this.acceptKw('NO')) this.expectKw('FORCE');
    this.acceptKw('EDITIONABLE');
    this.acceptKw('NONEDITIONABLE');
    if (this.isKw('VIEW')) return this.parseCreateView(orReplace);
    if (this.isKw('USER') && !orReplace) {
      this.next();
      const name = this.ident(922);
      // the rest (IDENTIFIED BY …, quotas, tablespaces) does not matter to the test server
      while (this.peek().t !== 'eof') this.next();
      return { k: 'createUser', name: name.name };
    }
    if (['SEQUENCE', 'SYNONYM', 'PUBLIC', 'PROCEDURE', 'FUNCTION', 'PACKAGE', 'TRIGGER', 'TYPE', 'MATERIALIZED',
      'TABLESPACE', 'ROLE', 'DIRECTORY', 'DATABASE', 'CLUSTER', 'CONTEXT'].includes(this.peek().v)) throw this.unsupported();
    throw this.fail(901);
  }

  parseCreateTable() {
    this.expectKw('TABLE');
    const table = this.objectName(903);
    const node = { k: 'createTable', table, cols: [], constraints: [], q: null };
    if (this.acceptKw('AS')) {
      node.q = this.parseQuery();
      return node;
    }
    if (this.isKw('OF')) throw this.unsupported();
    this.expectOp('(');
    do {
      if (this.isKw('CONSTRAINT') || this.isKw('PRIMARY') || this.isKw('UNIQUE') || this.isKw('CHECK') || this.isKw('FOREIGN')) {
        node.constraints.push(this.parseOutOfLineConstraint());
      } else node.cols.push(this.parseColumnDef());
    } while (this.acceptOp(','));
    this.expectOp(')');
    // physical attributes (TABLESPACE, STORAGE, LOGGING, …) do not matter here
    while (this.peek().t !== 'eof') {
      if (this.isKw('AS')) throw this.unsupported();
      if (this.acceptOp('(')) this.skipBalanced(); else this.next();
    }
    return node;
  }

  skipBalanced() {
    let depth = 1;
    while (depth > 0) {
      const t = this.next();
      if (t.t === 'eof') throw new OraError(907).at(t.pos);
      if (t.t === 'op' && t.v === '(') depth++;
      if (t.t === 'op' && t.v === ')') depth--;
    }
  }

  parseColumnDef() {
    const name = this.ident(904);
    const { type, next } = parseTypeTokens(this.toks, this.i);
    const col = { name: name.name, pos: name.pos, type, default: null, defaultText: null, constraints: [] };
    this.i = next;
    if (this.isKw('SORT')) this.next();
    if (this.isKw('GENERATED') || this.isKw('VISIBLE') || this.isKw('INVISIBLE') || this.isKw('ENCRYPT') || this.isKw('COLLATE')) throw this.unsupported();
    for (;;) {
      if (this.isKw('DEFAULT')) {
        this.next();
        if (this.isKw('ON')) throw this.unsupported();
        const st = this.peek().pos;
        col.default = this.parseExpr();
        // Oracle keeps the default text as written, with the blanks up to the next word
        col.defaultText = this.text.slice(st, this.peek().pos);
        continue;
      }
      const c = this.parseInlineConstraint();
      if (!c) break;
      col.constraints.push(c);
    }
    return col;
  }

  parseInlineConstraint() {
    let name = null;
    if (this.acceptKw('CONSTRAINT')) name = this.ident(904).name;
    let c = null;
    if (this.isKw('NOT') && this.isKw('NULL', 1)) { this.next(); this.next(); c = { type: 'NN' }; } else if (this.acceptKw('NULL')) c = { type: 'NULL' };
    else if (this.isKw('PRIMARY')) { this.next(); this.expectKw('KEY'); c = { type: 'P' }; } else if (this.acceptKw('UNIQUE')) c = { type: 'U' };
    else if (this.acceptKw('CHECK')) c = { type: 'C', cond: this.parseCheckCondition() };
    else if (this.isKw('REFERENCES')) c = this.parseReferences({ type: 'R' });
    if (!c) {
      if (name) throw this.fail(902);
      return null;
    }
    c.name = name;
    this.skipConstraintState(c);
    return c;
  }

  parseCheckCondition() {
    this.expectOp('(');
    const st = this.peek().pos;
    const cond = this.parseCondition();
    const text = this.text.slice(st, this.toks[this.i - 1].end);
    this.expectOp(')');
    return { cond, text };
  }

  parseReferences(c) {
    this.expectKw('REFERENCES');
    c.refTable = this.objectName(903);
    if (this.acceptOp('(')) {
      c.refCols = [];
      do c.refCols.push(this.ident().name); while (this.acceptOp(','));
      this.expectOp(')');
    }
    if (this.acceptKw('ON')) {
      this.expectKw('DELETE');
      if (this.acceptKw('CASCADE')) c.onDelete = 'CASCADE';
      else { this.expectKw('SET'); this.expectKw('NULL'); c.onDelete = 'SET NULL'; }
    }
    return c;
  }

  parseOutOfLineConstraint() {
    let name = null;
    if (this.acceptKw('CONSTRAINT')) name = this.ident(904).name;
    const cols = () => {
      this.expectOp('(');
      const list = [];
      do list.push(this.ident().name); while (this.acceptOp(','));
      this.expectOp(')');
      return list;
    };
    let c;
    if (this.isKw('PRIMARY')) { this.next(); this.expectKw('KEY'); c = { type: 'P', cols: cols() }; } else if (this.acceptKw('UNIQUE')) c = { type: 'U', cols: cols() };
    else if (this.acceptKw('CHECK')) c = { type: 'C', cond: this.parseCheckCondition() };
    else if (this.isKw('FOREIGN')) {
      this.next();
      this.expectKw('KEY');
      c = this.parseReferences({ type: 'R', cols: cols() });
    } else throw this.fail(902);
    c.name = name;
    this.skipConstraintState(c);
    return c;
  }

  skipConstraintState(c) {
    for (;;) {
      if (this.acceptKw('ENABLE') || this.acceptKw('VALIDATE') || this.acceptKw('NOVALIDATE') || this.acceptKw('RELY') || this.acceptKw('NORELY')) continue;
      if (this.isKw('DISABLE')) throw this.unsupported();
      if (this.isKw('DEFERRABLE')) { this.next(); c.deferrable = true; continue; }
      if (this.isKw('NOT') && this.isKw('DEFERRABLE', 1)) { this.next(); this.next(); continue; }
      if (this.acceptKw('INITIALLY')) { this.next(); continue; }
      if (this.isKw('USING') && this.isKw('INDEX', 1)) {
        this.next(); this.next();
        if (this.acceptOp('(')) { this.skipBalanced(); continue; }
        while (this.peek().t !== 'eof' && !this.isOp(',') && !this.isOp(')') && !this.isKw('CONSTRAINT') &&
          !this.isKw('ENABLE') && !this.isKw('NOT') && !this.isKw('PRIMARY') && !this.isKw('UNIQUE') &&
          !this.isKw('CHECK') && !this.isKw('REFERENCES') && !this.isKw('DEFAULT')) {
          if (this.acceptOp('(')) this.skipBalanced(); else this.next();
        }
        continue;
      }
      break;
    }
  }

  parseCreateIndex() {
    const unique = this.acceptKw('UNIQUE');
    if (this.isKw('BITMAP')) this.next();
    this.expectKw('INDEX');
    const name = this.objectName(953);
    this.expectKw('ON');
    const table = this.objectName(903);
    this.expectOp('(');
    const cols = [];
    do {
      if (!this.isIdent() || !(this.isOp(',', 1) || this.isOp(')', 1) || this.isKw('ASC', 1) || this.isKw('DESC', 1))) throw this.unsupported();
      const c = this.ident();
      let desc = false;
      if (this.acceptKw('DESC')) desc = true; else this.acceptKw('ASC');
      cols.push({ name: c.name, desc });
    } while (this.acceptOp(','));
    this.expectOp(')');
    while (this.peek().t !== 'eof') {
      if (this.acceptOp('(')) this.skipBalanced(); else this.next();
    }
    return { k: 'createIndex', name, table, cols, unique };
  }

  parseCreateView(orReplace) {
    this.expectKw('VIEW');
    const name = this.objectName(903);
    let cols = null;
    if (this.acceptOp('(')) {
      cols = [];
      do cols.push(this.ident().name); while (this.acceptOp(','));
      this.expectOp(')');
    }
    this.expectKw('AS');
    const st = this.peek().pos;
    const q = this.parseQuery();
    const text = this.text.slice(st, this.toks[this.i - 1].end);
    if (this.acceptKw('WITH')) {
      if (this.acceptKw('READ')) this.expectKw('ONLY');
      else { this.expectKw('CHECK'); this.expectKw('OPTION'); }
    }
    return { k: 'createView', name, cols, q, text, orReplace };
  }

  parseDrop() {
    this.expectKw('DROP');
    const what = this.peek();
    if (this.acceptKw('TABLE')) {
      const name = this.objectName(903);
      let cascade = false;
      if (this.acceptKw('CASCADE')) { this.expectKw('CONSTRAINTS'); cascade = true; }
      this.acceptKw('PURGE');
      return { k: 'dropTable', name, cascade };
    }
    if (this.acceptKw('VIEW')) {
      const name = this.objectName(903);
      if (this.acceptKw('CASCADE')) this.expectKw('CONSTRAINTS');
      return { k: 'dropView', name };
    }
    if (this.acceptKw('INDEX')) {
      const name = this.objectName(953);
      this.acceptKw('FORCE');
      return { k: 'dropIndex', name };
    }
    if (this.acceptKw('USER')) {
      const name = this.ident();
      const cascade = this.acceptKw('CASCADE');
      return { k: 'dropUser', name: name.name, cascade };
    }
    if (what.t === 'id' && ['SEQUENCE', 'SYNONYM', 'PUBLIC', 'PROCEDURE', 'FUNCTION', 'PACKAGE', 'TRIGGER', 'TYPE', 'MATERIALIZED'].includes(what.v)) throw this.unsupported();
    throw this.fail(950);
  }

  parseTruncate() {
    this.expectKw('TRUNCATE');
    if (!this.acceptKw('TABLE')) { if (this.isKw('CLUSTER')) throw this.unsupported(); throw this.fail(903); }
    const name = this.objectName(903);
    while (this.isKw('DROP') || this.isKw('REUSE') || this.isKw('STORAGE') || this.isKw('ALL') || this.isKw('CASCADE')) this.next();
    return { k: 'truncate', name };
  }

  parseAlter() {
    this.expectKw('ALTER');
    if (this.acceptKw('SESSION')) {
      if (!this.acceptKw('SET')) throw this.unsupported();
      const sets = [];
      while (this.peek().t !== 'eof') {
        const p = this.ident(922, true);
        this.expectOp('=', 927);
        const v = this.next();
        if (v.t === 'eof') throw new OraError(922).at(v.pos);
        let value;
        if (v.t === 'str') value = v.v;
        else if (v.t === 'op' && (v.v === '-' || v.v === '+')) value = v.v + this.next().text;
        else value = v.t === 'qid' ? v.v : v.text.toUpperCase();
        sets.push({ name: p.name, value, quoted: v.t === 'qid' });
      }
      if (!sets.length) throw new OraError(922).at(this.peek().pos);
      return { k: 'alterSession', sets };
    }
    throw this.unsupported();
  }
}

function parse(text) {
  return new Parser(text).parseStatement();
}

// Oracle's column name for an unaliased expression: its text, upper-cased, without blanks.
function exprName(tokens, span) {
  let s = '';
  for (let k = span[0]; k < span[1]; k++) {
    const t = tokens[k];
    if (t.t === 'qid') s += t.v;
    else s += t.text.toUpperCase();
  }
  return s.length > 128 ? s.slice(0, 128) : s;
}

module.exports = { parse, Parser, exprName, RESERVED, PSEUDO };
