# Sourced by the bench/*/run scripts. Beside its human line, each figure is printed once as
#   FIGURE|name|value|floor or peer|ratio|goal
# for the table of scripts/bench. The ratio is value ÷ floor (or peer); a goal ending in "x"
# applies to the ratio, any other goal ("< 60 MB", "= 2000 records") to the value.
figure() {
  printf 'FIGURE|%s|%s|%s|%s|%s\n' "$1" "$2" "${3:-}" "${4:-}" "${5:-}"
}

# ratio <a> <b>: a ÷ b with two decimals, empty if b is 0 or missing.
ratio() {
  awk -v a="$1" -v b="${2:-0}" 'BEGIN { if (b + 0 != 0) printf "%.2f", a / b }'
}
