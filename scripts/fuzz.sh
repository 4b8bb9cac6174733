#!/usr/bin/env bash
# Fuzzes one target for real, with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer:
#
#   scripts/fuzz.sh NAME SECONDS [more libFuzzer options]
#
# NAME is one of loader, request, images, burn, redact (the files
# tests/fuzz/fuzz_NAME.cpp). The clang build lives in build-fuzz (override with
# ROVOZIROV_FUZZ_BUILD). New inputs collect in build-fuzz/corpus/fuzz_NAME; a
# crash, timeout or out-of-memory input lands in build-fuzz/artifacts/fuzz_NAME/:
# commit it into tests/fuzz/corpus/fuzz_NAME/ with its fix, so that ctest
# replays it from then on. The last lines printed are libFuzzer's figures.
set -euo pipefail

if [[ $# -lt 2 ]]; then
  echo "usage: scripts/fuzz.sh NAME SECONDS [libFuzzer options]" >&2
  exit 2
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
name="fuzz_${1#fuzz_}"
seconds="$2"
shift 2
if [[ ! -f "$here/tests/fuzz/$name.cpp" ]]; then
  echo "fuzz.sh: no target tests/fuzz/$name.cpp" >&2
  exit 2
fi

build="${ROVOZIROV_FUZZ_BUILD:-$here/build-fuzz}"
if [[ ! -f "$build/build.ninja" ]]; then
  CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DROVOZIROV_FUZZ=ON -DROVOZIROV_BUILD_TESTS=OFF -DROVOZIROV_BUILD_APP=OFF -DROVOZIROV_BUILD_BENCH=OFF
fi
cmake --build "$build" -j"${JOBS:-4}" --target "$name"

case "$name" in
  fuzz_loader) dict=pdf.dict max_len=65536 ;;
  fuzz_redact) dict=pdf.dict max_len=8192 ;;
  *) dict=json.dict max_len=16384 ;;
esac
[[ $name == fuzz_images ]] && dict=""

work="$build/corpus/$name"
artifacts="$build/artifacts/$name/"
mkdir -p "$work" "$artifacts"
options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len"
  -artifact_prefix="$artifacts" -print_final_stats=1)
[[ -n $dict ]] && options+=(-dict="$here/tests/fuzz/$dict")
# New inputs go to the first folder; the committed corpus is only read.
exec "$build/tests/fuzz/$name" "${options[@]}" "$@" "$work" "$here/tests/fuzz/corpus/$name"
