#!/usr/bin/env bash
# Checks a built txtmerge .deb without installing it: what it holds, lintian
# (no error and no warning), its desktop entry, metainfo and manual pages,
# and its bash completion. Needs lintian, appstream, desktop-file-utils,
# man-db and bash-completion.
#   tests/packaging/check_package.sh [build/package/txtmerge_<version>_amd64.deb]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../.." && pwd)
deb=${1:-$(ls "$source_root"/build/package/txtmerge_*_amd64.deb 2>/dev/null | tail -n 1)}
if [[ ! -f $deb ]]; then
  echo "check_package: no package found; build it with scripts/package.sh" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

dpkg-deb -x "$deb" "$work/root" || exit 1
for path in usr/bin/txtmerge usr/bin/txtmerge-cli \
  usr/share/applications/txtmerge.desktop \
  usr/share/metainfo/com.example.txtmerge.metainfo.xml \
  usr/share/man/man1/txtmerge.1.gz usr/share/man/man1/txtmerge-cli.1.gz \
  usr/share/bash-completion/completions/txtmerge-cli \
  usr/share/doc/txtmerge/copyright usr/share/doc/txtmerge/changelog.gz; do
  [[ -f $work/root/$path ]] || fail "the package lacks /$path"
done
for size in 16 32 48 64 128 256; do
  path=usr/share/icons/hicolor/${size}x${size}/apps/txtmerge.png
  [[ -f $work/root/$path ]] || fail "the package lacks /$path"
done

depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libqt6gui6 libqt6core6 libicu; do
  [[ $depends == *"$library"* ]] || fail "Depends does not name $library: $depends"
done
# The smallest install still draws the window's Chinese captions.
[[ $depends == *"fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei"* ]] ||
  fail "Depends names no Chinese font: $depends"

# Why two info tags stay is said beside CPACK_STRIP_FILES in cmake/Packaging.cmake.
lintian --display-info --fail-on error,warning "$deb" || fail "lintian found errors or warnings"
desktop-file-validate "$work/root/usr/share/applications/txtmerge.desktop" ||
  fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic \
  "$work/root/usr/share/metainfo/com.example.txtmerge.metainfo.xml" >"$work/appstream" ||
  {
    cat "$work/appstream" >&2
    fail "appstreamcli validate"
  }
bash "$here/manpages_test.sh" "$work/root/usr/share/man/man1" || fail "manpages_test.sh"
bash -n "$work/root/usr/share/bash-completion/completions/txtmerge-cli" ||
  fail "the completion is not valid bash"
cmp -s "$work/root/usr/share/bash-completion/completions/txtmerge-cli" \
  "$source_root/packaging/txtmerge-cli.bash-completion" ||
  fail "the packaged completion differs from packaging/txtmerge-cli.bash-completion"
bash "$here/completion_test.sh"
status=$?
[[ $status -eq 0 || $status -eq 77 ]] || fail "completion_test.sh"

if ((failures > 0)); then
  echo "check_package: $failures failed" >&2
  exit 1
fi
echo "check_package: $deb passed"
