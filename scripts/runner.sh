# Sourced by test.sh: failed steps and runners are recorded in $VANTREL_RESULTS for summarize.mjs.
step_failed() { echo "$1" >> "$VANTREL_RESULTS/failed-steps.txt"; echo "test: step failed: $1" >&2; }

# Runs one test runner that writes the JUnit report $2. A runner that exits non-zero while its report
# is missing or shows no failure died before it could report: that is a failed step, not a pass.
run_runner() {
  local name=$1 report=$2; shift 2
  "$@"
  local rc=$?
  if [ ! -s "$report" ]; then
    step_failed "$name wrote no report (exit code $rc)"
  elif [ "$rc" -ne 0 ] && ! grep -qE '<(failure|error)\b' "$report"; then
    step_failed "$name exited with code $rc but reported no failed test"
  fi
  return 0
}
