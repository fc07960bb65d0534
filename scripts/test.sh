#!/usr/bin/env bash
# Checks the layout of every C++ file, builds txtmerge with its tests and runs
# every one of them: once as built normally, once under AddressSanitizer and
# UndefinedBehaviorSanitizer, then a short, fixed run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --test
jobs=$(nproc)

echo "== format"
# Every C++ file as .clang-format lays it out; the list is what git tracks,
# or every source file where the tree is no git checkout.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t sources < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t sources < <(find . -path ./build -prune -o -name '*.cpp' -print -o -name '*.h' -print)
fi
clang-format --dry-run -Werror "${sources[@]}"

echo "== build and test"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"

echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  "-DTXTMERGE_SANITIZE=address;undefined" >/dev/null
cmake --build build/sanitize -j "$jobs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
# Quoted: the clone's path may hold spaces, which end an unquoted value.
export LSAN_OPTIONS="suppressions='$PWD/tests/lsan.supp':print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build/sanitize --output-on-failure -j "$jobs"
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS

if [[ -x scripts/fuzz.sh ]]; then
  echo "== fuzz targets, short fixed runs"
  bash scripts/fuzz.sh --smoke
fi
