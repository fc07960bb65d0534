#!/usr/bin/env bash
# Builds the Debian package of txtmerge (Release, installed under /usr) and
# prints the path of the .deb.
set -euo pipefail
cd "$(dirname "$0")/.."
# The package's folders take their modes from the umask, as dpkg-buildpackage
# knows too: a private umask would make them 0700.
umask 022
bash scripts/setup.sh --package
# Debian's hardening flags (stack protector, fortified functions, full RELRO);
# CMake takes them from the environment when build/package is first configured.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CXXFLAGS LDFLAGS
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DTXTMERGE_BUILD_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build build/package
(cd build/package && cpack -G DEB) | sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p'
