#!/usr/bin/env bash
# Builds the programs and starts one: paslex (the default) or ceqcheck.
#   bash scripts/run.sh            starts paslex
#   bash scripts/run.sh ceqcheck   starts ceqcheck
set -euo pipefail
cd "$(dirname "$0")/.."

program=${1:-paslex}
case "$program" in
  paslex|ceqcheck) ;;
  *) echo "usage: $0 [paslex|ceqcheck]" >&2; exit 2 ;;
esac

bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release --target "$program"
exec "build/release/apps/$program"
