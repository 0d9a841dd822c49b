#!/bin/bash
# Wall clock of a "Tables To Tables" run over many small tables against the
# same rows in one table, with the Oracle test server answering every request
# after LATENCY ms. Seeds DIR/source.db once (bench/tables/make.js seed).
#
#   bench/tables/measure.sh [--latency MS] [--corvane BIN] [--dir DIR]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
LATENCY=5 BIN=$ROOT/build/corvane DIR=$ROOT/build/bench/tables
while [ $# -gt 0 ]; do
  case $1 in
    --latency) LATENCY=$2; shift 2 ;;
    --corvane) BIN=$2; shift 2 ;;
    --dir) DIR=$2; shift 2 ;;
    *) echo "usage: $0 [--latency MS] [--corvane BIN] [--dir DIR]" >&2; exit 2 ;;
  esac
done
mkdir -p "$DIR/home"
SEED=()
if [ ! -f "$DIR/source.db" ]; then
  node "$ROOT/bench/tables/make.js" seed > "$DIR/seed.sql"
  SEED=(--seed "$DIR/seed.sql")
fi
node "$ROOT/tests/oracle-server/server.js" --port 0 --db "$DIR/source.db" "${SEED[@]}" --latency "$LATENCY" \
  > "$DIR/server.out" 2> "$DIR/server.err" &
SERVER=$!
trap 'kill $SERVER 2>/dev/null' EXIT
for _ in $(seq 1 600); do grep -q LISTENING "$DIR/server.out" && break; sleep 0.2; done
PORT=$(sed -n 's/LISTENING 127.0.0.1://p' "$DIR/server.out")
[ -n "$PORT" ] || { cat "$DIR/server.err" >&2; exit 1; }
declare -A WALL
for kind in many one; do
  rm -f "$DIR/$kind.db"
  sqlite3 "$DIR/$kind.db" "create table placeholder (x)"
  node "$ROOT/bench/tables/make.js" session --port "$PORT" --db "$DIR/$kind.db" $([ $kind = one ] && echo --one) \
    > "$DIR/$kind.ula"
  chmod 600 "$DIR/$kind.ula"
  start=$(date +%s.%N)
  HOME=$DIR/home "$BIN" "session=$DIR/$kind.ula" "logfile=$DIR/$kind.log" > /dev/null
  WALL[$kind]=$(echo "$(date +%s.%N) - $start" | bc)
  [ "$(sqlite3 "$DIR/$kind.db" "select count(*) from sqlite_master where type = 'table'")" -gt 1 ]
done
printf 'latency %s ms: 300 tables %.2f s, one table %.2f s, ratio %.1f\n' "$LATENCY" "${WALL[many]}" "${WALL[one]}" \
  "$(echo "${WALL[many]} / ${WALL[one]}" | bc -l)"
