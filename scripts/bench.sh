#!/usr/bin/env bash
# Builds the release and runs the benchmarks on real sources: the Free Pascal
# sources (Debian's fpc-source) and the GNU C library's (glibc-source, unpacked
# once into build/bench-sources). The tests need glibc-source too, for the
# precise check's test on real code (scripts/install-deps.sh installs it), but
# never fpc-source.
#   bash scripts/bench.sh                  every benchmark
#   bash scripts/bench.sh cli_bench ...    only those named
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh fpc-source glibc-source xz-utils

sources=build/bench-sources
if [ ! -d "$sources/glibc" ]; then
  tarball=$(ls /usr/src/glibc/glibc-*.tar.xz | head -n 1)
  rm -rf "$sources/glibc.partial"
  mkdir -p "$sources/glibc.partial"
  tar -xJf "$tarball" -C "$sources/glibc.partial"
  mv "$sources/glibc.partial" "$sources/glibc"
fi
ANALYZERS_C_SOURCES=$(cd "$sources/glibc" && pwd)
export ANALYZERS_C_SOURCES

cmake --preset release
cmake --build --preset release -j "$(nproc)"

benchmarks=("$@")
[ ${#benchmarks[@]} -gt 0 ] || benchmarks=(scan_bench text_bench cli_bench window_bench adversarial_bench)
for benchmark in "${benchmarks[@]}"; do
  echo "== $benchmark"
  if [ "$benchmark" = window_bench ]; then
    QT_QPA_PLATFORM=offscreen "build/release/bench/$benchmark"
  else
    "build/release/bench/$benchmark"
  fi
done
