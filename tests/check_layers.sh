#!/usr/bin/env bash
# The library's layers, from the bottom: host, numeric, frame, classify,
# correlations (which holds the exports of the property families). A source in
# one layer may include headers of its own layer and of the layers below it,
# never of a layer above. Fails, naming file, line and include, on each
# include that points up.
#
# Usage: tests/check_layers.sh [SOURCE_DIR]
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"

layers=(host numeric frame classify correlations)

# Back-edges that are known and allowed, as "file:included-header", each with
# the reason it stays. Empty: every include points down.
allowed=()

rank_of() {
  local i
  for i in "${!layers[@]}"; do
    if [ "${layers[$i]}" = "$1" ]; then echo "$i"; return; fi
  done
  echo -1
}

failures=0
for layer in "${layers[@]}"; do
  own=$(rank_of "$layer")
  [ -d "$layer" ] || continue
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    header=$(sed -E 's/.*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"${rest#*:}")
    target=${header%%/*}
    [ "$target" = "$header" ] && continue  # no folder: a header beside it or on the include path
    rank=$(rank_of "$target")
    [ "$rank" -gt "$own" ] || continue
    entry="$file:$header"
    skip=0
    for a in "${allowed[@]}"; do [ "$a" = "$entry" ] && skip=1; done
    [ "$skip" = 1 ] && continue
    echo "$file:$line: $layer includes $header, a layer above it ($target)"
    failures=$((failures + 1))
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$layer"/*.h "$layer"/*.cpp 2>/dev/null || true)
done

if [ "$failures" -gt 0 ]; then
  echo "$failures include(s) against the layering (${layers[*]})"
  exit 1
fi
echo "every include points down (${layers[*]})"
