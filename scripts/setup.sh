#!/usr/bin/env bash
# Installs the Debian packages that building and testing txtmerge need,
# only those that are missing. Safe to run again and again.
#   scripts/setup.sh            what building and running the program needs
#   scripts/setup.sh --test     also what the tests, sanitizers and fuzzers need
#   scripts/setup.sh --bench    also what bench/run needs (locale sources for
#                               GNU sort's collation, iconv, GNU time) and
#                               bench/accuracy (the detectors it is measured
#                               against, packages whose translations and
#                               fortunes are its real text, msgunfmt)
#   scripts/setup.sh --package  also what building and checking the Debian
#                               package needs
# Modes may be combined. Without root or sudo it names what is missing and
# the command an administrator can run.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
  libicu-dev libuchardet-dev libminizip-dev zlib1g-dev fonts-noto-cjk xvfb xauth
)
# Used when present, installed along with the others, never insisted on.
optional=(ccache)
for mode in "$@"; do
  case $mode in
  # man-db reads the manual pages, locales builds the zh_CN.GBK locale of the
  # messages' test.
  --test) packages+=(googletest libgtest-dev clang libclang-rt-14-dev clang-format man-db locales
    epubcheck) ;;
  --bench) packages+=(locales libc-bin coreutils time xfsprogs btrfs-progs gettext uchardet libuchardet-dev enca
    libenca-dev fortunes-zh fortunes-de manpages-zh manpages-ja manpages-fr) ;;
  --package) packages+=(dpkg-dev file lintian appstream desktop-file-utils man-db bash-completion) ;;
  *)
    echo "setup: unknown mode $mode (--test, --bench, --package)" >&2
    exit 2
    ;;
  esac
done

not_installed() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
mapfile -t missing < <(not_installed "${packages[@]}")
[[ ${#missing[@]} -eq 0 ]] && exit 0
mapfile -t missing_optional < <(not_installed "${optional[@]}")
wanted=("${missing[@]}" "${missing_optional[@]}")

cannot_install() {
  {
    echo "setup: txtmerge needs these Debian packages, which are not installed: ${missing[*]}"
    echo "setup: $1. Ask someone who may install packages to run:"
    echo "  sudo apt-get update && sudo apt-get install --no-install-recommends ${wanted[*]}"
  } >&2
  exit 1
}

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || cannot_install "installing them needs root, and sudo is not installed"
  sudo_cmd=(sudo)
fi
echo "setup: installing ${wanted[*]}" >&2
# sudo clears the environment: the front end goes on apt-get's own line.
apt=("${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
"${apt[@]}" update -qq >/dev/null ||
  cannot_install "apt-get update failed (see above: no permission, or no network)"
"${apt[@]}" install -y -qq --no-install-recommends "${wanted[@]}" >/dev/null ||
  cannot_install "apt-get install failed (see above)"
