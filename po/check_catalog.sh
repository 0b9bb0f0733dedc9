#!/usr/bin/env bash
# Every message the console tools can say has its Chinese translation: the
# messages marked with Tr in the sources, as xgettext finds them, are all in
# zh_CN.po, translated.
#   check_catalog.sh SOURCE_FOLDER
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
xgettext --from-code=UTF-8 --language=C++ --keyword=Tr --no-location -o "$work/messages.pot" "$root"/console/*.cpp
msgcmp "$root/po/zh_CN.po" "$work/messages.pot"
msgfmt --check --statistics -o /dev/null "$root/po/zh_CN.po"
