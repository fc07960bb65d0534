#!/usr/bin/env bash
# Installs the Debian packages that building and testing txtmerge need,
# only those that are missing. Safe to run again and again.
#   scripts/setup.sh          what building and running the program needs
#   scripts/setup.sh --test   also what the tests, sanitizers and fuzzers need
#   scripts/setup.sh --bench  also what bench/run needs (locale sources for
#                             GNU sort's collation, iconv, GNU time)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
  libicu-dev fonts-noto-cjk xvfb xauth ccache
)
if [[ "${1:-}" == "--test" ]]; then
  packages+=(googletest libgtest-dev clang libclang-rt-14-dev)
fi
if [[ "${1:-}" == "--bench" ]]; then
  packages+=(locales libc-bin coreutils time)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  if command -v sudo >/dev/null; then
    sudo_cmd=(sudo)
  else
    echo "setup: need root (or sudo) to install: ${missing[*]}" >&2
    exit 1
  fi
fi
echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq >/dev/null
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
