#!/usr/bin/env bash
# Runs `make test` on a machine kept busy: one CPU-bound process per core (two by default) runs
# beside it from start to end, so that every wait of the tests meets a slow machine. A test that
# passes idle and fails here waits for a fixed time somewhere, or sends input to a window before it
# is ready. The busy processes are started and ended here, by their process ids, also when the
# run fails or is interrupted.
#   tools/load-check.sh [BUSY_PROCESSES]     (about 25 minutes on a 2-core machine)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
count=${1:-2}
case $count in ''|*[!0-9]*) echo "usage: $0 [BUSY_PROCESSES]" >&2; exit 2 ;; esac

busy=()
run=
stop_busy() {
  # The run is a process group of its own (make, ctest, the test programs): it goes whole.
  [ -n "$run" ] && kill -TERM -- "-$run" 2>/dev/null
  for pid in "${busy[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${busy[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  busy=()
}
trap stop_busy EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

for _ in $(seq "$count"); do
  # A shell loop that never sleeps: one core's worth of work, nothing written anywhere.
  bash -c 'while :; do :; done' &
  busy+=($!)
done
echo "== load check: $count busy processes (${busy[*]}) beside make test"
start=$(date +%s)
# In the background, so that an interrupt reaches the traps at once rather than after the run, and
# in a session of its own, so that it can be ended whole.
setsid make -C "$root" test &
run=$!
wait "$run"
status=$?
run=
echo "== load check: make test ended with $status after $(( $(date +%s) - start )) s"
exit $status
