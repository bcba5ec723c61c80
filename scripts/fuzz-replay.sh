#!/usr/bin/env bash
# Builds the fuzz programs (clang, AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs every input kept in tests/fuzz/corpus once through its target. The ordinary tests
# replay the same inputs without the sanitizers (test_fuzz), where a use after free, an
# overflow or undefined behaviour passes unseen; the findings that made those inputs were
# sanitizer reports. Exits 1 when any input makes a report or its target refuses it.
# Installs clang and libFuzzer when they are missing. Extra arguments are target names:
# only those are built and replayed (for example: scripts/fuzz-replay.sh designfile).
# With --build-only first, the programs are built and nothing is replayed (.ci/run builds
# them beside the tests).
set -euo pipefail
build_only=0
if [[ "${1:-}" == "--build-only" ]]; then
  build_only=1
  shift
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${KELVO_FUZZ_BUILD_DIR:-$root/build-fuzz-replay}
jobs=${KELVO_JOBS:-$(nproc)}
corpus=$root/tests/fuzz/corpus

if ! command -v clang++ >/dev/null 2>&1 || ! compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
  "$root/scripts/install-deps.sh" --fuzz
fi
# A replay runs each input once, so the folder it makes is built without optimisation:
# under the sanitizers clang's optimiser costs the build far more than the replay gains
# (on two cores 193 s and 48 s for build and replay, against 434 s and 29 s optimised).
# Nor is it instrumented for coverage, which only guides a fuzzer to new inputs: its
# programs do not fuzz, which is why the folder is not the build-fuzz a fuzzer uses
# (tests/fuzz/README.md). A folder given by KELVO_FUZZ_BUILD_DIR and configured by hand
# keeps its own flags.
if [[ ! -f "$build_dir/build.ninja" ]]; then
  cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DKELVO_FUZZ=ON \
        -DKELVO_FUZZ_COVERAGE=OFF -DCMAKE_CXX_FLAGS_CHECK=-O0 >/dev/null
fi

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for folder in "$corpus"/*/; do
    targets+=("$(basename "$folder")")
  done
fi

started=$SECONDS
cmake --build "$build_dir" -j "$jobs" --target "${targets[@]/#/fuzz_}"
echo "fuzz replay: built ${#targets[@]} targets in $((SECONDS - started)) s"
[[ $build_only -eq 0 ]] || exit 0

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
results=$scratch/results
mkdir -p "$results"

# One target takes one core: as many targets as jobs run at once, the ones with the most
# inputs first, so that the last to start is a short one. Each runs in a folder and a
# scratch home of its own (the programs' messages and platform plugins find one there, as
# in the tests), so that the targets beside it never see its files.
replay() {
  local target=$1 log=$results/$1.log
  local -a inputs
  mapfile -t inputs < <(find "$corpus/$target" -type f | sort)
  if [[ ${#inputs[@]} -eq 0 ]]; then
    echo "fuzz replay: no kept inputs for $target" >"$results/$target.report"
    return 1
  fi
  local home=$scratch/$target
  mkdir -p "$home"/{home,config,data,cache,runtime,work}
  chmod 700 "$home/runtime"
  # Each input as its own argument, so that libFuzzer runs it whole (a corpus folder
  # would be cut to its length bound) and stops at the first report.
  if (cd "$home/work" &&
      HOME=$home/home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
      XDG_RUNTIME_DIR=$home/runtime QT_QPA_PLATFORM=offscreen \
      "$build_dir/tests/fuzz_$target" -close_fd_mask=1 "${inputs[@]}") >"$log" 2>&1; then
    echo "${#inputs[@]}" >"$results/$target.passed"
  else
    {
      echo "fuzz replay: $target fails:"
      # The report from its first line on, without the shadow memory map.
      grep -v '^Running: \|^Executed ' "$log" | sed -n '/ERROR\|runtime error\|deadly signal/,$p' | \
        grep -v '^  0x\|^=>0x' | head -n 40
    } >"$results/$target.report"
    return 1
  fi
}

mapfile -t ordered < <(for target in "${targets[@]}"; do
  echo "$(find "$corpus/$target" -type f 2>/dev/null | wc -l) $target"
done | sort -k1,1nr -k2 | cut -d' ' -f2)
running=0
for target in "${ordered[@]}"; do
  if [[ $running -ge $jobs ]]; then
    wait -n || true
    running=$((running - 1))
  fi
  replay "$target" &
  running=$((running + 1))
done
wait || true

failed=()
replayed=0
for target in "${targets[@]}"; do
  if [[ -f "$results/$target.passed" ]]; then
    replayed=$((replayed + $(cat "$results/$target.passed")))
  else
    cat "$results/$target.report" >&2 2>/dev/null || echo "fuzz replay: $target gave no result" >&2
    failed+=("$target")
  fi
done

echo "fuzz replay: $replayed kept inputs of ${#targets[@]} targets pass under the sanitizers" \
     "($((SECONDS - started)) s with the build)"
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz replay: failing targets: ${failed[*]}" >&2
  exit 1
fi
