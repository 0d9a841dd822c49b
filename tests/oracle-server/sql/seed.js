'use strict';
// Runs Oracle-flavoured SQL scripts (the --seed file, the sample schema): statements end with ";" or with a
// line holding only "/" (PL/SQL blocks), comments and SQL*Plus commands (SET, PROMPT, SPOOL, …) are skipped.

const fs = require('fs');
const { OraError } = require('./errors');

const SQLPLUS = /^(SET|PROMPT|SPOOL|WHENEVER|EXIT|QUIT|REM|REMARK|DEFINE|UNDEFINE|COLUMN|COL|TTITLE|BTITLE|BREAK|COMPUTE|SHOW|CONNECT|CONN|DISCONNECT|HOST|PAUSE|ACCEPT|VARIABLE|PRINT|EXEC|EXECUTE|CLEAR|DESC|DESCRIBE|START|@@?)(\s|$|@)/i;

// Splits a script into { sql, line } statements.
function splitScript(text) {
  const src = text.replace(/\r\n?/g, '\n');
  const out = [];
  let buf = '';
  let startLine = 0;
  let inBlock = false; // PL/SQL: ends only at a "/" line
  let line = 1;
  let i = 0;
  const blockHead = (s) => /^(BEGIN|DECLARE)\b/i.test(s) ||
    /^CREATE\s+(OR\s+REPLACE\s+)?(EDITIONABLE\s+|NONEDITIONABLE\s+)?(PROCEDURE|FUNCTION|PACKAGE|TRIGGER|TYPE)\b/i.test(s);
  const flush = () => {
    const sql = buf.trim();
    if (sql) out.push({ sql, line: startLine });
    buf = '';
    inBlock = false;
  };
  let atLineStart = true;
  while (i < src.length) {
    if (atLineStart) {
      atLineStart = false;
      const eol = src.indexOf('\n', i);
      const lineText = src.slice(i, eol < 0 ? src.length : eol);
      const trimmed = lineText.trim();
      if (trimmed === '/' || (buf.trim() === '' && SQLPLUS.test(trimmed))) {
        if (trimmed === '/') flush();
        i = eol < 0 ? src.length : eol + 1;
        line++;
        atLineStart = true;
        continue;
      }
    }
    const ch = src[i];
    if (ch === '\n') { buf += ch; i++; line++; atLineStart = true; continue; }
    if (buf.trim() === '' && !/\s/.test(ch) && !(ch === '-' && src[i + 1] === '-') && !(ch === '/' && src[i + 1] === '*')) {
      startLine = line;
      inBlock = blockHead(src.slice(i, i + 200));
    }
    if (ch === '-' && src[i + 1] === '-') {
      const eol = src.indexOf('\n', i);
      i = eol < 0 ? src.length : eol;
      continue;
    }
    if (ch === '/' && src[i + 1] === '*') {
      const close = src.indexOf('*/', i + 2);
      const endAt = close < 0 ? src.length : close + 2;
      const comment = src.slice(i, endAt);
      line += (comment.match(/\n/g) || []).length;
      if (buf.trim() !== '') buf += ' ';
      i = endAt;
      continue;
    }
    let close = null;
    let openLen = 1;
    const q = /^[nN]?[qQ]'(.)/.exec(src.slice(i, i + 4));
    if (q && (i === 0 || !/[A-Za-z0-9_$#]/.test(src[i - 1]))) {
      close = ({ '[': ']', '{': '}', '(': ')', '<': '>' }[q[1]] || q[1]) + "'";
      openLen = q[0].length;
    } else if (ch === "'" || ch === '"') close = ch;
    if (close) {
      let j = i + openLen;
      for (;;) {
        const k = src.indexOf(close, j);
        if (k < 0) { j = src.length; break; }
        if (close === "'" && src[k + 1] === "'") { j = k + 2; continue; }
        if (close === '"' && src[k + 1] === '"') { j = k + 2; continue; }
        j = k + close.length;
        break;
      }
      const lit = src.slice(i, j);
      line += (lit.match(/\n/g) || []).length;
      buf += lit;
      i = j;
      continue;
    }
    if (ch === ';' && !inBlock) {
      flush();
      i++;
      continue;
    }
    buf += ch;
    i++;
  }
  flush();
  return out;
}

// Runs a script in a session of user; returns the number of statements run.
function runScript(backend, text, user, label = 'script') {
  const session = backend.openSession({ user });
  let n = 0;
  try {
    for (const { sql, line } of splitScript(text)) {
      n++;
      try {
        const r = session.execute(sql, []);
        if (r.kind === 'query') r.cursor.close();
      } catch (e) {
        if (e instanceof OraError) {
          const err = new OraError(e.code);
          err.message = `${e.message} (${label} statement ${n}, line ${line})`;
          err.offset = e.offset;
          throw err;
        }
        throw e;
      }
    }
    session.commit();
  } finally {
    session.close();
  }
  return n;
}

function runSeedFile(backend, file, user) {
  return runScript(backend, fs.readFileSync(file, 'utf8'), user, file);
}

module.exports = { splitScript, runScript, runSeedFile };
