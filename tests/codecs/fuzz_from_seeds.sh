#!/usr/bin/env bash
# fuzz_from_seeds.sh FUZZER SEEDS ARTIFACTS ARGS...: runs FUZZER with ARGS
# from the committed seeds on a scratch corpus of its own, removed afterwards,
# so that every run starts from the same inputs and the seeds stay as they
# are; an input that fails is kept in ARTIFACTS.
set -eu
fuzzer=$1
seeds=$2
artifacts=$3
shift 3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$fuzzer" -timeout=10 -artifact_prefix="$artifacts/" "$@" "$scratch" "$seeds"
