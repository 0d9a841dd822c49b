#!/usr/bin/env node
// A small HTTP (or, with --tls-cert and --tls-key, HTTPS) server on 127.0.0.1
// for the HTTP client's tests. It prints "LISTENING 127.0.0.1:<port>" once it
// accepts connections and serves until it is stopped.
//
//   /echo            the request back (application/octet-stream): its method and
//                    address, Content-Type and User-Agent on one line each,
//                    an empty line, then its body byte for byte
//   /last            the same for the last request to any other address
//   /status/<n>      status n with a short text body
//   /text/<text>     <text> (URL-decoded) as text/plain; /html/<text> as text/html
//   /big/<n>         n bytes of text
//   /slow            never answers
//   /redirect?to=<u> a 302 to <u>
// A request whose target is an absolute "http://" address is answered as a
// proxy would: "proxied <address>".
'use strict';

const fs = require('fs');
const http = require('http');
const https = require('https');

function option(name) {
  const i = process.argv.indexOf(name);
  return i >= 0 ? process.argv[i + 1] : undefined;
}

const port = Number(option('--port') || 0);
const cert = option('--tls-cert');
const key = option('--tls-key');
let last = null;

function echo(res, r) {
  const head = `${r.method} ${r.url}\n${r.contentType || ''}\n${r.userAgent || ''}\n\n`;
  res.writeHead(200, { 'Content-Type': 'application/octet-stream' });
  res.end(Buffer.concat([Buffer.from(head), r.body]));
}

function handle(req, res, body) {
  const r = {
    method: req.method,
    url: req.url,
    contentType: req.headers['content-type'],
    userAgent: req.headers['user-agent'],
    body,
  };
  const url = req.url;
  if (url.startsWith('http://')) {
    res.writeHead(200, { 'Content-Type': 'text/plain' });
    res.end('proxied ' + url);
    return;
  }
  const path = url.split('?')[0];
  if (path !== '/last') last = r;
  let m;
  if (path === '/echo') return echo(res, r);
  if (path === '/last') return last ? echo(res, last) : (res.writeHead(404), res.end());
  if ((m = path.match(/^\/status\/(\d+)$/))) {
    res.writeHead(Number(m[1]), { 'Content-Type': 'text/plain' });
    res.end('status ' + m[1]);
    return;
  }
  if ((m = path.match(/^\/(text|html)\/(.*)$/))) {
    res.writeHead(200, { 'Content-Type': m[1] === 'html' ? 'text/html; charset=utf-8' : 'text/plain' });
    res.end(decodeURIComponent(m[2]));
    return;
  }
  if ((m = path.match(/^\/big\/(\d+)$/))) {
    res.writeHead(200, { 'Content-Type': 'text/plain' });
    res.end(Buffer.alloc(Number(m[1]), 'x'));
    return;
  }
  if (path === '/slow') return; // the client's time limit ends it
  if (path === '/redirect') {
    const to = new URL(url, 'http://127.0.0.1').searchParams.get('to');
    res.writeHead(302, { Location: to });
    res.end();
    return;
  }
  res.writeHead(404, { 'Content-Type': 'text/plain' });
  res.end('not found');
}

function onRequest(req, res) {
  const chunks = [];
  req.on('data', (c) => chunks.push(c));
  req.on('end', () => handle(req, res, Buffer.concat(chunks)));
}

const server = cert
  ? https.createServer({ cert: fs.readFileSync(cert), key: fs.readFileSync(key) }, onRequest)
  : http.createServer(onRequest);
server.on('tlsClientError', () => {});
server.listen(port, '127.0.0.1', () => {
  process.stdout.write('LISTENING 127.0.0.1:' + server.address().port + '\n');
});
process.on('SIGTERM', () => process.exit(0));
