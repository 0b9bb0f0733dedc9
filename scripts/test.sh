#!/usr/bin/env bash
# Builds everything and runs every test: the release build, the same suite
# under AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of
# each fuzz target on its seeds.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
for preset in release sanitize fuzz; do
  echo "== $preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
