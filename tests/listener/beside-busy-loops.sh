#!/bin/sh
# Runs a test command on a busy machine: a busy loop on every core at normal priority, and the
# listeners the tests start given the cores last (ZELVAR_TEST_LISTENER_NICENESS).
set -u
loops=""
core=0
while [ "$core" -lt "$(nproc)" ]; do
    (while :; do :; done) &
    loops="$loops $!"
    core=$((core + 1))
done
trap 'kill $loops 2>/dev/null' EXIT INT TERM
ZELVAR_TEST_LISTENER_NICENESS=19 "$@"
