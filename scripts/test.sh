#!/usr/bin/env bash
# Installs what the tests need, builds every configuration and runs every test:
# the unit, integration and end-to-end tests; the unit tests again under
# AddressSanitizer+UBSan, and all of them under ThreadSanitizer; each fuzzer for
# a short time; the portable configuration's unit tests; the Debian package, built,
# checked and installed into a throw-away root.
# Usage: ./test.sh   (FUZZ_SECONDS=N sets each fuzzer's time, default 20)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-20}
export LSAN_OPTIONS="suppressions=$here/tests/sanitizers/lsan.supp:print_suppressions=0"
export TSAN_OPTIONS="suppressions=$here/tests/sanitizers/tsan.supp:halt_on_error=1:second_deadlock_stack=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The tests run without a sound card: the program's audio goes to SDL's dummy driver
# (the test that listens chooses the disk driver itself).
export SDL_AUDIODRIVER=dummy

step() { printf '\n== %s\n' "$*"; }

step "dependencies"
scripts/install-deps.sh --test
scripts/fetch-font.sh

step "build"
scripts/build.sh build
step "tests"
ctest --test-dir build --output-on-failure -j "$jobs"

# The portable configuration: the program built without X11, libjack and Linux's own
# calls (ORELUNE_LINUX=OFF), and its unit tests but those that need a Linux build.
step "portable build (ORELUNE_LINUX=OFF) and its unit tests"
portable_start=$SECONDS
scripts/build.sh build-portable -DORELUNE_LINUX=OFF -DORELUNE_BENCH=OFF
ctest --test-dir build-portable --output-on-failure -j "$jobs" -L unit -LE linux
echo "portable step: $((SECONDS - portable_start)) s"

# The sanitizer builds are optimized less and carry only line tables: that halves
# their compile time (the test command must stay well within CI's time on two
# cores), and the sanitizers' reports still name each function, file and line.
sanitizer_flags=(-DORELUNE_BENCH=OFF "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")
step "build with AddressSanitizer and UndefinedBehaviorSanitizer"
scripts/build.sh build-asan -DORELUNE_SANITIZE=address "${sanitizer_flags[@]}"
step "unit tests under AddressSanitizer"
ctest --test-dir build-asan --output-on-failure -j "$jobs" -L unit

step "build with ThreadSanitizer"
scripts/build.sh build-tsan -DORELUNE_SANITIZE=thread "${sanitizer_flags[@]}"
step "unit, integration and end-to-end tests under ThreadSanitizer"
ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L 'unit|integration|e2e'

step "fuzzers (${fuzz_seconds}s each)"
scripts/build.sh build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DORELUNE_FUZZ=ON -DORELUNE_TESTS=OFF -DORELUNE_BENCH=OFF
for fuzzer in build-fuzz/fuzz/fuzz_*; do
  [[ -x "$fuzzer" ]] || continue
  name=$(basename "$fuzzer")
  corpus=$(mktemp -d)
  [[ -d "fuzz/corpus/$name" ]] && cp -r "fuzz/corpus/$name/." "$corpus/"
  echo "-- $name"
  "$fuzzer" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
    -artifact_prefix="build-fuzz/$name-" \
    -detect_leaks=0 "$corpus" 2>"build-fuzz/$name.log" || { tail -50 "build-fuzz/$name.log"; exit 1; }
  rm -rf "$corpus"
done

step "Debian package: build, lintian, install into a throw-away root, purge"
package_start=$SECONDS
scripts/build-deb.sh
echo "package step: $((SECONDS - package_start)) s"

step "all tests passed"
