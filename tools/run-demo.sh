#!/usr/bin/env bash
# make run: a demo database in data/ (or the folder KARV_HOME names) on first use, then the program.
set -euo pipefail
BUILD=${1:-build}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
export KARV_HOME="${KARV_HOME:-$ROOT/data}"
mkdir -p "$KARV_HOME"
DB="$KARV_HOME/karv.db"
PWFILE="$KARV_HOME/admin-password.txt"
ADMIN="$ROOT/$BUILD/tools/karv-admin/karv-admin"
KARV="$ROOT/$BUILD/src/app/karv"
if [ ! -f "$DB" ]; then
  if [ -n "${DEMO_PASSWORD:-}" ]; then
    PASSWORD="$DEMO_PASSWORD"
  else
    PASSWORD=$(head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 12)
  fi
  # A file left from an earlier demo keeps its mode when written over: make it anew, owner-only.
  rm -f "$PWFILE"
  ( umask 077; printf '%s\n' "$PASSWORD" > "$PWFILE" )
  if ! "$ADMIN" create-db --demo --admin-password-file "$PWFILE" "$DB"; then
    rm -f "$PWFILE"
    exit 1
  fi
  # An empty Custom.ini lets the login dialog remember the names that signed in.
  [ -e "$KARV_HOME/Custom.ini" ] || : > "$KARV_HOME/Custom.ini"
  echo "Created the demo database $DB"
  echo "Administrator password: $PASSWORD"
fi
# The password and the database (which holds its hash) are the user's alone, also when an older
# run left them readable by others.
chmod 600 "$DB"
[ ! -e "$PWFILE" ] || chmod 600 "$PWFILE"
echo "Log in as 'admin' with the password kept in $PWFILE"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting karv under a virtual display (xvfb-run)."
  exec xvfb-run -a "$KARV"
fi
exec "$KARV"
