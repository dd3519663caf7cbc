# The fuzz scripts' common part, sourced by each of them (bash). A script names its sources and
# targets, then calls fuzz_main "$@":
#   fuzz_sources  the library sources, instrumented for coverage (one object each)
#   fuzz_headers  the headers whose change rebuilds every object
#   fuzz_flags    extra compile flags; fuzz_libs: extra link flags
#   fuzz_seed, fuzz_runs, fuzz_limits (libFuzzer options), ASAN_OPTIONS
#   fuzz_target NAME SOURCE "DEFINES" "COMMITTED CORPUS DIRECTORIES" ["ONCE DIRECTORIES"
#               ["ONCE LIMITS"]]
#                 once per target; the inputs of the once directories (large reproducers, which
#                 would slow every run that mutates them, or bombs whose mutants would crowd the
#                 run's memory) run once each, whole, and are never mutated, under the once
#                 limits (default fuzz_limits)
# Usage of every script:
#   script <work directory>
#       replays every committed input, then a fixed number of runs from a fixed seed, so the
#       result is the same on every run; any finding fails it.
#   script --long <work directory> [seconds]
#       a random run for that long per target (default 600 s); new inputs go to
#       <work>/corpus_NAME, findings to <work>/NAME-crash-*: add each one to the committed
#       corpus with its fix.
#   script --memory <work directory>
#       the peak resident memory of each committed input alone, in MB, the worst last.
set -euo pipefail
fuzz_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
fuzz_flags=${fuzz_flags:-}
fuzz_libs=${fuzz_libs:-}
export fuzz_root fuzz_flags
fuzz_names=()
declare -A fuzz_source fuzz_defines fuzz_corpus fuzz_once fuzz_once_limits

fuzz_target() {
    fuzz_names+=("$1")
    fuzz_source[$1]=$2
    fuzz_defines[$1]=$3
    fuzz_corpus[$1]=$4
    fuzz_once[$1]=${5:-}
    fuzz_once_limits[$1]=${6:-$fuzz_limits}
}

fuzz_cxx() {
    "${CLANGXX:-clang++}" -std=c++20 -O1 -g -fno-omit-frame-pointer -fno-sanitize-recover=all \
        -I"$fuzz_root" $fuzz_flags "$@"
}
export -f fuzz_cxx

# Objects are named after their folder too: two folders may hold files of one name.
fuzz_object() { echo "$1/obj/$(basename "$(dirname "$2")")_$(basename "$2" .cpp).o"; }

# Each object is rebuilt when its source or any header is newer; four compile at once.
fuzz_objects() {
    local work=$1 newest source object
    newest=$(ls -t $fuzz_headers | head -n 1)
    mkdir -p "$work/obj"
    for source in $fuzz_sources; do
        object=$(fuzz_object "$work" "$source")
        if [ ! -f "$object" ] || [ "$source" -nt "$object" ] || [ "$newest" -nt "$object" ]; then
            echo "$source $object"
        fi
    done | xargs -r -n 2 -P 4 bash -c \
        'fuzz_cxx -fsanitize=fuzzer-no-link,address,undefined -c "$0" -o "$1"'
}

fuzz_link() {
    local work=$1 name=$2 objects="" source
    for source in $fuzz_sources; do objects="$objects $(fuzz_object "$work" "$source")"; done
    fuzz_cxx ${fuzz_defines[$name]} -fsanitize=fuzzer,address,undefined "${fuzz_source[$name]}" \
        $objects $fuzz_libs -o "$work/$name"
}

fuzz_play() {
    local mode=$1 work=$2 name=$3 seconds=$4 corpus=${fuzz_corpus[$3]} once=${fuzz_once[$3]}
    local input peak inputs failed=0
    cd "$work"
    case $mode in
    replay)
        if [ -n "$once" ]; then
            inputs=$(for dir in $once; do ls -d "$dir"/*; done)
            echo "== $name: $(echo "$inputs" | wc -l) inputs once each"
            # Files, not a corpus: each runs whole, never cut to a corpus's length limit.
            "./$name" ${fuzz_once_limits[$name]} -artifact_prefix="$work/$name-" $inputs || failed=1
        fi
        # A scratch corpus first: libFuzzer writes new inputs there, never into the committed ones.
        rm -rf "scratch_$name"
        mkdir "scratch_$name"
        echo "== $name: seed $fuzz_seed, $fuzz_runs runs"
        "./$name" -seed="$fuzz_seed" -runs="$fuzz_runs" $fuzz_limits -print_final_stats=1 \
            -artifact_prefix="$work/$name-" "scratch_$name" $corpus || failed=1
        return $failed
        ;;
    long)
        mkdir -p "corpus_$name"
        echo "== $name: $seconds s"
        "./$name" -max_total_time="$seconds" $fuzz_limits -print_final_stats=1 \
            -artifact_prefix="$work/$name-" "corpus_$name" $corpus
        ;;
    memory)
        for input in $(for dir in $corpus $once; do ls -d "$dir"/*; done); do
            peak=$(/usr/bin/time -f %M "./$name" $fuzz_limits "$input" 2>&1 >/dev/null | tail -n 1)
            echo "$((peak / 1024)) MB $name $(basename "$input")"
        done | sort -n
        ;;
    esac
}

fuzz_main() {
    local mode=replay work seconds status=0 name
    case "${1:-}" in --long|--memory) mode=${1#--}; shift ;; esac
    work=${1:?work directory}
    seconds=${2:-600}
    mkdir -p "$work"
    work=$(cd "$work" && pwd)
    fuzz_objects "$work"
    for name in "${fuzz_names[@]}"; do
        fuzz_link "$work" "$name"
        fuzz_play "$mode" "$work" "$name" "$seconds" || status=1
    done
    return $status
}
