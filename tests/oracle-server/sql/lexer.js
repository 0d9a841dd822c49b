'use strict';
// Tokenizer for the Oracle SQL dialect understood by the test server. It knows Oracle's literal forms
// (q'[…]', N'…', 1.5f), quoted identifiers, bind variables and both comment styles; the parser works on
// its token list.

const { OraError } = require('./errors');

// Token kinds: 'id' (unquoted identifier, value upper-cased), 'qid' (quoted identifier, value exact),
// 'str' (string literal; national flag), 'num' (number text; suffix 'f'/'d' for binary literals),
// 'bind' (name or number), 'op' (punctuation and operators), 'eof'.

const OPS3 = [];
const OPS2 = ['||', '<>', '!=', '^=', '~=', '<=', '>=', ':=', '=>', '**'];
const OPS1 = '()[],.;+-*/=<>@%:?';

const Q_CLOSE = { '[': ']', '{': '}', '(': ')', '<': '>' };

function isIdentStart(ch) {
  return /[A-Za-z]/.test(ch) || ch.charCodeAt(0) > 127;
}

function isIdentPart(ch) {
  return /[A-Za-z0-9_$#]/.test(ch) || ch.charCodeAt(0) > 127;
}

function tokenize(text) {
  const tokens = [];
  const n = text.length;
  let i = 0;
  const push = (t, v, start, extra) => {
    const tok = { t, v, pos: start, end: i, text: text.slice(start, i) };
    if (extra) Object.assign(tok, extra);
    tokens.push(tok);
  };
  while (i < n) {
    const ch = text[i];
    // whitespace
    if (ch === ' ' || ch === '\t' || ch === '\n' || ch === '\r' || ch === '\f' || ch === '\v' || ch === '\u00a0') {
      i++;
      continue;
    }
    // comments
    if (ch === '-' && text[i + 1] === '-') {
      while (i < n && text[i] !== '\n') i++;
      continue;
    }
    if (ch === '/' && text[i + 1] === '*') {
      const close = text.indexOf('*/', i + 2);
      i = close < 0 ? n : close + 2;
      continue;
    }
    const start = i;
    // national and q-quoted literals: N'…', Q'[…]', NQ'[…]'
    if (/[nNqQ]/.test(ch)) {
      let j = i;
      let national = false;
      if (/[nN]/.test(text[j]) && (text[j + 1] === "'" || (/[qQ]/.test(text[j + 1] || '') && text[j + 2] === "'"))) {
        national = true;
        j++;
      }
      if (/[qQ]/.test(text[j]) && text[j + 1] === "'") {
        const open = text[j + 2];
        if (open === undefined || /\s/.test(open)) throw new OraError(1756).at(start);
        const close = Q_CLOSE[open] || open;
        const endQuote = text.indexOf(close + "'", j + 3);
        if (endQuote < 0) throw new OraError(1756).at(start);
        const v = text.slice(j + 3, endQuote);
        i = endQuote + 2;
        push('str', v, start, { national });
        continue;
      }
      if (national && text[j] === "'") {
        i = j;
        const v = readQuoted(text, i, "'", 1756, start);
        i = v.end;
        push('str', v.value, start, { national: true });
        continue;
      }
    }
    if (ch === "'") {
      const v = readQuoted(text, i, "'", 1756, start);
      i = v.end;
      push('str', v.value, start, { national: false });
      continue;
    }
    if (ch === '"') {
      const v = readQuoted(text, i, '"', 1740, start);
      i = v.end;
      if (v.value.length === 0) throw new OraError(1741).at(start);
      push('qid', v.value, start);
      continue;
    }
    if (isIdentStart(ch)) {
      i++;
      while (i < n && isIdentPart(text[i])) i++;
      push('id', text.slice(start, i).toUpperCase(), start);
      continue;
    }
    if (/[0-9]/.test(ch) || (ch === '.' && /[0-9]/.test(text[i + 1] || ''))) {
      while (i < n && /[0-9]/.test(text[i])) i++;
      if (text[i] === '.' && text[i + 1] !== '.') {
        i++;
        while (i < n && /[0-9]/.test(text[i])) i++;
      }
      if (/[eE]/.test(text[i] || '') && /[0-9]/.test(text[i + 1] === '+' || text[i + 1] === '-' ? text[i + 2] || '' : text[i + 1] || '')) {
        i += 2;
        while (i < n && /[0-9]/.test(text[i])) i++;
      }
      const numText = text.slice(start, i);
      let suffix = null;
      if (/[fFdD]/.test(text[i] || '') && !isIdentPart(text[i + 1] || ' ')) {
        suffix = text[i].toLowerCase();
        i++;
      }
      push('num', numText, start, { suffix });
      continue;
    }
    if (ch === ':') {
      const next = text[i + 1] || '';
      if (/[0-9]/.test(next)) {
        i++;
        while (i < n && /[0-9]/.test(text[i])) i++;
        push('bind', text.slice(start + 1, i), start);
        continue;
      }
      if (isIdentStart(next)) {
        i++;
        while (i < n && isIdentPart(text[i])) i++;
        push('bind', text.slice(start + 1, i).toUpperCase(), start);
        continue;
      }
      if (next === '"') {
        i++;
        const v = readQuoted(text, i, '"', 1740, start);
        i = v.end;
        push('bind', v.value, start);
        continue;
      }
    }
    let op = null;
    for (const o of OPS3) if (text.startsWith(o, i)) op = o;
    if (!op) for (const o of OPS2) if (text.startsWith(o, i)) { op = o; break; }
    if (!op && OPS1.includes(ch)) op = ch;
    if (!op) throw new OraError(911).at(start);
    i += op.length;
    push('op', op === '!=' || op === '^=' || op === '~=' ? '<>' : op, start);
  }
  tokens.push({ t: 'eof', v: null, pos: n, end: n, text: '' });
  return tokens;
}

function readQuoted(text, i, quote, errCode, start) {
  let value = '';
  let j = i + 1;
  for (;;) {
    const k = text.indexOf(quote, j);
    if (k < 0) throw new OraError(errCode).at(start);
    value += text.slice(j, k);
    if (text[k + 1] === quote) {
      value += quote;
      j = k + 2;
      continue;
    }
    return { value, end: k + 1 };
  }
}

module.exports = { tokenize };
