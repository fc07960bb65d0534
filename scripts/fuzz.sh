#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz) with clang in build/fuzz and runs
# each of them.
#   scripts/fuzz.sh              every target for 60 seconds
#   scripts/fuzz.sh 600          every target for 600 seconds
#   scripts/fuzz.sh 600 ini      only the targets named, for 600 seconds
#   scripts/fuzz.sh --smoke      every target for a short, fixed number of runs
#                                over its seed corpus (what the CI does)
# Long runs keep what they learn in build/fuzz/corpus/<target>; the seeds in
# tests/fuzz/corpus/<target> are only read. An input that breaks a target is
# saved as build/fuzz/findings/<target>-crash-*; once the bug is fixed, keep
# it as a seed in tests/fuzz/corpus/<target>/ so that it stays fixed.
set -euo pipefail
cd "$(dirname "$0")/.."

smoke=0
seconds=60
if [[ "${1:-}" == "--smoke" ]]; then
  smoke=1
  shift
elif [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
targets=("$@")

build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTXTMERGE_FUZZ=ON -DTXTMERGE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_targets

if [[ ${#targets[@]} -eq 0 ]]; then
  mapfile -t targets < <(find "$build/tests/fuzz" -maxdepth 1 -type f -executable \
    -printf '%f\n' | sort)
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
# Quoted: the clone's path may hold spaces, which end an unquoted value.
export LSAN_OPTIONS="suppressions='$PWD/tests/lsan.supp':print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Runs of each target in the smoke test: those that write files each time,
# or make collation keys for three names in two locales, are slower and get
# fewer.
smoke_runs() {
  case "$1" in
    encode | ini | merge_output | natural_order) echo 4000 ;;
    *) echo 20000 ;;
  esac
}

mkdir -p "$build/findings"
failed=()
for target in "${targets[@]}"; do
  binary="$build/tests/fuzz/$target"
  seeds="tests/fuzz/corpus/$target"
  [[ -x "$binary" ]] || { echo "fuzz: no target $target" >&2; exit 2; }
  [[ -d "$seeds" ]] || { echo "fuzz: no seed corpus $seeds" >&2; exit 2; }
  if [[ $smoke -eq 1 ]]; then
    # New inputs go to a folder thrown away afterwards, never to the seeds.
    work=$(mktemp -d)
    limit=(-runs="$(smoke_runs "$target")" -seed=1)
  else
    work="$build/corpus/$target"
    mkdir -p "$work"
    limit=(-max_total_time="$seconds")
  fi
  echo "== $target"
  if ! "$binary" "${limit[@]}" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target-" "$work" "$seeds" \
    >"$build/findings/$target.log" 2>&1; then
    failed+=("$target")
    tail -n 60 "$build/findings/$target.log" >&2
  else
    grep -E '^stat::number_of_executed_units|^Done' "$build/findings/$target.log" || true
  fi
  [[ $smoke -eq 1 ]] && rm -rf "$work"
done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz: failed: ${failed[*]} (inputs and logs in $build/findings)" >&2
  exit 1
fi
echo "fuzz: all ${#targets[@]} targets passed"
