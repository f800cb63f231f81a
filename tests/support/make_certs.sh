#!/usr/bin/env bash
# Makes the certificates of a local test server in DIR: a CA (ca.pem) and a
# server certificate for 127.0.0.1 signed by it (server.pem, server.key), and
# a second, untrusted CA with its own server certificate (stranger.pem,
# stranger.key), and a trusted certificate for another name (elsewhere.pem,
# elsewhere.key). EC keys, so it takes a blink.
set -euo pipefail
dir=$1
mkdir -p "$dir"
cd "$dir"
make_ca() {  # name
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 \
        -subj "/CN=$1 test CA" -keyout "$1-ca.key" -out "$1-ca.pem" 2>/dev/null
}
make_leaf() {  # ca out subjectAltName
    openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj "/CN=127.0.0.1" \
        -keyout "$2.key" -out "$2.csr" 2>/dev/null
    printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\n' "$3" >"$2.ext"
    openssl x509 -req -in "$2.csr" -CA "$1-ca.pem" -CAkey "$1-ca.key" -CAcreateserial -days 2 \
        -extfile "$2.ext" -out "$2.pem" 2>/dev/null
}
make_ca trusted
make_ca other
make_leaf trusted server IP:127.0.0.1
make_leaf other stranger IP:127.0.0.1
make_leaf trusted elsewhere DNS:elsewhere.test
cp trusted-ca.pem ca.pem
