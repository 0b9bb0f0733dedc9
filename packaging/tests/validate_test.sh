#!/usr/bin/env bash
# The freedesktop files pass their validators with nothing to say: not an
# error, not a warning, not even a hint.
#   validate_test.sh desktop ENTRY.desktop...     desktop-file-validate
#   validate_test.sh metainfo COMPONENT.xml...    appstreamcli validate --pedantic
set -uo pipefail
kind=${1:-}
shift || true
[ $# -gt 0 ] || { echo "usage: $0 desktop|metainfo FILE..."; exit 2; }

case "$kind" in
  desktop)
    command -v desktop-file-validate >/dev/null ||
      { echo "desktop-file-validate not found: install desktop-file-utils (scripts/install-deps.sh does)"; exit 1; }
    output=$(desktop-file-validate "$@" 2>&1)
    code=$?
    ;;
  metainfo)
    command -v appstreamcli >/dev/null ||
      { echo "appstreamcli not found: install appstream (scripts/install-deps.sh does)"; exit 1; }
    output=$(appstreamcli validate --no-net --pedantic --explain "$@" 2>&1)
    code=$?
    # Success is one line of praise; any issue, even a pedantic one, is a line
    # that begins with its severity.
    grep -Eq '^[EWIP]: ' <<<"$output" && code=1
    ;;
  *)
    echo "usage: $0 desktop|metainfo FILE..."
    exit 2
    ;;
esac
if [ $code -ne 0 ] || { [ "$kind" = desktop ] && [ -n "$output" ]; }; then
  echo "$output"
  exit 1
fi
