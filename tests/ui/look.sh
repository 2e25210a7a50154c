#!/usr/bin/env bash
# Screenshots of each window of the widget library under Xvfb: look.sh <bin dir> <out dir>
set -euo pipefail
bin=${1:?bin dir}
out=${2:?out dir}
mkdir -p "$out"
for mode in error notice system question notice-dialog question-error wide; do
  xvfb-run -a -s "-screen 0 1600x1000x24" bash -c \
    "'$bin/kelmui_look' $mode & p=\$!; sleep 2; import -window root '$out/$mode.png'; kill \$p"
  echo "$out/$mode.png"
done
