#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address + undefined sanitizers) and runs each for a
# bounded time from a seed corpus written by the project's writer.
#   scripts/fuzz.sh [SECONDS_PER_TARGET]      (default 30)
# A finding stops the run with a non-zero status; the reproducer is left in build-fuzz/findings/.
# Keep it under fuzz/regressions/<target>/ so the ordinary test suite replays it.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
seconds="${1:-30}"
build=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUILLSTREAM_SANITIZE=ON -DQUILLSTREAM_BUILD_FUZZERS=ON \
    -DQUILLSTREAM_BUILD_TESTS=OFF -DQUILLSTREAM_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build" --target qs_fuzz_seeds qs_scene_seeds qs_shot_seeds qs_cache_fuzzer \
    qs_check_fuzzer qs_scene_fuzzer qs_shot_fuzzer qs_script_fuzzer

seeds="$build/seeds"
rm -rf "$seeds" "$seeds-scene" "$seeds-shot"
mkdir -p "$seeds" "$seeds-scene" "$seeds-shot" "$build/findings"
"$build/fuzz/qs_fuzz_seeds" "$seeds"
"$build/fuzz/qs_scene_seeds" "$seeds-scene"
"$build/fuzz/qs_shot_seeds" "$seeds-shot"

# Each target with its seeds: the writer's files, and every input it once failed on. The script
# fuzzer generates its scripts from the bytes and needs no written seeds.
for target in qs_cache_fuzzer qs_check_fuzzer qs_scene_fuzzer qs_shot_fuzzer qs_script_fuzzer; do
    case "$target" in
        qs_cache_fuzzer) corpusSeeds="$seeds" kept=cache ;;
        qs_check_fuzzer) corpusSeeds="$seeds" kept=check ;;
        qs_scene_fuzzer) corpusSeeds="$seeds-scene" kept=scene ;;
        qs_shot_fuzzer) corpusSeeds="$seeds-shot" kept=shot ;;
        qs_script_fuzzer) corpusSeeds="" kept=script ;;
    esac
    corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    echo "Fuzzing $target for ${seconds}s"
    # libFuzzer's own limits end the run; `timeout` is the last resort should it hang.
    timeout --kill-after=30 $((seconds + 120)) "$build/fuzz/$target" \
        -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=30 -max_len=65536 \
        -artifact_prefix="$build/findings/$target-" -print_final_stats=1 \
        "$corpus" $corpusSeeds "fuzz/regressions/$kept" 2>&1 | grep -E "^(#[0-9]+ +DONE|Done|stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written)" || true
    # Slow units are only reported; a crash, leak, timeout or memory blow-up fails the run.
    for kind in crash leak timeout oom; do
        if compgen -G "$build/findings/$target-$kind-*" >/dev/null; then
            echo "$target found a failing input:" "$build/findings/$target-$kind-"* >&2
            exit 1
        fi
    done
done
