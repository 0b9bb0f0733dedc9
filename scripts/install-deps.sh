#!/usr/bin/env bash
# Installs what building, running and testing need, from Debian 12's
# packages, and any packages named as arguments (the benchmarks' sources).
# Does nothing when all of it is already there.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build pkg-config dpkg-dev file
  # libraries: tests, benchmarks, the window
  libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev
  # Qt's own texts in Chinese, for the dialogs and message boxes
  qt6-translations-l10n
  # fuzzing: clang with its libFuzzer and sanitizer runtimes
  clang libclang-rt-14-dev
  # a font that shows Chinese
  fonts-wqy-microhei
  # the end-to-end test under a real X server
  xvfb xauth xdotool x11-utils
  # a window manager, to maximise and restore, and screenshots to compare
  openbox wmctrl python3-pil
  # packaging: the manual pages (scdoc renders them; man, groff and lexgrog
  # check them), the checks of the desktop entries and the AppStream
  # metadata, and lintian on the Debian package
  scdoc man-db groff-base desktop-file-utils appstream lintian
  # the package test: the default application for a source, as a plain
  # session finds it
  xdg-utils
  # the web page's tests: headless Chromium driven through chromedriver, and
  # two validators
  chromium chromium-driver tidy python3-html5lib
  # the console tools speak Chinese under a zh_CN locale: their catalogs, and
  # the locale to test them in
  gettext locales
  # the diagnostics' tests: Vim reads them as a quickfix list, Emacs as a
  # compilation buffer
  vim emacs-nox
  # the precise C check's test on real code: the GNU C library's sources
  glibc-source xz-utils
  # the Pascal lexical errors' test holds each to Free Pascal's own scanner
  fp-compiler
  # the benchmarks: flex makes the lexer that paslex-cli is timed against
  flex
  "$@"
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
# npm, which installs the official SARIF validator for the tests: Debian's,
# unless the machine has one already.
command -v npm >/dev/null || missing+=(npm)
# The Chinese locale the console tools' messages are tested in.
locale -a 2>/dev/null | grep -qx 'zh_CN.utf8' || need_locale=1
[ ${#missing[@]} -eq 0 ] && [ -z "${need_locale:-}" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Installing ${missing[*]} ${need_locale:+and the zh_CN.UTF-8 locale }needs root: run this as root, or with sudo." >&2
  exit 1
fi
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ -n "${need_locale:-}" ]; then
  localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi
