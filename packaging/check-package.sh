#!/usr/bin/env bash
# The Debian package as an administrator meets it: its files and dependencies, then installed: the
# desktop entry and AppStream data valid, karv-admin making a demo database and listing the reports,
# karv keeping its settings per user; removed again at the end, also when a step fails. Needs root.
# Usage: packaging/check-package.sh build/karv_VERSION_ARCH.deb
set -euo pipefail
deb=$(realpath "$1")
id=org.karv.karv
fail() {
  echo "check-package: $*" >&2
  exit 1
}

# The files: the programs, the manual, the menu entry with its icons, the manual page, and nothing
# outside /usr (no fonts of its own: they are dependencies).
files=$(dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|')
expected=(/usr/bin/karv /usr/bin/karv-admin /usr/share/karv/docs/index.html /usr/share/karv/docs/style.css
  /usr/share/applications/$id.desktop /usr/share/metainfo/$id.metainfo.xml
  /usr/share/icons/hicolor/scalable/apps/$id.svg /usr/share/man/man1/karv-admin.1.gz)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for f in "${expected[@]}"; do
  grep -qxF "$f" <<<"$files" || fail "the package lacks $f"
done
! grep -v '^/usr/' <<<"$files" | grep -qv '^/$' || fail "files outside /usr: $(grep -v '^/usr/' <<<"$files" | grep -v '^/$')"
! grep -Eq '^/usr/local/|\.(ttf|ttc|otf)$|\.md$' <<<"$files" || fail "files that do not belong in the package"
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6sql6-sqlite libqt6sql6-psql qt6-translations-l10n fonts-noto-cjk fonts-wqy-microhei \
  fonts-dejavu-core xdg-utils libqt6widgets6; do
  grep -qE "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done

dpkg-query -W -f='${Status}' karv 2>/dev/null | grep -q "install ok installed" &&
  fail "karv is installed already; remove it first"
tmp=$(mktemp -d)
cleanup() {
  if dpkg-query -W -f='${Status}' karv 2>/dev/null | grep -q "install ok installed"; then
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq karv >/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
[ -x /usr/bin/karv ] && [ -x /usr/bin/karv-admin ] || fail "the programs are not in /usr/bin"

desktop-file-validate /usr/share/applications/$id.desktop
grep -q '^Name\[zh_CN\]=' /usr/share/applications/$id.desktop || fail "no Chinese name in the desktop entry"
appstreamcli validate --no-net /usr/share/metainfo/$id.metainfo.xml >/dev/null
# The manual finds its pictures.
for img in $(grep -ho 'src="[^":]*"' /usr/share/karv/docs/*.html | sed 's/^src="//; s/"$//' | sort -u); do
  [ -f "/usr/share/karv/docs/$img" ] || fail "the manual shows $img, which is not installed"
done
# The manual page knows every command of the installed karv-admin.
man=$(zcat /usr/share/man/man1/karv-admin.1.gz)
for c in $(/usr/bin/karv-admin --help | sed -n 's/^  karv-admin \([a-z-]*\).*/\1/p' | sort -u); do
  grep -q "^\.B karv-admin $c" <<<"$man" || fail "the manual page lacks the command $c"
done

# The installed tools, as a user whose settings live in a folder of their own.
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME/karv"
mkdir -m 700 "$XDG_RUNTIME_DIR"
db=$XDG_CONFIG_HOME/karv/karv.db
printf 'install-check\n' >"$tmp/admin-password"
/usr/bin/karv-admin create-db --demo --admin-password-file "$tmp/admin-password" "$db" >/dev/null
list=$(/usr/bin/karv-admin report --list "$db")
[ "$(grep -c $'\tpdf\tyes\t' <<<"$list")" -gt 0 ] || fail "report --list names no report: $list"
# A printed report in Chinese: the fonts the package depends on are found and embedded.
/usr/bin/karv-admin report 1 "$db" --lang cn --out "$tmp/assets.pdf"
fonts=$(pdffonts "$tmp/assets.pdf")
grep -q DejaVuSans <<<"$fonts" && grep -q WenQuanYiMicroHei <<<"$fonts" || fail "report fonts missing: $fonts"

# The program itself, started by root (who may write /usr/bin): it finds the database through the
# user's settings and waits at the login dialog until stopped; nothing is written beside it.
status=0
QT_QPA_PLATFORM=offscreen timeout 10 /usr/bin/karv >/dev/null 2>&1 || status=$?
[ "$status" -eq 124 ] || fail "karv did not reach the login dialog (exit status $status)"
grep -qF "path=$db" "$XDG_CONFIG_HOME/karv/connection.ini" || fail "karv did not use $XDG_CONFIG_HOME/karv"
for f in connection.ini show.ini Custom.ini karv.db; do
  [ ! -e "/usr/bin/$f" ] || fail "karv wrote /usr/bin/$f"
done

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq karv >/dev/null
[ ! -e /usr/bin/karv ] || fail "karv is still in /usr/bin after removal"
echo "check-package: $(basename "$deb") installs, runs and removes cleanly."
