'use strict';
// Wire encodings of the test server checked against vectors taken from
// Oracle's own encoder, and the O5LOGON exchange against a client built the
// way the thin drivers do it.

const test = require('node:test');
const assert = require('node:assert');
const crypto = require('crypto');
const codec = require('../protocol/codec');
const { Verifier, Handshake, encryptRaw, decryptRaw } = require('../protocol/auth');

test('NUMBER encoding', () => {
  const cases = [
    ['-123.45', '3d644e3866'], ['100000000000000000000', 'cb02'], ['0', '80'], ['1', 'c102'],
    ['-1', '3e6466'], ['0.001', 'bf0b'], ['123.45', 'c202182e'],
    ['99999999999999999999999999999999999999', 'd3' + '64'.repeat(19)],
  ];
  for (const [text, hex] of cases) {
    assert.strictEqual(codec.encodeNumber(text).toString('hex'), hex, text);
    assert.strictEqual(codec.decodeNumber(Buffer.from(hex, 'hex')), text, hex);
  }
  assert.strictEqual(codec.decodeNumber(codec.encodeNumber('1e-130')), '0.' + '0'.repeat(129) + '1');
  assert.throws(() => codec.encodeNumber('1e126'), /out of range/);
  assert.throws(() => codec.encodeNumber('12a'), /not a number/);
});

test('date, timestamp and interval encodings', () => {
  assert.strictEqual(codec.encodeDate('2024-02-29 13:45:10').toString('hex'), '787c021d0e2e0b');
  assert.strictEqual(codec.encodeTimestamp('1999-12-31 23:59:59.999999999').toString('hex'), '77c70c1f183c3c3b9ac9ff');
  assert.strictEqual(codec.encodeTimestamp('1999-12-31 23:59:59').toString('hex'), '77c70c1f183c3c');
  // stored in UTC with the zone as hour+20 / minute+60
  const tz = codec.encodeTimestampTZ('2024-01-15 10:30:00.000000000 +05:30');
  assert.strictEqual(tz.toString('hex'), '787c010f0601010000000019' + '5a');
  assert.strictEqual(codec.decodeTimestampTZ(tz), '2024-01-15 10:30:00 +05:30');
  assert.strictEqual(codec.decodeTimestampTZ(codec.encodeTimestampTZ('2024-07-01 12:00:00.5 -08:00')),
    '2024-07-01 12:00:00.5 -08:00');
  assert.strictEqual(codec.encodeIntervalYM('-01-06').toString('hex'), '7fffffff' + '36');
  assert.strictEqual(codec.decodeIntervalDS(codec.encodeIntervalDS('-0 00:00:01.500000000')), '-0 00:00:01.500000000');
  assert.strictEqual(codec.decodeIntervalYM(codec.encodeIntervalYM('+12-03')), '+12-03');
});

test('binary float and double encodings', () => {
  assert.strictEqual(codec.encodeBinaryDouble(1.5).toString('hex'), 'bff8000000000000');
  assert.strictEqual(codec.encodeBinaryDouble(-1.5).toString('hex'), '4007ffffffffffff');
  for (const v of [0, -0.25, 1e300, -Infinity, Infinity]) assert.strictEqual(codec.decodeBinary(codec.encodeBinaryDouble(v)), v);
  assert.strictEqual(codec.decodeBinary(codec.encodeBinaryFloat(3.25)), 3.25);
});

test('ROWID text to its parts', () => {
  assert.deepStrictEqual(codec.parseRowid('AAAR3sAAEAAAACXAAA'), { rba: 73196, partition: 4, block: 151, slot: 0 });
  assert.throws(() => codec.parseRowid('short'), /not a ROWID/);
});

// The client half of O5LOGON, written from the published description.
function clientLogon(params, password, kind) {
  const salt = Buffer.from(params.AUTH_VFR_DATA, 'hex');
  let key;
  let speedy;
  if (kind === '11g') {
    key = Buffer.concat([crypto.createHash('sha1').update(password).update(salt).digest(), Buffer.alloc(4)]);
  } else {
    speedy = crypto.pbkdf2Sync(password, Buffer.concat([salt, Buffer.from('AUTH_PBKDF2_SPEEDY_KEY')]),
      Number(params.AUTH_PBKDF2_VGEN_COUNT), 64, 'sha512');
    key = crypto.createHash('sha512').update(speedy).update(salt).digest().subarray(0, 32);
  }
  const serverHalf = decryptRaw(key, Buffer.from(params.AUTH_SESSKEY, 'hex'));
  const clientHalf = crypto.randomBytes(serverHalf.length);
  const sesskey = encryptRaw(key, clientHalf).toString('hex').toUpperCase();
  let combo;
  if (kind === '11g') {
    const x = Buffer.alloc(24);
    for (let i = 0; i < 24; i++) x[i] = serverHalf[16 + i] ^ clientHalf[16 + i];
    combo = Buffer.concat([crypto.createHash('md5').update(x.subarray(0, 16)).digest(),
      crypto.createHash('md5').update(x.subarray(16)).digest()]).subarray(0, 24);
  } else {
    const mix = Buffer.from(Buffer.concat([clientHalf, serverHalf]).toString('hex').toUpperCase());
    combo = crypto.pbkdf2Sync(mix, Buffer.from(params.AUTH_PBKDF2_CSK_SALT, 'hex'),
      Number(params.AUTH_PBKDF2_SDER_COUNT), 32, 'sha512');
  }
  const pw = Buffer.from(password);
  const plain = Buffer.concat([crypto.randomBytes(16), pw]);
  const pad = 16 - (plain.length % 16);
  const encPassword = encryptRaw(combo, Buffer.concat([plain, Buffer.alloc(pad, pad)])).toString('hex');
  return { sesskey, encPassword, combo };
}

test('O5LOGON accepts the right password and proves itself, for both verifiers', () => {
  for (const kind of ['12c', '11g']) {
    const v = new Verifier(kind, 'tiger');
    const hs = new Handshake(v);
    const params = Object.fromEntries(hs.phaseOneParams().map(([k, val]) => [k, val]));
    assert.strictEqual(Buffer.from(params.AUTH_SESSKEY, 'hex').length, kind === '11g' ? 48 : 32);
    const c = clientLogon(params, 'tiger', kind);
    assert.ok(hs.verify(c.sesskey, c.encPassword), kind);
    const resp = decryptRaw(c.combo, Buffer.from(hs.serverResponse(), 'hex'));
    assert.strictEqual(resp.subarray(16, 32).toString(), 'SERVER_TO_CLIENT');

    const hs2 = new Handshake(v);
    const p2 = Object.fromEntries(hs2.phaseOneParams().map(([k, val]) => [k, val]));
    const bad = clientLogon(p2, 'Tiger', kind);
    assert.ok(!hs2.verify(bad.sesskey, bad.encPassword), `${kind} wrong password`);
  }
});

test('an unknown user can never log on', () => {
  const hs = new Handshake(new Verifier('12c', null, 'decoy:NOBODY'));
  const params = Object.fromEntries(hs.phaseOneParams().map(([k, val]) => [k, val]));
  const c = clientLogon(params, 'anything', '12c');
  assert.ok(!hs.verify(c.sesskey, c.encPassword));
});
