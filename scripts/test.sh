#!/usr/bin/env bash
# Builds everything and runs every test: the release build, the same suite
# under AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of
# each fuzz target on its seeds. The release build is also packaged for
# Debian, and lintian must find nothing worse than an informational tag.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# The official SARIF validator, from the npm registry, for the tests only.
sarif_tools=build/tools/sarif
if [ ! -x "$sarif_tools/node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool" ]; then
  mkdir -p "$sarif_tools"
  npm install --prefix "$sarif_tools" --no-audit --no-fund --silent @microsoft/sarif-multitool@5.7.0
  chmod u+x "$sarif_tools/node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool"
fi
SARIF_MULTITOOL=$(cd "$sarif_tools" && pwd)/node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool
export SARIF_MULTITOOL

jobs=$(nproc)
for preset in release sanitize fuzz; do
  echo "== $preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
  if [ "$preset" = release ]; then
    echo "== Debian package"
    # umask 022: the package's folders are rwxr-xr-x whoever builds it.
    (cd build/release && rm -f ./*.deb && umask 022 && cpack -G DEB >/dev/null &&
      lintian --fail-on error,warning --display-info ./*.deb)
  fi
done
