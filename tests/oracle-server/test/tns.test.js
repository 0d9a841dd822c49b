'use strict';
// TNS framing of the test server seen from a raw socket: the packets a client
// written from the protocol description meets before TTC starts.

const test = require('node:test');
const assert = require('node:assert');
const net = require('net');
const H = require('./harness');

function connectPacket(version, connectData, { inline = true } = {}) {
  const cd = Buffer.from(connectData, 'ascii');
  const size = 74 + (inline ? cd.length : 0);
  const b = Buffer.alloc(size);
  b.writeUInt16BE(size, 0);
  b[4] = 1;
  b.writeUInt16BE(version, 8);
  b.writeUInt16BE(300, 10);
  b.writeUInt16BE(0x0001, 12);
  b.writeUInt16BE(8192, 14);
  b.writeUInt16BE(65535, 16);
  b.writeUInt16BE(1, 22);
  b.writeUInt16BE(cd.length, 24);
  b.writeUInt16BE(74, 26);
  b[32] = 0x08; b[33] = 0x08;                 // no network services
  b.writeUInt32BE(8192, 58);
  b.writeUInt32BE(65535, 62);
  if (inline) cd.copy(b, 74);
  return { packet: b, data: cd };
}

function dataPacket(payload, large) {
  const b = Buffer.alloc(10 + payload.length);
  if (large) b.writeUInt32BE(b.length, 0); else b.writeUInt16BE(b.length, 0);
  b[4] = 6;
  payload.copy(b, 10);
  return b;
}

// Sends packets and collects what comes back until `enough` says so or the peer closes.
function exchange(port, packets, enough) {
  return new Promise((resolve, reject) => {
    const sock = net.connect(port, '127.0.0.1');
    let got = Buffer.alloc(0);
    const done = () => { sock.destroy(); resolve(got); };
    sock.on('connect', () => { for (const p of packets) sock.write(p); });
    sock.on('data', (d) => { got = Buffer.concat([got, d]); if (enough(got)) done(); });
    sock.on('end', done);
    sock.on('error', reject);
  });
}

const desc = (port, cd) => `(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=127.0.0.1)(PORT=${port}))(CONNECT_DATA=${cd}))`;
const packetLength = (b) => b.readUInt16BE(0);

test('TNS framing', async (t) => {
  const srv = await H.startServer(['--user', 'scott/tiger']);
  try {
    await t.test('ACCEPT below version 315 keeps 2-byte lengths and grants the version asked for', async () => {
      const { packet } = connectPacket(314, desc(srv.port, '(SERVICE_NAME=FREEPDB1)'));
      const got = await exchange(srv.port, [packet], (b) => b.length >= 8 && b.length >= packetLength(b));
      assert.strictEqual(got[4], 2, 'ACCEPT');
      assert.strictEqual(packetLength(got), got.length);
      assert.strictEqual(got.readUInt16BE(8), 314);
      assert.strictEqual(got[23] & 0x08, 0x08, 'no network services');
    });

    await t.test('from version 315 on the ACCEPT carries 32-bit SDU/TDU and later packets 4-byte lengths', async () => {
      const { packet } = connectPacket(319, desc(srv.port, '(SERVICE_NAME=FREEPDB1)'));
      const protocolMsg = Buffer.concat([Buffer.from([1, 6, 0]), Buffer.from('raw-client\0')]);
      const got = await exchange(srv.port, [packet, dataPacket(protocolMsg, true)], (b) => {
        if (b.length < 8) return false;
        const acc = packetLength(b);
        return b.length >= acc + 8 && b.length >= acc + b.readUInt32BE(acc);
      });
      assert.strictEqual(got.readUInt16BE(8), 318, 'highest version the server speaks');
      assert.strictEqual(got.readUInt32BE(32), 8192, 'SDU');
      assert.strictEqual(got.readUInt32BE(41) & 0x02000000, 0, 'no end-of-response');
      const next = got.subarray(packetLength(got));
      assert.strictEqual(next[4], 6, 'DATA');
      assert.strictEqual(next.readUInt32BE(0), next.length, '4-byte length');
      assert.strictEqual(next[10], 1, 'protocol message answered');
    });

    await t.test('connect data too long for the CONNECT arrives in a DATA packet', async () => {
      const cd = desc(srv.port, `(SERVICE_NAME=FREEPDB1)(CID=(PROGRAM=${'p'.repeat(200)}))`);
      const { packet, data } = connectPacket(319, cd, { inline: false });
      const got = await exchange(srv.port, [packet, dataPacket(data, false)], (b) => b.length >= 8 && b.length >= packetLength(b));
      assert.strictEqual(got[4], 2, 'ACCEPT');
    });

    for (const [name, cd, code] of [
      ['unknown service', '(SERVICE_NAME=NOSUCH)', 12514],
      ['unknown SID', '(SID=NOSUCH)', 12505],
    ]) {
      await t.test(`REFUSE for an ${name} carries ERR=${code}`, async () => {
        const { packet } = connectPacket(319, desc(srv.port, cd));
        const got = await exchange(srv.port, [packet], () => false);
        assert.strictEqual(got[4], 4, 'REFUSE');
        const len = got.readUInt16BE(10);
        assert.match(got.toString('ascii', 12, 12 + len), new RegExp(`\\(ERR=${code}\\)`));
      });
    }

    await t.test('a version below 300 is refused', async () => {
      const { packet } = connectPacket(299, desc(srv.port, '(SERVICE_NAME=FREEPDB1)'));
      const got = await exchange(srv.port, [packet], () => false);
      assert.strictEqual(got[4], 4);
    });
  } finally {
    await srv.stop();
  }

  await t.test('REDIRECT names the second listener and keeps the connect data', async () => {
    const red = await H.startServer(['--user', 'scott/tiger', '--fault', 'redirect']);
    try {
      const { packet } = connectPacket(319, desc(red.port, '(SERVICE_NAME=FREEPDB1)'));
      const got = await exchange(red.port, [packet], () => false);
      assert.strictEqual(got[4], 5, 'REDIRECT');
      assert.strictEqual(got[5] & 0x02, 0x02, 'address and connect data separated');
      const len = got.readUInt16BE(8);
      const [addr, cd] = got.toString('ascii', 10, 10 + len).split('\0');
      const port = Number(/\(PORT=(\d+)\)/.exec(addr)[1]);
      assert.notStrictEqual(port, red.port);
      assert.match(cd, /\(SERVICE_NAME=FREEPDB1\)/);
      const accepted = await exchange(port, [connectPacket(319, cd).packet], (b) => b.length >= 8 && b.length >= packetLength(b));
      assert.strictEqual(accepted[4], 2, 'second listener accepts');
    } finally {
      await red.stop();
    }
  });

  await t.test('RESEND, then ACCEPT of the repeated CONNECT', async () => {
    const rs = await H.startServer(['--user', 'scott/tiger', '--fault', 'resend']);
    try {
      const { packet } = connectPacket(319, desc(rs.port, '(SERVICE_NAME=FREEPDB1)'));
      const sock = net.connect(rs.port, '127.0.0.1');
      const packets = [];
      await new Promise((resolve, reject) => {
        let buf = Buffer.alloc(0);
        sock.on('connect', () => sock.write(packet));
        sock.on('data', (d) => {
          buf = Buffer.concat([buf, d]);
          while (buf.length >= 8 && buf.length >= packetLength(buf)) {
            const p = buf.subarray(0, packetLength(buf));
            buf = buf.subarray(p.length);
            packets.push(p[4]);
            if (p[4] === 11) sock.write(packet);
            if (p[4] === 2) { sock.destroy(); resolve(); }
          }
        });
        sock.on('error', reject);
      });
      assert.deepStrictEqual(packets, [11, 2]);
    } finally {
      await rs.stop();
    }
  });
});
