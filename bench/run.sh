#!/usr/bin/env bash
# make bench: a large generated plant (made on first use and kept in the build folder), then the
# benchmark table. See docs/performance.md.
#
#   KARV_BENCH_SCALE  size of the plant as a fraction of the default one (default 1: 100,000 assets,
#                     1,000,000 work orders, 2,000,000 stock movements)
#   KARV_BENCH_RUNS   timed runs per operation (default 5)
#   KARV_BENCH_ONLY   only the operations whose name contains this text
#   KARV_BENCH_PG     "host=… port=… dbname=… user=… password=…": also measure on PostgreSQL, with the
#                     plant in the schema karv_bench of that database
set -euo pipefail
BUILD=${1:-build}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
ADMIN="$BUILD/tools/karv-admin/karv-admin"
BENCH="$BUILD/bench/karv-bench"
DATA="$BUILD/bench-plant"
SCALE=${KARV_BENCH_SCALE:-1}
TAG=${SCALE//./_}
DB="$DATA/plant-$TAG.db"
PWFILE="$DATA/admin-password"

mkdir -p "$DATA"
if [ ! -s "$PWFILE" ]; then
  ( umask 077; head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 16 > "$PWFILE"; echo >> "$PWFILE" )
fi

ARGS=(--runs "${KARV_BENCH_RUNS:-5}")
if [ -n "${KARV_BENCH_ONLY:-}" ]; then
  ARGS+=(--only "$KARV_BENCH_ONLY")
fi
export QT_QPA_PLATFORM=offscreen

if [ ! -f "$DB" ]; then
  echo "Generating the benchmark plant (scale $SCALE); this takes a few minutes and is done once."
  "$ADMIN" generate-plant --scale "$SCALE" --admin-password-file "$PWFILE" "$DB"
fi
"$BENCH" "${ARGS[@]}" "$DB" | tee "$DATA/last-sqlite.md"

if [ -n "${KARV_BENCH_PG:-}" ]; then
  # The parts of the connection string, for karv-admin (the password travels in PGPASSWORD).
  declare -A PG=()
  for part in $KARV_BENCH_PG; do
    PG[${part%%=*}]=${part#*=}
  done
  SCHEMA="karv_bench_$TAG"
  export PGPASSWORD="${PG[password]:-}"
  PSQL=(psql -X -q -v ON_ERROR_STOP=1 -h "${PG[host]:-localhost}" -p "${PG[port]:-5432}" -U "${PG[user]:-$USER}"
        -d "${PG[dbname]}")
  filled=$("${PSQL[@]}" -tAc "SELECT to_regclass('$SCHEMA.base_workorders') IS NOT NULL
                                     AND EXISTS (SELECT 1 FROM pg_class WHERE relname = 'base_workorders'
                                                 AND relnamespace = '$SCHEMA'::regnamespace AND reltuples > 0)" \
           2>/dev/null || echo f)
  if [ "$filled" != "t" ]; then
    echo "Generating the benchmark plant in the schema $SCHEMA of ${PG[dbname]}."
    "${PSQL[@]}" -c "SET client_min_messages TO warning" -c "DROP SCHEMA IF EXISTS $SCHEMA CASCADE" \
      -c "CREATE SCHEMA $SCHEMA"
    PGOPTIONS="-c search_path=$SCHEMA,public" "$ADMIN" generate-plant --scale "$SCALE" \
      --admin-password-file "$PWFILE" --postgres --host "${PG[host]:-localhost}" --port "${PG[port]:-5432}" \
      --database "${PG[dbname]}" --user "${PG[user]:-$USER}"
  fi
  PGOPTIONS="-c search_path=$SCHEMA,public" "$BENCH" "${ARGS[@]}" --postgres | tee "$DATA/last-postgres.md"
fi
