#!/usr/bin/env bash
# Builds txtmerge and txtmerge-cli (Release, in build/release) and starts the
# window. Looks for a display first, so that a machine without one is told
# so at once and not after a minute of installing and building.
set -euo pipefail
cd "$(dirname "$0")/.."

no_display() {
  echo "txtmerge: $1; to run it without a display: xvfb-run -a bash scripts/run.sh" >&2
  exit 1
}

# Whether an X server answers at $DISPLAY, asked without starting Qt (which
# would abort with advice to reinstall).
x_server_answers() {
  if command -v xdpyinfo >/dev/null; then
    timeout 5 xdpyinfo >/dev/null 2>&1
    return
  fi
  local host=${DISPLAY%%:*} number=${DISPLAY#*:}
  number=${number%%.*}
  [[ $number =~ ^[0-9]+$ ]] || return 1
  if [[ -z $host || $host == unix ]]; then
    [[ -S /tmp/.X11-unix/X$number ]]
  else
    timeout 5 bash -c "exec 3<>/dev/tcp/$host/$((6000 + number))" 2>/dev/null
  fi
}

if [[ -n ${QT_QPA_PLATFORM:-} ]]; then
  : # the user chose a platform, offscreen or vnc perhaps: trust it
elif [[ -n ${WAYLAND_DISPLAY:-} ]]; then
  socket=$WAYLAND_DISPLAY
  [[ $socket == /* ]] || socket=${XDG_RUNTIME_DIR:-/nonexistent}/$socket
  [[ -S $socket ]] || no_display "no Wayland compositor at WAYLAND_DISPLAY=$WAYLAND_DISPLAY"
elif [[ -n ${DISPLAY:-} ]]; then
  x_server_answers || no_display "no X server answers at DISPLAY=$DISPLAY"
else
  no_display "no display found"
fi

bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTXTMERGE_BUILD_TESTS=OFF >/dev/null
cmake --build build/release
echo "txtmerge: built build/release/app/txtmerge and build/release/cli/txtmerge-cli" >&2
exec build/release/app/txtmerge "$@"
