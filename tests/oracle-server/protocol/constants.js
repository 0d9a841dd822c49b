'use strict';
// Numbers of the Oracle network protocol used by the test server.

module.exports = Object.freeze({
  // TNS packet types
  PKT_CONNECT: 1, PKT_ACCEPT: 2, PKT_REFUSE: 4, PKT_REDIRECT: 5, PKT_DATA: 6,
  PKT_RESEND: 11, PKT_MARKER: 12, PKT_CONTROL: 14,

  // TNS versions
  VERSION_SERVER: 318,          // what this server accepts at most
  VERSION_MIN: 300,
  VERSION_LARGE_SDU: 315,       // 4-byte packet lengths from here on

  // header flags and data flags
  FLAG_REDIRECT_SPLIT: 0x02,    // redirect data = address \0 connect data
  DATA_EOF: 0x40,               // client closes the session

  // NA flags in CONNECT/ACCEPT
  NA_WANTED: 0x01, NA_DISABLED: 0x04, NA_NO_SERVICES: 0x08, NA_REQUIRED: 0x10,

  // marker kinds (second byte of the marker data)
  MARKER_BREAK: 1, MARKER_RESET: 2,

  // TTC message types
  MSG_PROTOCOL: 1, MSG_DATA_TYPES: 2, MSG_FUNCTION: 3, MSG_ERROR: 4, MSG_ROW_HEADER: 6,
  MSG_ROW_DATA: 7, MSG_PARAMETER: 8, MSG_STATUS: 9, MSG_LOB_DATA: 14, MSG_DESCRIBE_INFO: 16,
  MSG_PIGGYBACK: 17, MSG_BIT_VECTOR: 21, MSG_SERVER_PIGGYBACK: 23,

  // TTC functions
  FN_FETCH: 5, FN_LOGOFF: 9, FN_COMMIT: 14, FN_ROLLBACK: 15, FN_REEXECUTE: 4, FN_EXECUTE: 94,
  FN_LOB_OP: 96, FN_CLOSE_CURSORS: 105, FN_AUTH_PHASE_TWO: 115, FN_AUTH_PHASE_ONE: 118,
  FN_REEXECUTE_AND_FETCH: 78, FN_CANCEL_ALL: 120, FN_END_TO_END: 135, FN_PING: 147,
  FN_SET_SCHEMA: 152, FN_SESSION_STATE: 176,

  // execute options
  EXEC_PARSE: 0x01, EXEC_BIND: 0x08, EXEC_DEFINE: 0x10, EXEC_EXECUTE: 0x20, EXEC_FETCH: 0x40,
  EXEC_COMMIT: 0x100, EXEC_DESCRIBE: 0x20000, EXEC_REEXEC_COMMIT: 0x01,

  // authentication modes
  AUTH_MODE_SYSDBA: 0x20, AUTH_MODE_SYSOPER: 0x40,

  // end-of-call status bits
  CALL_TXN_IN_PROGRESS: 0x02,

  // LOB operations
  LOB_GET_LENGTH: 0x0001, LOB_READ: 0x0002, LOB_TRIM: 0x0020, LOB_WRITE: 0x0040,
  LOB_GET_CHUNK_SIZE: 0x4000, LOB_OPEN: 0x8000, LOB_CLOSE: 0x10000, LOB_IS_OPEN: 0x11000,
  LOB_CREATE_TEMP: 0x0110, LOB_FREE_TEMP: 0x0111,

  // data type numbers
  T_VARCHAR: 1, T_NUMBER: 2, T_BINARY_INTEGER: 3, T_LONG: 8, T_ROWID: 11, T_DATE: 12, T_RAW: 23,
  T_LONG_RAW: 24, T_CHAR: 96, T_BINARY_FLOAT: 100, T_BINARY_DOUBLE: 101, T_CLOB: 112, T_BLOB: 113,
  T_TIMESTAMP: 180, T_TIMESTAMP_TZ: 181, T_INTERVAL_YM: 182, T_INTERVAL_DS: 183, T_UROWID: 208,
  T_TIMESTAMP_LTZ: 231, T_BOOLEAN: 252,

  // character sets
  CHARSET_UTF8: 873, CHARSET_UTF16: 2000,
  CSFRM_IMPLICIT: 1, CSFRM_NCHAR: 2,

  // negotiated TTC field version: 19c level keeps every layout free of 20c+ fields
  FIELD_VERSION: 12,
  FIELD_VERSION_12_2: 8,
  FIELD_VERSION_12_2_EXT1: 9,

  MAX_STRING_SIZE: 32767,
});
