#!/usr/bin/env bash
# Builds txtmerge (Release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTXTMERGE_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target txtmerge
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "txtmerge: no display found; to run it without one: xvfb-run -a bash scripts/run.sh" >&2
  exit 1
fi
exec build/release/app/txtmerge "$@"
