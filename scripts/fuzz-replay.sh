#!/usr/bin/env bash
# Builds the fuzz programs (clang, AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs every input kept in tests/fuzz/corpus once through its target. The ordinary tests
# replay the same inputs without the sanitizers (test_fuzz), where a use after free, an
# overflow or undefined behaviour passes unseen; the findings that made those inputs were
# sanitizer reports. Exits 1 when any input makes a report or its target refuses it.
# Installs clang and libFuzzer when they are missing. Extra arguments are target names:
# only those are built and replayed (for example: scripts/fuzz-replay.sh designfile).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${KELVO_FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=${KELVO_JOBS:-$(nproc)}
corpus=$root/tests/fuzz/corpus

if ! command -v clang++ >/dev/null 2>&1 || ! compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
  "$root/scripts/install-deps.sh" --fuzz
fi
# A replay runs each input once, so the folder it makes is built without optimisation:
# under the sanitizers clang's optimiser costs the build far more than the replay gains
# (on two cores 193 s and 48 s for build and replay, against 434 s and 29 s optimised).
# A folder configured by hand for fuzzing keeps its own flags.
if [[ ! -f "$build_dir/build.ninja" ]]; then
  cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DKELVO_FUZZ=ON \
        -DCMAKE_CXX_FLAGS_CHECK=-O0 >/dev/null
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

# The programs' messages and platform plugins find a scratch home, as in the tests.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data \
       XDG_CACHE_HOME=$scratch/cache XDG_RUNTIME_DIR=$scratch/runtime QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

failed=()
replayed=0
for target in "${targets[@]}"; do
  mapfile -t inputs < <(find "$corpus/$target" -type f | sort)
  if [[ ${#inputs[@]} -eq 0 ]]; then
    echo "fuzz replay: no kept inputs for $target" >&2
    failed+=("$target")
    continue
  fi
  log=$scratch/$target.log
  # Each input as its own argument, so that libFuzzer runs it whole (a corpus folder
  # would be cut to its length bound) and stops at the first report.
  if (cd "$scratch" && "$build_dir/tests/fuzz_$target" -close_fd_mask=1 "${inputs[@]}") >"$log" 2>&1; then
    replayed=$((replayed + ${#inputs[@]}))
  else
    echo "fuzz replay: $target fails:" >&2
    # The report from its first line on, without the shadow memory map.
    grep -v '^Running: \|^Executed ' "$log" | sed -n '/ERROR\|runtime error\|deadly signal/,$p' | \
      grep -v '^  0x\|^=>0x' | head -n 40 >&2
    failed+=("$target")
  fi
done

echo "fuzz replay: $replayed kept inputs of ${#targets[@]} targets pass under the sanitizers" \
     "($((SECONDS - started)) s with the build)"
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz replay: failing targets: ${failed[*]}" >&2
  exit 1
fi
