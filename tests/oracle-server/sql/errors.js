'use strict';
// ORA errors raised by the SQL side of the test server. Every failure that reaches the protocol side is an
// OraError carrying Oracle's number and message text, so the client sees what a real server would send.

const MESSAGES = {
  1: 'unique constraint (%s) violated',
  54: 'resource busy and acquire with NOWAIT specified or timeout expired',
  900: 'invalid SQL statement',
  901: 'invalid CREATE command',
  902: 'invalid datatype',
  903: 'invalid table name',
  904: '%s: invalid identifier',
  905: 'missing keyword',
  906: 'missing left parenthesis',
  907: 'missing right parenthesis',
  908: 'missing NULL keyword',
  909: 'invalid number of arguments',
  911: 'invalid character',
  913: 'too many values',
  917: 'missing comma',
  918: 'column ambiguously defined',
  919: 'invalid function',
  920: 'invalid relational operator',
  921: 'unexpected end of SQL command',
  922: 'missing or invalid option',
  923: 'FROM keyword not found where expected',
  924: 'missing BY keyword',
  925: 'missing INTO keyword',
  926: 'missing VALUES keyword',
  927: 'missing equal sign',
  928: 'missing SELECT keyword',
  932: 'inconsistent datatypes: expected %s got %s',
  933: 'SQL command not properly ended',
  934: 'group function is not allowed here',
  936: 'missing expression',
  937: 'not a single-group group function',
  942: 'table or view does not exist',
  947: 'not enough values',
  953: 'missing or invalid index name',
  955: 'name is already used by an existing object',
  957: 'duplicate column name',
  972: 'identifier is too long',
  979: 'not a GROUP BY expression',
  997: 'illegal use of LONG datatype',
  1008: 'not all variables bound',
  1013: 'user requested cancel of current operation',
  1400: 'cannot insert NULL into (%s)',
  1401: 'inserted value too large for column',
  1407: 'cannot update (%s) to NULL',
  1408: 'such column list already indexed',
  1418: 'specified index does not exist',
  1438: 'value larger than specified precision allowed for this column',
  1465: 'invalid hex number',
  1476: 'divisor is equal to zero',
  1722: 'invalid number',
  1754: 'a table may contain only one column of type LONG',
  1756: 'quoted string not properly terminated',
  1780: 'string literal required',
  1790: 'expression must have same datatype as corresponding expression',
  1830: 'date format picture ends before converting entire input string',
  1839: 'date not valid for month specified',
  1840: 'input value not long enough for date format',
  1841: '(full) year must be between -4713 and +9999, and not be 0',
  1843: 'not a valid month',
  1847: 'day of month must be between 1 and last day of month',
  1849: 'hour must be between 1 and 12',
  1850: 'hour must be between 0 and 23',
  1851: 'minutes must be between 0 and 59',
  1852: 'seconds must be between 0 and 59',
  1861: 'literal does not match format string',
  1867: 'the interval is invalid',
  1873: 'the leading precision of the interval is too small',
  1882: 'timezone region not found',
  1918: "user '%s' does not exist",
  1920: "user name '%s' conflicts with another user or role name",
  2260: 'table can have only one primary key',
  2261: 'such unique or primary key already exists in the table',
  2264: 'name already used by an existing constraint',
  2266: 'unique/primary keys in table referenced by enabled foreign keys',
  2270: 'no matching unique or primary key for this column-list',
  2290: 'check constraint (%s) violated',
  2291: 'integrity constraint (%s) violated - parent key not found',
  2292: 'integrity constraint (%s) violated - child record found',
  2449: 'unique/primary keys in table referenced by foreign keys',
  3001: 'unimplemented feature',
  6550: 'line %s, column %s:\nPLS-00103: Encountered the symbol "%s"',
  12899: 'value too large for column %s (actual: %s, maximum: %s)',
  22275: 'invalid LOB locator specified',
  30088: 'datetime/interval precision is out of range',
};

class OraError extends Error {
  constructor(code, ...args) {
    const template = MESSAGES[code] || 'unexpected error';
    let i = 0;
    const text = template.replace(/%s/g, () => (i < args.length ? String(args[i++]) : ''));
    super(`ORA-${String(code).padStart(5, '0')}: ${text}`);
    this.name = 'OraError';
    this.code = code;
    this.offset = 0;
  }

  at(offset) {
    if (typeof offset === 'number' && offset >= 0) this.offset = offset;
    return this;
  }
}

// An identifier as Oracle quotes it in ORA-00904 and similar messages.
function quoteIdent(name) {
  return `"${name}"`;
}

module.exports = { OraError, MESSAGES, quoteIdent };
