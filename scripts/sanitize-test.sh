#!/usr/bin/env bash
# Builds the Linux suites with clang under AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ and runs them with CTest, through the loopback server as well
# (scripts/firebird-server.sh start; the server is left running). Any finding of
# either sanitizer fails its test: UBSan stops at its first, and LeakSanitizer
# passes over only the allocations inside the Firebird client's and engine's
# libraries (tests/sanitizers/lsan.supp). The benchmark is left out of this build.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
build=build-asan

# _FORTIFY_SOURCE would send string and memory calls to glibc's checked copies,
# which the sanitizer does not see into; it checks every access itself.
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -U_FORTIFY_SOURCE"
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTCONVERT_BENCH=OFF \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)"

# Exported, so that the programs the tests start as children (the command line,
# the window's probe) run under the same options.
# intercept_tls_get_addr=0: clang 14's runtime (as GCC's up to 13) takes a block
# of dynamic TLS that happens to start 16 bytes into a page for one with glibc
# 2.19's header, reads a made-up range from before it and crashes the leak
# check's tracer at exit ("Tracer caught signal 11"), in whichever test the
# engine's libraries' TLS lands so. Without the interception the blocks are still
# reached through each thread's vector of them, so a leak is still found.
export ASAN_OPTIONS="detect_leaks=1:intercept_tls_get_addr=0:detect_stack_use_after_return=1:strict_string_checks=1"
# The reports of suppressed leaks stay quiet: some tests compare a child's stderr whole.
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

scripts/firebird-server.sh start
OSTCONVERT_TEST_SERVER=1 ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600
