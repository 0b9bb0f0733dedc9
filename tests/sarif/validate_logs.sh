#!/usr/bin/env bash
# Writes SARIF logs with both console tools, of single sources and of
# batches, and has the official SARIF validator (the SARIF multitool from the
# npm registry, which scripts/test.sh installs and names in SARIF_MULTITOOL)
# check every one: no error and no warning.
#   validate_logs.sh PASLEX_CLI CEQCHECK_CLI DATA_FOLDER
set -euo pipefail
paslex=$(realpath "$1") ceqcheck=$(realpath "$2") data=$(realpath "$3")
validator=${SARIF_MULTITOOL:-}
if [ -z "$validator" ] || [ ! -x "$validator" ]; then
  echo "no SARIF multitool (set SARIF_MULTITOOL): skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p src '中文 目录'
printf 'int f(int a, int b) {\n  if (a = b) return 1;\r\n  while (a = b) a--;\n  return 0;\n}\n' > src/main.c
printf '/* \xe6\xb3\xa8\xe9\x87\x8a */\tif (x = 1) y();\n' > '中文 目录/utf8.c'
printf 'program p;\nbegin\n  s := '"'"'open\n  x := a ? b;\n{ never closed\nend.\n' > src/errors.pas
printf 'program ok;\nbegin end.\n' > src/ok.pas

"$ceqcheck" --sarif src/main.c > single.sarif || true
"$ceqcheck" --sarif src '中文 目录' "$data/assignments.c" > batch.sarif || true
"$ceqcheck" --sarif - < src/main.c > stdin.sarif || true
"$ceqcheck" --precise --sarif src '中文 目录' > precise.sarif || true
"$paslex" --sarif src/errors.pas > pascal.sarif || true
"$paslex" --sarif src > pascal-batch.sarif || true
"$paslex" --sarif src/ok.pas > empty-results.sarif || true

status=0
for log in *.sarif; do
  output=$("$validator" validate "$log" 2>&1) || true
  if echo "$output" | grep -Eq ': (error|warning) '; then
    echo "== $log"
    echo "$output"
    status=1
  elif ! echo "$output" | grep -q 'Analysis completed successfully'; then
    echo "== $log: the validator did not finish"
    echo "$output"
    status=1
  else
    echo "valid: $log ($(wc -c < "$log") bytes)"
  fi
done
exit $status
