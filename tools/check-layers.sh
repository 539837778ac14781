#!/usr/bin/env bash
# The layers hold: every #include of a project header goes down (or sideways within a folder), as
# src/CMakeLists.txt declares the libraries. The compiler already refuses a widget in data and rules
# (they are built without Qt Widgets); this check also refuses a project header of a higher layer,
# which could compile and only fail to link somewhere else.
set -euo pipefail
cd "$(dirname "$0")/../src"

# The folder ("layer") a path belongs to: data, data/schema, demo, report, reports, framework,
# widgets, app, or <area>/rules and <area>/forms.
# Sets $layer (no subshell: the check reads every include of the tree).
layer_of() {
  local p=$1 rest
  case "$p" in
    data/schema/*) layer=data/schema ;;
    */rules/* | */forms/*)
      rest=${p#*/}
      layer="${p%%/*}/${rest%%/*}"
      ;;
    *) layer=${p%%/*} ;;
  esac
}

# What a layer may include besides itself.
allowed() {
  case "$1" in
    data) echo "" ;;
    data/schema) echo "data" ;;
    report) echo "data data/schema" ;;
    demo) echo "data data/schema purchasing/rules" ;;
    assets/rules | people/rules) echo "data" ;;
    purchasing/rules) echo "data assets/rules inventory/rules work/rules" ;;
    inventory/rules) echo "data assets/rules" ;;
    work/rules) echo "data assets/rules inventory/rules" ;;
    pm/rules) echo "data assets/rules inventory/rules work/rules" ;;
    import) echo "data data/schema assets/rules inventory/rules work/rules people/rules pm/rules purchasing/rules" ;;
    reports) echo "data report assets/rules inventory/rules work/rules pm/rules people/rules purchasing/rules" ;;
    framework) echo "data data/schema report" ;;
    widgets) echo "data report framework import" ;;
    */forms) echo "data data/schema demo report reports import framework widgets assets/rules inventory/rules work/rules pm/rules people/rules purchasing/rules" ;;
    app) echo "*" ;;
    *) echo "?" ;;
  esac
}

bad=0
declare -A seen_unknown=() allowed_of=()
# One pass over every include of the tree: "file:#include "path"".
while IFS= read -r line; do
  file=${line%%:*}
  file=${file#./}
  inc=${line#*#include \"}
  inc=${inc%\"}
  layer_of "$file"
  from=$layer
  if [ -z "${allowed_of[$from]:-}" ]; then
    allowed_of[$from]="$(allowed "$from") "
  fi
  ok=${allowed_of[$from]% }
  [ "$ok" = "*" ] && continue
  if [ "$ok" = "?" ]; then
    if [ -z "${seen_unknown[$from]:-}" ]; then
      echo "$file: a folder no layer names (add it to src/CMakeLists.txt and to this check)"
      seen_unknown[$from]=1
    fi
    bad=1
    continue
  fi
  case "$inc" in ui_* | */ui_*) continue ;; esac
  [[ "$inc" == */* ]] || continue
  layer_of "$inc"
  to=$layer
  [ "$to" = "$from" ] && continue
  if [[ " $ok " != *" $to "* ]]; then
    echo "$file includes $inc: $from may not use $to"
    bad=1
  fi
done < <(grep -r -o '^#include "[^"]*"' --include='*.cpp' --include='*.h' . | sort)

if [ $bad -ne 0 ]; then
  echo "Each layer may use only the layers below it (docs/architecture.md)."
  exit 1
fi
echo "Every include goes down the layers."
