#!/usr/bin/env bash
# make run: a demo database in data/ on first use, then the program.
set -euo pipefail
BUILD=${1:-build}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
export KARV_HOME="$ROOT/data"
mkdir -p "$KARV_HOME"
DB="$KARV_HOME/karv.db"
PWFILE="$KARV_HOME/admin-password.txt"
if [ ! -f "$DB" ]; then
  if [ -n "${DEMO_PASSWORD:-}" ]; then
    PASSWORD="$DEMO_PASSWORD"
  else
    PASSWORD=$(head -c 12 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 12)
  fi
  ( umask 077; printf '%s\n' "$PASSWORD" > "$PWFILE" )
  "$ROOT/$BUILD/tools/karv-admin/karv-admin" create-db --demo --admin-password-file "$PWFILE" "$DB"
  echo "Created the demo database $DB"
fi
echo "Log in as 'admin' with the password kept in $PWFILE"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting karv under a virtual display (xvfb-run)."
  exec xvfb-run -a "$ROOT/$BUILD/src/app/karv"
fi
exec "$ROOT/$BUILD/src/app/karv"
