#!/usr/bin/env bash
# Makes a throwaway certificate authority, server and client certificates and
# PEM wallets for the TLS tests, in OUTDIR (created when missing):
#   ca.crt                 the CA the wallets trust
#   server.crt/.key        for localhost and 127.0.0.1
#   wrong-host.crt/.key    for db.example.test only
#   expired.crt/.key       for localhost, expired yesterday
#   untrusted.crt/.key     for localhost, issued by another CA
#   client.crt/.key        a client certificate from the CA
#   other-client.crt/.key  a client certificate from the other CA
#   wallet/ewallet.pem             the CA only (server checks)
#   mtls-wallet/ewallet.pem        the client key and certificate and the CA
#   encrypted-wallet/ewallet.pem   the same with the key encrypted by "walletpw1"
#   sso-wallet/cwallet.sso         a wallet in the other format only
# Every key is a P-256 key; the certificates are valid for two days.
#   usage: make-test-certs.sh OUTDIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: make-test-certs.sh OUTDIR" >&2; exit 2; }
out=$1
mkdir -p "$out"
cd "$out"
umask 077

key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null; }

ca() {  # name subject
  key "$1.key"
  openssl req -x509 -new -key "$1.key" -out "$1.crt" -subj "$2" -days 2 \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
}

leaf() {  # name ca subject days [subjectAltName]
  key "$1.key"
  openssl req -new -key "$1.key" -out "$1.csr" -subj "$3" 2>/dev/null
  local ext
  ext=$(mktemp)
  echo "basicConstraints=CA:FALSE" >"$ext"
  [ -n "${5:-}" ] && echo "subjectAltName=$5" >>"$ext"
  openssl x509 -req -in "$1.csr" -CA "$2.crt" -CAkey "$2.key" -CAcreateserial -days "$4" -extfile "$ext" \
    -out "$1.crt" 2>/dev/null
  rm -f "$ext" "$1.csr"
}

ca ca "/O=Corvane Test/CN=Corvane Test CA"
ca other-ca "/O=Somebody Else/CN=Other CA"
leaf server ca "/C=US/O=Corvane Test/CN=localhost" 2 "DNS:localhost,IP:127.0.0.1"
leaf wrong-host ca "/C=US/O=Corvane Test/CN=db.example.test" 2 "DNS:db.example.test"
leaf expired ca "/C=US/O=Corvane Test/CN=localhost" -1 "DNS:localhost,IP:127.0.0.1"
leaf untrusted other-ca "/C=US/O=Corvane Test/CN=localhost" 2 "DNS:localhost,IP:127.0.0.1"
leaf client ca "/O=Corvane Test/CN=scott" 2
leaf other-client other-ca "/O=Somebody Else/CN=scott" 2

mkdir -p wallet mtls-wallet encrypted-wallet other-client-wallet sso-wallet
cp ca.crt wallet/ewallet.pem
cat client.key client.crt ca.crt >mtls-wallet/ewallet.pem
openssl pkcs8 -topk8 -in client.key -v2 aes-256-cbc -passout pass:walletpw1 -out encrypted-wallet/client.key.enc
cat encrypted-wallet/client.key.enc client.crt ca.crt >encrypted-wallet/ewallet.pem
rm encrypted-wallet/client.key.enc
cat other-client.key other-client.crt ca.crt >other-client-wallet/ewallet.pem
printf 'not a PEM wallet' >sso-wallet/cwallet.sso
