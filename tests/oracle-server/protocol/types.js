'use strict';
// Column descriptions and value encoding for result rows, and decoding of
// bind values sent by clients.

const C = require('./constants');
const codec = require('./codec');
const { through1252 } = require('./charsets');

// Wire description of each column type the backend reports.
function describeColumn(col) {
  const t = String(col.type).toUpperCase();
  const size = col.size || 0;
  const d = {
    name: col.name, nullable: col.nullable !== false, precision: 0, scale: 0, maxSize: 0,
    charSize: 0, csfrm: 0, charset: 0, wireType: 0, kind: t, temporary: !!col.temporary,
  };
  // A column of an object type (XMLTYPE): described as Oracle describes it to
  // a client that does not ask for another form; its values go as NULL
  // objects (this server keeps no object images).
  if (col.objectType) {
    const [schema, name] = col.objectType.split('.');
    return Object.assign(d, { wireType: C.T_OBJECT, maxSize: 2000, typeSchema: schema, typeName: name });
  }
  // size is the column's byte size, charLength its length in characters
  const chars = (form) => {
    d.csfrm = form;
    d.charset = form === C.CSFRM_NCHAR ? C.CHARSET_UTF16 : C.CHARSET_UTF8;
    const bytes = size || (col.charLength || 1) * (form === C.CSFRM_NCHAR ? 2 : 4);
    d.maxSize = Math.min(C.MAX_STRING_SIZE, bytes);
    d.charSize = col.charLength || (form === C.CSFRM_NCHAR ? Math.ceil(bytes / 2) : bytes);
  };
  switch (t) {
    case 'VARCHAR2': case 'VARCHAR': d.wireType = C.T_VARCHAR; chars(C.CSFRM_IMPLICIT); break;
    case 'CHAR': d.wireType = C.T_CHAR; chars(C.CSFRM_IMPLICIT); break;
    case 'NVARCHAR2': d.wireType = C.T_VARCHAR; chars(C.CSFRM_NCHAR); break;
    case 'NCHAR': d.wireType = C.T_CHAR; chars(C.CSFRM_NCHAR); break;
    case 'NUMBER': case 'INTEGER':
      d.wireType = C.T_NUMBER; d.maxSize = 22;
      d.precision = col.precision || 0;
      d.scale = (col.scale === null || col.scale === undefined) ? (d.precision ? 0 : -127) : col.scale;
      break;
    case 'FLOAT':
      d.wireType = C.T_NUMBER; d.maxSize = 22; d.precision = col.precision || 126; d.scale = -127; break;
    case 'BINARY_FLOAT': d.wireType = C.T_BINARY_FLOAT; d.maxSize = 4; break;
    case 'BINARY_DOUBLE': d.wireType = C.T_BINARY_DOUBLE; d.maxSize = 8; break;
    case 'DATE': d.wireType = C.T_DATE; d.maxSize = 7; break;
    case 'TIMESTAMP': d.wireType = C.T_TIMESTAMP; d.maxSize = 11; d.scale = fsp(col); break;
    case 'TIMESTAMP WITH TIME ZONE': d.wireType = C.T_TIMESTAMP_TZ; d.maxSize = 13; d.scale = fsp(col); break;
    case 'TIMESTAMP WITH LOCAL TIME ZONE': d.wireType = C.T_TIMESTAMP_LTZ; d.maxSize = 11; d.scale = fsp(col); break;
    case 'INTERVAL YEAR TO MONTH':
      d.wireType = C.T_INTERVAL_YM; d.maxSize = 5; d.precision = col.precision || 2; break;
    case 'INTERVAL DAY TO SECOND':
      d.wireType = C.T_INTERVAL_DS; d.maxSize = 11; d.precision = col.precision || 2; d.scale = fsp(col); break;
    case 'RAW': d.wireType = C.T_RAW; d.maxSize = size || 1; d.charSize = size || 1; break;
    case 'BOOLEAN': d.wireType = C.T_BOOLEAN; d.maxSize = 4; break;
    case 'LONG': d.wireType = C.T_LONG; d.csfrm = C.CSFRM_IMPLICIT; d.charset = C.CHARSET_UTF8; break;
    case 'LONG RAW': d.wireType = C.T_LONG_RAW; break;
    case 'CLOB': d.wireType = C.T_CLOB; d.csfrm = C.CSFRM_IMPLICIT; d.charset = C.CHARSET_UTF8; d.maxSize = 4000; break;
    case 'NCLOB': d.wireType = C.T_CLOB; d.csfrm = C.CSFRM_NCHAR; d.charset = C.CHARSET_UTF16; d.maxSize = 4000; break;
    case 'BLOB': d.wireType = C.T_BLOB; d.maxSize = 4000; break;
    case 'ROWID': d.wireType = C.T_ROWID; d.maxSize = 10; break;
    default: throw new Error(`column ${col.name}: unsupported type ${col.type}`);
  }
  return d;
}

function fsp(col) {
  const v = col.fsprecision;
  return v === undefined || v === null ? 6 : v;
}

function isLob(d) { return d.wireType === C.T_CLOB || d.wireType === C.T_BLOB; }

function textBytes(s, csfrm) {
  if (csfrm === C.CSFRM_NCHAR) return Buffer.from(String(s), 'utf16le').swap16();
  return Buffer.from(String(s), 'utf8');
}

// Encodes one value of a result column. `asType` is the type the client
// defined for the column (or the described type), `lobs` registers LOB values
// and returns their locators. `opts.regionIds` sends named time zones as
// region ids; `opts.singleByte` passes database-charset text through
// WE8MSWIN1252, as a database in that character set stores it.
function writeColumnValue(w, d, asType, value, lobs, opts = {}) {
  if (opts.singleByte && typeof value === 'string' && d.csfrm !== C.CSFRM_NCHAR) value = through1252(value);
  if (asType === C.T_LONG || asType === C.T_LONG_RAW) {
    if (value === null || value === undefined) w.u8(0);
    else if (Buffer.isBuffer(value)) w.bytes(value);
    else w.bytes(textBytes(value, d.csfrm));
    w.sb(value === null || value === undefined ? -1 : 0);   // indicator
    w.ub4(0);                                                // return code
    return;
  }
  if (asType === C.T_CLOB || asType === C.T_BLOB) {
    if (value === null || value === undefined) { w.ub4(0); return; }
    const lob = lobs.register(d, value);
    w.ub4(lob.locator.length);
    w.ub8(lob.length);
    w.ub4(lob.chunkSize);
    w.bytes(lob.locator);
    return;
  }
  if (asType === C.T_OBJECT) {
    w.ub4(0); w.ub4(0); w.ub4(0);              // type OID, OID, snapshot
    w.ub2(0);                                  // version
    w.ub4(0);                                  // no image: NULL
    w.ub2(0);                                  // flags
    return;
  }
  if (value === null || value === undefined) { w.u8(0); return; }
  if (asType === C.T_BOOLEAN) {
    // as 23ai sends it: 0x00 for FALSE, 0x0101 for TRUE
    w.bytes(value === true || value === 1 || value === '1' ? Buffer.from([1, 1]) : Buffer.from([0]));
    return;
  }
  if (asType === C.T_VARCHAR || asType === C.T_CHAR) {
    if (Buffer.isBuffer(value)) value = value.toString('hex').toUpperCase();
    if (d.csfrm === C.CSFRM_NCHAR) w.bytes(textBytes(value, C.CSFRM_NCHAR));
    else if (value === '') w.u8(0);
    else w.str(String(value));
    return;
  }
  switch (asType) {
    case C.T_NUMBER: w.bytes(codec.encodeNumber(value)); return;
    case C.T_BINARY_FLOAT: w.bytes(codec.encodeBinaryFloat(value)); return;
    case C.T_BINARY_DOUBLE: w.bytes(codec.encodeBinaryDouble(value)); return;
    case C.T_DATE: w.bytes(codec.encodeDate(value)); return;
    case C.T_TIMESTAMP: case C.T_TIMESTAMP_LTZ: w.bytes(codec.encodeTimestamp(value)); return;
    case C.T_TIMESTAMP_TZ: w.bytes(codec.encodeTimestampTZ(value, opts.regionIds)); return;
    case C.T_INTERVAL_YM: w.bytes(codec.encodeIntervalYM(value)); return;
    case C.T_INTERVAL_DS: w.bytes(codec.encodeIntervalDS(value)); return;
    case C.T_RAW: w.bytes(Buffer.isBuffer(value) ? value : Buffer.from(String(value), 'hex')); return;
    case C.T_ROWID: {
      const r = codec.parseRowid(value);
      w.u8(1);
      w.ub4(r.rba); w.ub2(r.partition); w.u8(0); w.ub4(r.block); w.ub2(r.slot);
      return;
    }
    default: throw new Error(`cannot send a value as data type ${asType}`);
  }
}

// The writer of one result column's values, chosen once per fetch: numbers, text, dates, time stamps and
// doubles in their usual forms go straight into the output buffer; every other value goes through
// writeColumnValue, with the same bytes as a result.
function columnWriter(d, asType, lobs, opts = {}) {
  const general = (w, value) => writeColumnValue(w, d, asType, value, lobs, opts);
  if (opts.singleByte) return general;
  let into = null;   // (w, string or number) -> whether it wrote the value
  switch (asType) {
    case C.T_NUMBER:
      into = (w, v) => {
        if (typeof v !== 'string') return false;
        w.ensure(23);
        const n = codec.plainNumberInto(v, w.buf, w.pos + 1);
        if (n < 0) return false;
        w.buf[w.pos] = n;
        w.pos += 1 + n;
        return true;
      };
      break;
    case C.T_DATE: case C.T_TIMESTAMP: case C.T_TIMESTAMP_LTZ: {
      const withFraction = asType !== C.T_DATE;
      into = (w, v) => {
        if (typeof v !== 'string') return false;
        w.ensure(12);
        const n = codec.dateTimeInto(v, w.buf, w.pos + 1, withFraction);
        if (n < 0) return false;
        w.buf[w.pos] = n;
        w.pos += 1 + n;
        return true;
      };
      break;
    }
    case C.T_BINARY_DOUBLE:
      into = (w, v) => {
        if (typeof v !== 'number') return false;
        w.ensure(9);
        w.buf[w.pos] = 8;
        w.pos += 1 + codec.binaryDoubleInto(v, w.buf, w.pos + 1);
        return true;
      };
      break;
    case C.T_VARCHAR: case C.T_CHAR:
      if (d.csfrm === C.CSFRM_NCHAR) return general;
      into = (w, v) => {
        if (typeof v !== 'string') return false;
        if (v === '') w.u8(0); else w.str(v);
        return true;
      };
      break;
    default:
      return general;
  }
  return (w, value) => {
    if (value === null || value === undefined) w.u8(0);
    else if (!into(w, value)) general(w, value);
  };
}

// Decodes one bind value according to the bind's metadata.
function decodeBindValue(meta, raw, lobs) {
  if (raw === null) return null;
  switch (meta.type) {
    case C.T_VARCHAR: case C.T_CHAR: case C.T_LONG:
      return meta.csfrm === C.CSFRM_NCHAR ? Buffer.from(raw).swap16().toString('utf16le') : raw.toString('utf8');
    case C.T_NUMBER: case C.T_BINARY_INTEGER: return codec.decodeNumber(raw);
    case C.T_BINARY_FLOAT: case C.T_BINARY_DOUBLE: return codec.decodeBinary(raw);
    case C.T_DATE: case C.T_TIMESTAMP: case C.T_TIMESTAMP_LTZ: return codec.decodeDateTime(raw);
    case C.T_TIMESTAMP_TZ: return codec.decodeTimestampTZ(raw);
    case C.T_INTERVAL_YM: return codec.decodeIntervalYM(raw);
    case C.T_INTERVAL_DS: return codec.decodeIntervalDS(raw);
    case C.T_RAW: case C.T_LONG_RAW: return Buffer.from(raw);
    case C.T_BOOLEAN: return raw[raw.length - 1] === 1 ? '1' : '0';
    case C.T_ROWID: case C.T_UROWID: return raw.toString('utf8');
    case C.T_CLOB: case C.T_BLOB: return lobs.valueOf(raw);
    default: throw Object.assign(new Error(`bind of data type ${meta.type} is not supported`), { oraCode: 3115 });
  }
}

module.exports = { describeColumn, writeColumnValue, columnWriter, decodeBindValue, isLob, textBytes };
