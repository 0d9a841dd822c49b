'use strict';
// Result values and answers as the server writes them: the column writers that
// encode straight into the output buffer against the general value encoder and
// against bytes worked out here, and DATA packets laid out in one buffer
// against the packets built one by one.

const test = require('node:test');
const assert = require('node:assert');
const C = require('../protocol/constants');
const codec = require('../protocol/codec');
const P = require('../protocol/packets');
const { Writer } = require('../protocol/wire');
const { describeColumn, writeColumnValue, columnWriter } = require('../protocol/types');

function viaColumnWriter(col, values, opts = {}) {
  const d = describeColumn(col);
  const write = columnWriter(d, d.wireType, null, opts);
  const w = new Writer(16);
  for (const v of values) write(w, v);
  return w.result().toString('hex');
}

function viaGeneralEncoder(col, values, opts = {}) {
  const d = describeColumn(col);
  const w = new Writer(16);
  for (const v of values) writeColumnValue(w, d, d.wireType, v, null, opts);
  return w.result().toString('hex');
}

// The short form: a length byte, then the bytes; longer ones in chunks of at most 32767 bytes.
function lengthPrefixed(bytes) {
  if (bytes.length <= 252) return Buffer.concat([Buffer.from([bytes.length]), bytes]).toString('hex');
  const parts = [Buffer.from([0xfe])];
  for (let off = 0; off < bytes.length; off += 32767) {
    const piece = bytes.subarray(off, off + 32767);
    const w = new Writer(8);
    w.ub4(piece.length);
    parts.push(w.result(), piece);
  }
  parts.push(Buffer.from([0]));
  return Buffer.concat(parts).toString('hex');
}

test('NUMBER text to bytes and back', () => {
  // [text, bytes, text decoded from them]
  const cases = [
    ['0', '80', '0'], ['-0', '80', '0'], ['000', '80', '0'], ['0.000', '80', '0'],
    ['7', 'c108', '7'], ['10', 'c10b', '10'], ['100', 'c202', '100'], ['1000', 'c20b', '1000'],
    ['-7', '3e5e66', '-7'], ['-100', '3d6466', '-100'],
    ['0.5', 'c033', '0.5'], ['0.05', 'c006', '0.05'], ['0.0001', 'bf02', '0.0001'], ['-0.5', '3f3366', '-0.5'],
    ['12.50', 'c10d33', '12.5'], ['00123.4500', 'c202182e', '123.45'], ['-123.45', '3d644e3866', '-123.45'],
    ['1234567.891', 'c402182e445a0b', '1234567.891'],
    // a negative number ends in 102 unless it has all 20 base-100 digits
    [`-${'9'.repeat(38)}`, `2c${'02'.repeat(19)}66`, `-${'9'.repeat(38)}`],
    ['-1234567890123456789012345678901234567.8', `2c${'644e38220c'.repeat(3)}644e382215`,
      '-1234567890123456789012345678901234567.8'],
  ];
  for (const [text, hex, back] of cases) {
    assert.strictEqual(codec.encodeNumber(text).toString('hex'), hex, text);
    assert.strictEqual(codec.decodeNumber(Buffer.from(hex, 'hex')), back, text);
  }
  // 38 digits take the in-place encoder, 39 the general one (rounded to 40 significant digits either way)
  const digits38 = '1234567890123456789012345678901234567.8';
  const digits39 = '12345678901234567890123456789012345678.9';
  for (const text of [digits38, `-${digits38}`, digits39, `-${digits39}`]) {
    assert.strictEqual(codec.decodeNumber(codec.encodeNumber(text)), text, text);
  }
  const out = Buffer.alloc(4, 0xaa);
  for (const text of ['', '-', '1.', '.5', '+1', '1e5', ' 1', '1 ', '1.2.3', '0x10', '1,5', '１']) {
    assert.strictEqual(codec.plainNumberInto(text, out, 0), -1, `"${text}" is not plain`);
    assert.strictEqual(out.toString('hex'), 'aaaaaaaa', `"${text}" wrote nothing`);
  }
});

test('a column writer sends the bytes of the general encoder', () => {
  const long = 'x'.repeat(40000);
  const cases = [
    [{ name: 'N', type: 'NUMBER' }, ['0', '-0', '42', '-42', '123.45', '-0.001', '99999999999999999999999999999999999999',
      '123456789012345678901234567890123456789012', '1e5', '-2.5E-3', ' 7 ', 42, 0.25, -3n, null, undefined]],
    [{ name: 'N', type: 'NUMBER', precision: 1, scale: 0 }, ['0', '1', null]],
    [{ name: 'D', type: 'DATE' }, ['2024-02-29 13:45:10', '0001-01-01 00:00:00', '9999-12-31 23:59:59',
      '2024-02-29 13:45:10.123', '2024-2-9 3:05:10', '2024-02-29', '2024-02-29 13:45:10 +02:00', null]],
    [{ name: 'T', type: 'TIMESTAMP' }, ['1999-12-31 23:59:59.999999999', '1999-12-31 23:59:59', '1999-12-31 23:59:59.000000',
      '1999-12-31 23:59:59.5', '1999-12-31 23:59:59.000001000', '1999-12-31T23:59:59.25', '1999-12-31 23:59:59.5 UTC', null]],
    [{ name: 'L', type: 'TIMESTAMP WITH LOCAL TIME ZONE' }, ['2001-02-03 04:05:06.700000', '2001-02-03 04:05:06', null]],
    [{ name: 'B', type: 'BINARY_DOUBLE' }, [0, -0, 1.5, -1.5, 1 / 7, 1e300, -Infinity, Infinity, '2.5', null]],
    [{ name: 'V', type: 'VARCHAR2', size: 4000 }, ['', 'a', 'name 1', 'é', 'a€b', '😀', '\ud800', 'a'.repeat(64),
      'a'.repeat(65), 'é'.repeat(84), 'é'.repeat(126), 'é'.repeat(127), `${'a'.repeat(63)}é`, long, 12, null]],
    [{ name: 'C', type: 'CHAR', size: 8 }, ['C0000001', 'x', null]],
    [{ name: 'NV', type: 'NVARCHAR2', size: 200 }, ['abc', 'é😀', '', null]],
    [{ name: 'R', type: 'RAW', size: 16 }, [Buffer.from([1, 2, 3]), 'ab01', null]],
  ];
  for (const [col, values] of cases) {
    for (const opts of [{}, { singleByte: true }]) {
      assert.strictEqual(viaColumnWriter(col, values, opts), viaGeneralEncoder(col, values, opts),
        `${col.type}${opts.singleByte ? ' (single-byte database)' : ''}`);
    }
  }
  // text, independently of the writer's own encoder: UTF-8 with a length, NULL for the empty string
  const text = { name: 'V', type: 'VARCHAR2', size: 4000 };
  for (const s of ['a', 'name 1', 'é', 'a€b', '😀', 'a'.repeat(64), 'a'.repeat(65), 'é'.repeat(126), 'é'.repeat(127),
    `${'a'.repeat(63)}é`, long]) {
    assert.strictEqual(viaColumnWriter(text, [s]), lengthPrefixed(Buffer.from(s, 'utf8')), `${s.slice(0, 10)}… (${s.length})`);
  }
  assert.strictEqual(viaColumnWriter(text, ['', null]), '0000');
  // dates and time stamps: a time stamp without a fraction of a second takes the 7 bytes of a DATE
  const dates = [
    ['DATE', '2024-02-29 13:45:10.5', '07787c021d0e2e0b'],
    ['TIMESTAMP', '1999-12-31 23:59:59.000000000', '0777c70c1f183c3c'],
    ['TIMESTAMP', '1999-12-31 23:59:59.5', '0b77c70c1f183c3c1dcd6500'],
    ['TIMESTAMP', '0001-01-01 00:00:00.000000001', '0b64650101010101' + '00000001'],
  ];
  for (const [type, value, hex] of dates) assert.strictEqual(viaColumnWriter({ name: 'D', type }, [value]), hex, `${type} ${value}`);
});

test('DATA packets in one buffer are the packets built one by one', () => {
  const payload = Buffer.alloc(20000);
  for (let i = 0; i < payload.length; i++) payload[i] = (i * 31 + 7) & 0xff;
  for (const large of [false, true]) {
    for (const sdu of [512, 8192]) {
      const room = sdu - 10;
      for (const size of [0, 1, room - 1, room, room + 1, 2 * room, 2 * room + 3, payload.length]) {
        for (const flags of [0, 0x40]) {
          const piece = payload.subarray(0, size);
          assert.deepStrictEqual(P.dataStream(piece, sdu, large, flags), Buffer.concat(P.dataPackets(piece, sdu, large, flags)),
            `${size} bytes, SDU ${sdu}, ${large ? '4' : '2'}-byte lengths, flags ${flags}`);
        }
      }
    }
  }
});
