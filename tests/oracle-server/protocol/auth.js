'use strict';
// Server side of the O5LOGON password handshake, for the 12c verifier
// (PBKDF2-SHA512 / AES-256), the 11g verifier (SHA-1 / AES-192) as an 11g
// server uses it (48-byte session key halves, MD5 combo key), and the 11g
// verifier as 12c and later servers use it ('11g-on-12c': verifier type
// 0x1B25, 32-byte halves and a PBKDF2 combo key as long as the 11g key).

const crypto = require('crypto');

const VERIFIER_12C = 0x4815;
const VERIFIER_11G = 0xb152;
const VERIFIER_11G_ON_12C = 0x1b25;
const VGEN_COUNT = 4096;   // iterations that derive the password key
const SDER_COUNT = 3;      // iterations that derive the combined session key

function aes(keyLen) { return keyLen === 32 ? 'aes-256-cbc' : 'aes-192-cbc'; }

function encryptRaw(key, data) {
  const c = crypto.createCipheriv(aes(key.length), key, Buffer.alloc(16));
  c.setAutoPadding(false);
  return Buffer.concat([c.update(data), c.final()]);
}

function decryptRaw(key, data) {
  const usable = data.subarray(0, data.length - (data.length % 16));
  const d = crypto.createDecipheriv(aes(key.length), key, Buffer.alloc(16));
  d.setAutoPadding(false);
  return Buffer.concat([d.update(usable), d.final()]);
}

// Per-user verifier material. Unknown users get stable but unusable material
// so that phase one looks the same whether the user exists or not.
class Verifier {
  constructor(kind, password, seed) {
    this.kind = kind;
    const rnd = seed ? (n, tag) => crypto.createHash('sha512').update(seed + tag).digest().subarray(0, n)
      : (n) => crypto.randomBytes(n);
    this.known = password !== null;
    const pw = Buffer.from(password === null ? crypto.randomBytes(16).toString('hex') : password, 'utf8');
    if (kind === '11g' || kind === '11g-on-12c') {
      this.salt = rnd(10, 'salt');
      const h = crypto.createHash('sha1').update(pw).update(this.salt).digest();
      this.key = Buffer.concat([h, Buffer.alloc(4)]);
    } else {
      this.salt = rnd(16, 'salt');
      const passwordKey = crypto.pbkdf2Sync(pw, Buffer.concat([this.salt, Buffer.from('AUTH_PBKDF2_SPEEDY_KEY')]),
        VGEN_COUNT, 64, 'sha512');
      this.key = crypto.createHash('sha512').update(passwordKey).update(this.salt).digest().subarray(0, 32);
    }
    this.password = pw;
  }
}

// One handshake in progress on a connection.
class Handshake {
  constructor(verifier) {
    this.v = verifier;
    if (verifier.kind === '11g') {
      // 40 random bytes padded with eight 0x08 bytes, as the 11g server half looks
      this.serverHalf = Buffer.concat([crypto.randomBytes(40), Buffer.alloc(8, 8)]);
    } else {
      this.serverHalf = crypto.randomBytes(32);
    }
    this.cskSalt = crypto.randomBytes(16);
  }

  // Key/value pairs answering phase one.
  phaseOneParams() {
    const enc = encryptRaw(this.v.key, this.serverHalf);
    const type = { '11g': VERIFIER_11G, '11g-on-12c': VERIFIER_11G_ON_12C }[this.v.kind] || VERIFIER_12C;
    const out = [
      ['AUTH_SESSKEY', enc.toString('hex').toUpperCase(), 0],
      ['AUTH_VFR_DATA', this.v.salt.toString('hex').toUpperCase(), type],
    ];
    if (this.v.kind !== '11g') {
      out.push(['AUTH_PBKDF2_CSK_SALT', this.cskSalt.toString('hex').toUpperCase(), 0]);
      out.push(['AUTH_PBKDF2_VGEN_COUNT', String(VGEN_COUNT), 0]);
      out.push(['AUTH_PBKDF2_SDER_COUNT', String(SDER_COUNT), 0]);
    }
    return out;
  }

  // Checks the client's phase-two answer. Returns true when the password matches.
  verify(clientSessKeyHex, encPasswordHex) {
    if (!clientSessKeyHex || !encPasswordHex) return false;
    const clientEnc = Buffer.from(clientSessKeyHex, 'hex');
    const clientHalf = decryptRaw(this.v.key, clientEnc);
    if (this.v.kind === '11g') {
      if (clientHalf.length < 40) return false;
      const x = Buffer.alloc(24);
      for (let i = 0; i < 24; i++) x[i] = this.serverHalf[16 + i] ^ clientHalf[16 + i];
      const p1 = crypto.createHash('md5').update(x.subarray(0, 16)).digest();
      const p2 = crypto.createHash('md5').update(x.subarray(16)).digest();
      this.combo = Buffer.concat([p1, p2]).subarray(0, 24);
    } else {
      if (clientHalf.length < 32) return false;
      // as long as the verifier key: 24 bytes from each half for an 11g verifier
      const n = this.v.key.length;
      const mix = Buffer.from(Buffer.concat([clientHalf.subarray(0, n), this.serverHalf.subarray(0, n)])
        .toString('hex').toUpperCase(), 'utf8');
      this.combo = crypto.pbkdf2Sync(mix, this.cskSalt, SDER_COUNT, n, 'sha512');
    }
    const enc = Buffer.from(encPasswordHex, 'hex');
    if (enc.length < 32 || enc.length % 16) return false;
    const plain = decryptRaw(this.combo, enc);
    const pad = plain[plain.length - 1];
    if (pad < 1 || pad > 16) return false;
    const pw = plain.subarray(16, plain.length - pad);
    return this.v.known && pw.length === this.v.password.length && crypto.timingSafeEqual(pw, this.v.password);
  }

  // Proof of the server's knowledge of the password, checked by the client.
  serverResponse() {
    const data = Buffer.concat([crypto.randomBytes(16), Buffer.from('SERVER_TO_CLIENT'), Buffer.alloc(16, 16)]);
    return encryptRaw(this.combo, data).toString('hex').toUpperCase();
  }
}

module.exports = { Verifier, Handshake, encryptRaw, decryptRaw, VERIFIER_12C, VERIFIER_11G, VERIFIER_11G_ON_12C };
