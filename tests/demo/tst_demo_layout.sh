#!/usr/bin/env bash
# Starts the launcher the way scripts/demo does, in an empty directory, until its window shows;
# then only the plant directory may exist there, holding the common files of the programs.
set -euo pipefail
top=${1:?source directory}
bin=${2:?program directory}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/.runtime"
export XDG_RUNTIME_DIR="$work/.runtime" QT_QPA_PLATFORM=offscreen KELM_EXIT_WHEN_SHOWN=1 \
  KELM_NOTIFY_STDERR=1 KELM_DEMO_SIM=0

fail() { echo "FAIL: $*"; exit 1; }
out=$(timeout 240 "$top/scripts/start-plant" "$work/plant" "$bin" 2>&1) || fail "start: $out"
grep -q '^shown' <<<"$out" || fail "launcher window not shown: $out"

beside=$(cd "$work" && ls -A | grep -v -x -e plant -e .runtime || true)
[[ -z "$beside" ]] || fail "written beside the plant directory: $beside"
[[ -f "$work/plant/KELM412/Config/TESMARIN.INI" ]] || fail "no configuration in the plant"
[[ -d "$work/plant/Gemeinsame Dateien/KELMMANAGER" ]] || fail "no common files in the plant"
echo "PASS"
