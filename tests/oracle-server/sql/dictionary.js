'use strict';
// Oracle's data dictionary views, derived on demand from the catalog: ALL_/USER_ TABLES, VIEWS, TAB_COLUMNS,
// INDEXES, IND_COLUMNS, CONSTRAINTS, CONS_COLUMNS, OBJECTS, USERS, plus the version and NLS views. Each view
// has Oracle's column names and types; its rows are computed when a statement refers to it and handed to
// SQLite through a table-valued function (see backend.js).

const { parseTypeText, typeText, dictionaryInfo } = require('./types');

const VERSION = {
  banner: 'Oracle Database 23ai Free Release 23.0.0.0.0 - Develop, Learn, and Run for Free',
  version: '23.0.0.0.0',
  versionFull: '23.4.0.24.05',
  product: 'Oracle Database 23ai Free',
  status: 'Develop, Learn, and Run for Free',
};

const TYPE_CODES = { N: 'NUMBER', D: 'DATE', L: 'LONG' };

// "OWNER V128!, USER_ID N" -> [{ name, t, nullable }]
function cols(list) {
  return list.split(',').map((s) => s.trim()).filter(Boolean).map((s) => {
    const [name, code0] = s.split(/\s+/);
    const notNull = code0.endsWith('!');
    const code = notNull ? code0.slice(0, -1) : code0;
    let text;
    if (code[0] === 'V') text = `VARCHAR2(${code.slice(1)})`;
    else if (code[0] === 'R') text = `RAW(${code.slice(1)})`;
    else text = TYPE_CODES[code];
    return { name, t: parseTypeText(text), nullable: !notNull };
  });
}

const TABLES_COLS = 'TABLESPACE_NAME V30, CLUSTER_NAME V128, IOT_NAME V128, STATUS V8, PCT_FREE N, PCT_USED N, ' +
  'INI_TRANS N, MAX_TRANS N, INITIAL_EXTENT N, NEXT_EXTENT N, LOGGING V3, BACKED_UP V1, NUM_ROWS N, BLOCKS N, ' +
  'EMPTY_BLOCKS N, AVG_SPACE N, CHAIN_CNT N, AVG_ROW_LEN N, DEGREE V10, INSTANCES V10, CACHE V5, TABLE_LOCK V8, ' +
  'SAMPLE_SIZE N, LAST_ANALYZED D, PARTITIONED V3, IOT_TYPE V12, TEMPORARY V1, SECONDARY V1, NESTED V3, ' +
  'BUFFER_POOL V7, ROW_MOVEMENT V8, GLOBAL_STATS V3, USER_STATS V3, DURATION V15, SKIP_CORRUPT V8, MONITORING V3, ' +
  'DEPENDENCIES V8, COMPRESSION V8, COMPRESS_FOR V30, DROPPED V3, READ_ONLY V3, SEGMENT_CREATED V3, RESULT_CACHE V7';
const VIEWS_COLS = 'TEXT_LENGTH N, TEXT L, TEXT_VC V4000, TYPE_TEXT_LENGTH N, TYPE_TEXT V4000, OID_TEXT_LENGTH N, ' +
  'OID_TEXT V4000, VIEW_TYPE_OWNER V128, VIEW_TYPE V128, SUPERVIEW_NAME V128, EDITIONING_VIEW V1, READ_ONLY V1';
const TAB_COLUMNS_COLS = 'COLUMN_NAME V128!, DATA_TYPE V128, DATA_TYPE_MOD V3, DATA_TYPE_OWNER V128, ' +
  'DATA_LENGTH N!, DATA_PRECISION N, DATA_SCALE N, NULLABLE V1, COLUMN_ID N, DEFAULT_LENGTH N, DATA_DEFAULT L, ' +
  'NUM_DISTINCT N, LOW_VALUE R1000, HIGH_VALUE R1000, DENSITY N, NUM_NULLS N, NUM_BUCKETS N, LAST_ANALYZED D, ' +
  'SAMPLE_SIZE N, CHARACTER_SET_NAME V44, CHAR_COL_DECL_LENGTH N, GLOBAL_STATS V3, USER_STATS V3, AVG_COL_LEN N, ' +
  'CHAR_LENGTH N, CHAR_USED V1, V80_FMT_IMAGE V3, DATA_UPGRADED V3, HISTOGRAM V15, DEFAULT_ON_NULL V3, ' +
  'IDENTITY_COLUMN V3, COLLATION V100';
const TAB_COLS_EXTRA = ', HIDDEN_COLUMN V3, VIRTUAL_COLUMN V3, SEGMENT_COLUMN_ID N, INTERNAL_COLUMN_ID N!, ' +
  'QUALIFIED_COL_NAME V4000, USER_GENERATED V3';
const INDEXES_COLS = 'INDEX_TYPE V27, TABLE_OWNER V128!, TABLE_NAME V128!, TABLE_TYPE V11, UNIQUENESS V9, ' +
  'COMPRESSION V13, PREFIX_LENGTH N, TABLESPACE_NAME V30, INI_TRANS N, MAX_TRANS N, INITIAL_EXTENT N, ' +
  'NEXT_EXTENT N, PCT_FREE N, LOGGING V3, BLEVEL N, LEAF_BLOCKS N, DISTINCT_KEYS N, AVG_LEAF_BLOCKS_PER_KEY N, ' +
  'AVG_DATA_BLOCKS_PER_KEY N, CLUSTERING_FACTOR N, STATUS V8, NUM_ROWS N, SAMPLE_SIZE N, LAST_ANALYZED D, ' +
  'DEGREE V40, INSTANCES V40, PARTITIONED V3, TEMPORARY V1, GENERATED V1, SECONDARY V1, BUFFER_POOL V7, ' +
  'USER_STATS V3, DURATION V15, PCT_DIRECT_ACCESS N, ITYP_OWNER V128, ITYP_NAME V128, PARAMETERS V1000, ' +
  'GLOBAL_STATS V3, DOMIDX_STATUS V12, DOMIDX_OPSTATUS V6, FUNCIDX_STATUS V8, JOIN_INDEX V3, ' +
  'IOT_REDUNDANT_PKEY_ELIM V3, DROPPED V3, VISIBILITY V9, SEGMENT_CREATED V3, CONSTRAINT_INDEX V3';
const IND_COLUMNS_COLS = 'TABLE_OWNER V128, TABLE_NAME V128, COLUMN_NAME V4000, COLUMN_POSITION N, ' +
  'COLUMN_LENGTH N, CHAR_LENGTH N, DESCEND V4, COLLATED_COLUMN_ID N';
const CONSTRAINTS_COLS = 'OWNER V128, CONSTRAINT_NAME V128, CONSTRAINT_TYPE V1, TABLE_NAME V128, ' +
  'SEARCH_CONDITION L, SEARCH_CONDITION_VC V4000, R_OWNER V128, R_CONSTRAINT_NAME V128, DELETE_RULE V9, ' +
  'STATUS V8, DEFERRABLE V14, DEFERRED V9, VALIDATED V13, GENERATED V14, BAD V3, RELY V4, LAST_CHANGE D, ' +
  'INDEX_OWNER V128, INDEX_NAME V128, INVALID V7, VIEW_RELATED V14, ORIGIN_CON_ID N';
const CONS_COLUMNS_COLS = 'OWNER V128!, CONSTRAINT_NAME V128!, TABLE_NAME V128!, COLUMN_NAME V4000, POSITION N';
const OBJECTS_COLS = 'OBJECT_NAME V128, SUBOBJECT_NAME V128, OBJECT_ID N, DATA_OBJECT_ID N, OBJECT_TYPE V23, ' +
  'CREATED D, LAST_DDL_TIME D, TIMESTAMP V19, STATUS V7, TEMPORARY V1, GENERATED V1, SECONDARY V1, NAMESPACE N, ' +
  'EDITION_NAME V128, SHARING V18, EDITIONABLE V1, ORACLE_MAINTAINED V1, APPLICATION V1, DEFAULT_COLLATION V100, ' +
  'DUPLICATED V1, SHARDED V1';

const EPOCH = '2024-01-01 00:00:00';

function dateOf(info) {
  return info ? info.CREATED : EPOCH;
}

// ---- row builders --------------------------------------------------------------------------------------
// Each returns rows for the ALL_ form (with the owner column where Oracle has one); USER_ forms filter by the
// session user and drop the owner column.

function tableRows(cat) {
  const rows = [];
  for (const o of sorted(cat)) {
    if (o.kind !== 'TABLE') continue;
    rows.push([o.owner, o.name, 'USERS', null, null, 'VALID', 10n, null, 1n, 255n, 65536n, 1048576n, 'YES', 'N',
      null, null, null, null, null, null, '1', '1', 'N', 'ENABLED', null, null, 'NO', null, 'N', 'N', 'NO', 'DEFAULT',
      'DISABLED', 'NO', 'NO', null, 'DISABLED', 'YES', 'DISABLED', 'DISABLED', null, 'NO', 'NO', 'YES', 'DEFAULT']);
  }
  return rows;
}

function viewRows(cat) {
  const rows = [];
  for (const o of sorted(cat)) {
    if (o.kind !== 'VIEW') continue;
    rows.push([o.owner, o.name, BigInt(Buffer.byteLength(o.text)), o.text, o.text.slice(0, 4000), null, null, null,
      null, null, null, null, 'N', 'N']);
  }
  return rows;
}

function tabColumnRows(cat, withHidden) {
  const rows = [];
  for (const o of sorted(cat)) {
    for (const c of o.columns) {
      const di = dictionaryInfo(c.t);
      const r = [o.owner, o.name, c.name, di.DATA_TYPE, null, null, BigInt(di.DATA_LENGTH),
        di.DATA_PRECISION === null ? null : BigInt(di.DATA_PRECISION), di.DATA_SCALE === null ? null : BigInt(di.DATA_SCALE),
        c.notNull ? 'N' : 'Y', BigInt(c.id), c.default === null ? null : BigInt(Buffer.byteLength(c.default)), c.default,
        null, null, null, null, null, null, null, null, di.CHARACTER_SET_NAME,
        di.CHAR_COL_DECL_LENGTH === null ? null : BigInt(di.CHAR_COL_DECL_LENGTH), 'NO', 'NO', null,
        BigInt(di.CHAR_LENGTH), di.CHAR_USED, 'NO', 'NO', 'NONE', 'NO', 'NO',
        di.CHARACTER_SET_NAME ? 'USING_NLS_COMP' : null];
      if (withHidden) r.push('NO', 'NO', BigInt(c.id), BigInt(c.id), c.name, 'YES');
      rows.push(r);
    }
  }
  return rows;
}

// Indexes: those made for primary key and unique constraints (named after the constraint) and plain ones.
function allIndexes(cat) {
  const list = [];
  for (const c of cat.constraints) {
    if (c.type !== 'P' && c.type !== 'U') continue;
    const table = cat.get(c.owner, c.table);
    if (!table) continue;
    list.push({ owner: c.owner, name: c.name, tableOwner: c.owner, table: c.table, unique: true,
      cols: c.cols.map((n) => ({ name: n, desc: false })), generated: c.generated === 'GENERATED NAME', constraint: true });
  }
  for (const i of cat.indexes) list.push(Object.assign({ generated: false, constraint: false }, i));
  list.sort((a, b) => (a.owner + '\u0000' + a.name < b.owner + '\u0000' + b.name ? -1 : 1));
  return list;
}

function indexRows(cat) {
  return allIndexes(cat).map((i) => [i.owner, i.name, 'NORMAL', i.tableOwner, i.table, 'TABLE',
    i.unique ? 'UNIQUE' : 'NONUNIQUE', 'DISABLED', null, 'USERS', 2n, 255n, 65536n, 1048576n, 10n, 'YES', null, null,
    null, null, null, null, 'VALID', null, null, null, '1', '1', 'NO', 'N', i.generated ? 'Y' : 'N', 'N', 'DEFAULT',
    'NO', null, null, null, null, null, 'NO', null, null, null, 'NO', 'NO', 'NO', 'VISIBLE', 'YES',
    i.constraint ? 'YES' : 'NO']);
}

function indColumnRows(cat) {
  const rows = [];
  for (const i of allIndexes(cat)) {
    const table = cat.get(i.tableOwner, i.table);
    i.cols.forEach((c, k) => {
      const col = table && table.colMap.get(c.name);
      const di = col ? dictionaryInfo(col.t) : { DATA_LENGTH: 0, CHAR_LENGTH: 0 };
      rows.push([i.owner, i.name, i.tableOwner, i.table, c.name, BigInt(k + 1), BigInt(di.DATA_LENGTH),
        BigInt(di.CHAR_LENGTH), c.desc ? 'DESC' : 'ASC', null]);
    });
  }
  return rows;
}

// NOT NULL columns outside primary keys show up as check constraints, as in Oracle.
function allConstraints(cat) {
  const list = cat.constraints.slice();
  let n = 0;
  for (const o of sorted(cat)) {
    if (o.kind !== 'TABLE') continue;
    const pkCols = new Set(cat.constraints.filter((k) => k.owner === o.owner && k.table === o.name && k.type === 'P').flatMap((k) => k.cols));
    for (const c of o.columns) {
      if (!c.notNull || pkCols.has(c.name)) continue;
      n++;
      if (list.some((k) => k.owner === o.owner && k.table === o.name && k.type === 'C' && (k.notNullOf === c.name || k.search === `"${c.name}" IS NOT NULL`))) continue;
      list.push({ owner: o.owner, name: `SYS_C${String(900000 + n).padStart(7, '0')}`, type: 'C', table: o.name,
        cols: [c.name], search: `"${c.name}" IS NOT NULL`, generated: 'GENERATED NAME', notNullOf: c.name });
    }
  }
  return list;
}

function constraintRows(cat) {
  return allConstraints(cat).map((c) => [c.owner, c.name, c.type, c.table, c.search || null,
    c.search ? c.search.slice(0, 4000) : null, c.rOwner || null, c.rName || null,
    c.type === 'R' ? c.deleteRule || 'NO ACTION' : null, 'ENABLED', 'NOT DEFERRABLE', 'IMMEDIATE', 'VALIDATED',
    c.generated || 'USER NAME', null, null, EPOCH, c.type === 'P' || c.type === 'U' ? c.owner : null,
    c.type === 'P' || c.type === 'U' ? c.name : null, null, null, null]);
}

function consColumnRows(cat) {
  const rows = [];
  for (const c of allConstraints(cat)) {
    c.cols.forEach((name, k) => rows.push([c.owner, c.name, c.table, name, c.type === 'C' ? null : BigInt(k + 1)]));
  }
  return rows;
}

function objectRows(cat) {
  const rows = [];
  let fallbackId = 100000;
  const push = (owner, name, type, info, generated) => {
    const id = info ? BigInt(info.OBJECT_ID) : BigInt(++fallbackId);
    const created = info ? info.CREATED : EPOCH;
    const ddl = info ? info.LAST_DDL_TIME : EPOCH;
    rows.push([owner, name, null, id, type === 'VIEW' ? null : id, type, created, ddl, ddl.replace(' ', ':'),
      'VALID', 'N', generated ? 'Y' : 'N', 'N', type === 'INDEX' ? 4n : 1n, null, 'NONE', type === 'INDEX' ? null : 'Y',
      'N', 'N', 'USING_NLS_COMP', 'N', 'N']);
  };
  for (const o of sorted(cat)) push(o.owner, o.name, o.kind, o.info, false);
  for (const i of allIndexes(cat)) push(i.owner, i.name, 'INDEX', i.info || null, i.generated);
  rows.sort((a, b) => (a[0] + '\u0000' + a[1] < b[0] + '\u0000' + b[1] ? -1 : 1));
  return rows;
}

function userList(cat, sess) {
  const map = new Map();
  map.set('SYS', { name: 'SYS', id: 0, created: EPOCH, maintained: 'Y' });
  map.set('SYSTEM', { name: 'SYSTEM', id: 9, created: EPOCH, maintained: 'Y' });
  for (const u of cat.users) if (!map.has(u.name)) map.set(u.name, { name: u.name, id: u.id, created: u.created, maintained: 'N' });
  let next = 200;
  for (const o of [...cat.owners].sort()) if (!map.has(o)) map.set(o, { name: o, id: next++, created: EPOCH, maintained: 'N' });
  if (sess && !map.has(sess.user)) map.set(sess.user, { name: sess.user, id: next++, created: EPOCH, maintained: 'N' });
  return [...map.values()].sort((a, b) => (a.name < b.name ? -1 : 1));
}

function userRows(cat, sess) {
  return userList(cat, sess).map((u) => [u.name, BigInt(u.id), u.created, 'NO', u.maintained, 'NO',
    'USING_NLS_COMP', 'NO', 'NO']);
}

function nlsRows(sess) {
  const nls = sess.nls;
  return [
    ['NLS_LANGUAGE', 'AMERICAN'], ['NLS_TERRITORY', 'AMERICA'], ['NLS_CURRENCY', '$'], ['NLS_ISO_CURRENCY', 'AMERICA'],
    ['NLS_NUMERIC_CHARACTERS', '.,'], ['NLS_CALENDAR', 'GREGORIAN'], ['NLS_DATE_FORMAT', nls.NLS_DATE_FORMAT],
    ['NLS_DATE_LANGUAGE', 'AMERICAN'], ['NLS_SORT', 'BINARY'], ['NLS_TIME_FORMAT', 'HH.MI.SSXFF AM'],
    ['NLS_TIMESTAMP_FORMAT', nls.NLS_TIMESTAMP_FORMAT], ['NLS_TIME_TZ_FORMAT', 'HH.MI.SSXFF AM TZR'],
    ['NLS_TIMESTAMP_TZ_FORMAT', nls.NLS_TIMESTAMP_TZ_FORMAT], ['NLS_DUAL_CURRENCY', '$'], ['NLS_COMP', 'BINARY'],
    ['NLS_LENGTH_SEMANTICS', 'BYTE'], ['NLS_NCHAR_CONV_EXCP', 'FALSE'],
  ];
}

function sorted(cat) {
  return [...cat.objects.values()].sort((a, b) => (a.owner + '\u0000' + a.name < b.owner + '\u0000' + b.name ? -1 : 1));
}

function withoutOwner(rows, sess, ownerIdx = 0) {
  return rows.filter((r) => r[ownerIdx] === sess.user).map((r) => r.filter((_, k) => k !== ownerIdx));
}

function onlyOwner(rows, sess, ownerIdx = 0) {
  return rows.filter((r) => r[ownerIdx] === sess.user);
}

// ---- the views ------------------------------------------------------------------------------------------

const VIEWS = {};

function def(names, columns, rows) {
  for (const n of names.split(' ')) VIEWS[n] = { name: n, cols: cols(columns), rows };
}

def('ALL_USERS DBA_USERS', 'USERNAME V128!, USER_ID N!, CREATED D!, COMMON V3, ORACLE_MAINTAINED V1, INHERITED V3, ' +
  'DEFAULT_COLLATION V100, IMPLICIT V3, ALL_SHARD V3', (cat, sess) => userRows(cat, sess));
def('USER_USERS', 'USERNAME V128!, USER_ID N!, ACCOUNT_STATUS V32!, LOCK_DATE D, EXPIRY_DATE D, ' +
  'DEFAULT_TABLESPACE V30!, TEMPORARY_TABLESPACE V30!, CREATED D!, INITIAL_RSRC_CONSUMER_GROUP V128, ' +
  'EXTERNAL_NAME V4000', (cat, sess) => userList(cat, sess).filter((u) => u.name === sess.user)
  .map((u) => [u.name, BigInt(u.id), 'OPEN', null, null, 'USERS', 'TEMP', u.created, 'DEFAULT_CONSUMER_GROUP', null]));
def('ALL_TABLES DBA_TABLES', `OWNER V128!, TABLE_NAME V128!, ${TABLES_COLS}`, (cat) => tableRows(cat));
def('USER_TABLES', `TABLE_NAME V128!, ${TABLES_COLS}`, (cat, sess) => withoutOwner(tableRows(cat), sess));
def('ALL_VIEWS DBA_VIEWS', `OWNER V128!, VIEW_NAME V128!, ${VIEWS_COLS}`, (cat) => viewRows(cat));
def('USER_VIEWS', `VIEW_NAME V128!, ${VIEWS_COLS}`, (cat, sess) => withoutOwner(viewRows(cat), sess));
def('ALL_TAB_COLUMNS DBA_TAB_COLUMNS', `OWNER V128!, TABLE_NAME V128!, ${TAB_COLUMNS_COLS}`, (cat) => tabColumnRows(cat, false));
def('USER_TAB_COLUMNS', `TABLE_NAME V128!, ${TAB_COLUMNS_COLS}`, (cat, sess) => withoutOwner(tabColumnRows(cat, false), sess));
def('ALL_TAB_COLS DBA_TAB_COLS', `OWNER V128!, TABLE_NAME V128!, ${TAB_COLUMNS_COLS}${TAB_COLS_EXTRA}`, (cat) => tabColumnRows(cat, true));
def('USER_TAB_COLS', `TABLE_NAME V128!, ${TAB_COLUMNS_COLS}${TAB_COLS_EXTRA}`, (cat, sess) => withoutOwner(tabColumnRows(cat, true), sess));
def('ALL_INDEXES DBA_INDEXES', `OWNER V128!, INDEX_NAME V128!, ${INDEXES_COLS}`, (cat) => indexRows(cat));
def('USER_INDEXES', `INDEX_NAME V128!, ${INDEXES_COLS}`, (cat, sess) => withoutOwner(indexRows(cat), sess));
def('ALL_IND_COLUMNS DBA_IND_COLUMNS', `INDEX_OWNER V128!, INDEX_NAME V128!, ${IND_COLUMNS_COLS}`, (cat) => indColumnRows(cat));
def('USER_IND_COLUMNS', `INDEX_NAME V128, ${IND_COLUMNS_COLS.replace('TABLE_OWNER V128, ', '')}`,
  (cat, sess) => onlyOwner(indColumnRows(cat), sess).map((r) => [r[1], ...r.slice(3)]));
def('ALL_CONSTRAINTS DBA_CONSTRAINTS', CONSTRAINTS_COLS, (cat) => constraintRows(cat));
def('USER_CONSTRAINTS', CONSTRAINTS_COLS, (cat, sess) => onlyOwner(constraintRows(cat), sess));
def('ALL_CONS_COLUMNS DBA_CONS_COLUMNS', CONS_COLUMNS_COLS, (cat) => consColumnRows(cat));
def('USER_CONS_COLUMNS', CONS_COLUMNS_COLS, (cat, sess) => onlyOwner(consColumnRows(cat), sess));
def('ALL_OBJECTS DBA_OBJECTS', `OWNER V128!, ${OBJECTS_COLS}`, (cat) => objectRows(cat));
def('USER_OBJECTS', OBJECTS_COLS, (cat, sess) => withoutOwner(objectRows(cat), sess));
def('ALL_TAB_COMMENTS DBA_TAB_COMMENTS', 'OWNER V128!, TABLE_NAME V128!, TABLE_TYPE V11, COMMENTS V4000, ORIGIN_CON_ID N',
  (cat) => sorted(cat).map((o) => [o.owner, o.name, o.kind, null, 0n]));
def('USER_TAB_COMMENTS', 'TABLE_NAME V128!, TABLE_TYPE V11, COMMENTS V4000, ORIGIN_CON_ID N',
  (cat, sess) => sorted(cat).filter((o) => o.owner === sess.user).map((o) => [o.name, o.kind, null, 0n]));
def('ALL_COL_COMMENTS DBA_COL_COMMENTS', 'OWNER V128!, TABLE_NAME V128!, COLUMN_NAME V128!, COMMENTS V4000, ORIGIN_CON_ID N',
  (cat) => sorted(cat).flatMap((o) => o.columns.map((c) => [o.owner, o.name, c.name, null, 0n])));
def('USER_COL_COMMENTS', 'TABLE_NAME V128!, COLUMN_NAME V128!, COMMENTS V4000, ORIGIN_CON_ID N',
  (cat, sess) => sorted(cat).filter((o) => o.owner === sess.user).flatMap((o) => o.columns.map((c) => [o.name, c.name, null, 0n])));
def('ALL_SYNONYMS DBA_SYNONYMS USER_SYNONYMS', 'OWNER V128, SYNONYM_NAME V128, TABLE_OWNER V128, TABLE_NAME V128, DB_LINK V128, ORIGIN_CON_ID N', () => []);
def('ALL_SEQUENCES DBA_SEQUENCES USER_SEQUENCES', 'SEQUENCE_OWNER V128!, SEQUENCE_NAME V128!, MIN_VALUE N, MAX_VALUE N, INCREMENT_BY N!, CYCLE_FLAG V1, ORDER_FLAG V1, CACHE_SIZE N!, LAST_NUMBER N!', () => []);
def('V$VERSION', 'BANNER V80, BANNER_FULL V160, BANNER_LEGACY V80, CON_ID N',
  () => [[VERSION.banner, `${VERSION.banner}\nVersion ${VERSION.versionFull}`, VERSION.banner, 0n]]);
def('PRODUCT_COMPONENT_VERSION', 'PRODUCT V80, VERSION V80, VERSION_FULL V160, STATUS V80',
  () => [[VERSION.product, VERSION.version, VERSION.versionFull, VERSION.status]]);
def('V$INSTANCE', 'INSTANCE_NUMBER N, INSTANCE_NAME V16, HOST_NAME V64, VERSION V17, VERSION_LEGACY V17, ' +
  'VERSION_FULL V17, STARTUP_TIME D, STATUS V12, PARALLEL V3, THREAD# N, ARCHIVER V7, LOGINS V10, ' +
  'SHUTDOWN_PENDING V3, DATABASE_STATUS V17, INSTANCE_ROLE V18, ACTIVE_STATE V9, BLOCKED V3, CON_ID N, ' +
  'INSTANCE_MODE V11, EDITION V7, DATABASE_TYPE V15',
  () => [[1n, 'FREE', 'localhost', VERSION.version, VERSION.version, VERSION.versionFull, EPOCH, 'OPEN', 'NO', 1n,
    'STOPPED', 'ALLOWED', 'NO', 'ACTIVE', 'PRIMARY_INSTANCE', 'NORMAL', 'NO', 0n, 'REGULAR', 'FREE', 'SINGLE']]);
def('V$DATABASE', 'DBID N, NAME V9, CREATED D, LOG_MODE V12, OPEN_MODE V20, DATABASE_ROLE V16, PLATFORM_NAME V101, ' +
  'CDB V3, CON_ID N, DB_UNIQUE_NAME V30',
  () => [[1234567890n, 'FREE', EPOCH, 'NOARCHIVELOG', 'READ WRITE', 'PRIMARY', 'Linux x86 64-bit', 'YES', 0n, 'FREE']]);
def('NLS_SESSION_PARAMETERS V$NLS_PARAMETERS', 'PARAMETER V30, VALUE V64', (cat, sess) => nlsRows(sess));
def('NLS_DATABASE_PARAMETERS', 'PARAMETER V128!, VALUE V64',
  (cat, sess) => [['NLS_CHARACTERSET', 'AL32UTF8'], ['NLS_NCHAR_CHARACTERSET', 'AL16UTF16'],
    ['NLS_RDBMS_VERSION', VERSION.versionFull], ...nlsRows({ nls: { NLS_DATE_FORMAT: 'DD-MON-RR',
      NLS_TIMESTAMP_FORMAT: 'DD-MON-RR HH.MI.SSXFF AM', NLS_TIMESTAMP_TZ_FORMAT: 'DD-MON-RR HH.MI.SSXFF AM TZR' } })]);
// The temporary LOBs of this session that its client has not freed yet (the protocol side counts them).
def('V$TEMPORARY_LOBS', 'SID N, CACHE_LOBS N, NOCACHE_LOBS N, ABSTRACT_LOBS N, CON_ID N',
  (cat, sess) => [[BigInt(sess.ctx.sid || 0), BigInt(sess.ctx.temporaryLobs ? sess.ctx.temporaryLobs() : 0), 0n, 0n, 0n]]);
def('NLS_INSTANCE_PARAMETERS', 'PARAMETER V30, VALUE V64', () => []);

// Public names: unqualified or under SYS / PUBLIC.
function lookup(schema, name) {
  if (schema && schema !== 'SYS' && schema !== 'PUBLIC') return null;
  const n = name.startsWith('V_$') ? 'V$' + name.slice(3) : name;
  return VIEWS[n] || null;
}

module.exports = { VIEWS, VERSION, lookup, typeText, userList };
