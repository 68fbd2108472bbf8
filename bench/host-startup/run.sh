#!/usr/bin/env bash
# Host start-up against a minimal WebKitGTK program showing the same page from a custom scheme.
# Alternating runs of each, measured from outside by the probe: process start to the first
# paint of the page, and resident memory (the program and its WebKit processes) once shown.
#
#   cmake --build build --target bench-host-startup && bench/host-startup/run.sh [runs]
#
# Uses the current display, or starts Xvfb with openbox when there is none. Each run gets a
# fresh HOME and XDG folders. The whole run stops at a fixed deadline.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${VANTREL_BUILD_DIR:-$root/build}
runs=${1:-7}
host=$build/host/app/vantrel
minimal=$build/bench/vantrel-bench-minimal
probe=$build/bench/vantrel-bench-probe
budget_s=110        # the whole benchmark, start-up of the display included
run_timeout_ms=20000
settle_ms=1000      # after the first paint, before memory is read

for f in "$host" "$minimal" "$probe"; do
  if [ ! -x "$f" ]; then
    echo "missing $f: build it with 'cmake --build ${build#"$root"/} --target bench-host-startup'" >&2
    exit 2
  fi
done

start_s=$SECONDS
work=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-bench.XXXXXX")
# shellcheck source=../../scripts/display.sh
source "$root/scripts/display.sh"
cleanup() {
  stop_display
  rm -rf "$work"
}
trap cleanup EXIT
start_display || { echo "no display could be started" >&2; exit 2; }

# One measured start of $2 (label $1); appends "label paint_ms rss_kb pss_kb map_ms" to results.
measure() {
  local label=$1 exe=$2 left_ms
  left_ms=$(( (budget_s - (SECONDS - start_s)) * 1000 - settle_ms - 2000 ))
  (( left_ms > 0 )) || return 1
  (( left_ms < run_timeout_ms )) || left_ms=$run_timeout_ms
  local home began=$SECONDS
  home=$(mktemp -d "$work/home.XXXXXX")
  mkdir -p "$home/run" "$home/config" "$home/data" "$home/cache" "$home/state"
  chmod 700 "$home/run"
  local line
  if ! line=$(cd "$home" && env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$home" XDG_RUNTIME_DIR="$home/run" \
      XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
      XDG_STATE_HOME="$home/state" XDG_DATA_DIRS=/usr/share LANG=C.UTF-8 \
      "$probe" "$left_ms" "$settle_ms" "$exe" 2>"$home/stderr"); then
    echo "  $label: no paint ($(grep '^probe:' "$home/stderr" | tail -1))" >&2
    rm -rf "$home"
    return 1
  fi
  rm -rf "$home"
  (( SECONDS - began > longest_s )) && longest_s=$((SECONDS - began))
  local paint rss pss map
  paint=$(sed -n 's/.*paint_ms=\([0-9.]*\).*/\1/p' <<<"$line")
  map=$(sed -n 's/.*map_ms=\([0-9.]*\).*/\1/p' <<<"$line")
  rss=$(sed -n 's/.*rss_kb=\([0-9]*\).*/\1/p' <<<"$line")
  pss=$(sed -n 's/.*pss_kb=\([0-9]*\).*/\1/p' <<<"$line")
  printf '  %-8s first paint %7.0f ms (window %5.0f ms)  RSS %7.1f MiB  PSS %7.1f MiB\n' \
    "$label" "$paint" "$map" "$(awk -v k="$rss" 'BEGIN{print k/1024}')" "$(awk -v k="$pss" 'BEGIN{print k/1024}')"
  echo "$label $paint $rss $pss $map" >>"$work/results"
}

echo "host start-up: $host"
echo "against:       $minimal"
echo "display $DISPLAY, $runs alternating runs each, ${settle_ms} ms settle before memory"
# The first start after a build reads everything from disk: read the programs once and make
# one unmeasured start, which loads the shared WebKit libraries for both.
cat "$host" "$minimal" >/dev/null
longest_s=0  # seconds, the longest start so far
measure warmup "$minimal" >/dev/null || true
: >"$work/results"
done_runs=0
longest_s=0  # the cold start says little about the warm ones
for (( i = 0; i < runs; i++ )); do
  # A round is begun only when the time left fits two starts as long as the longest so far.
  if (( budget_s - (SECONDS - start_s) < 2 * longest_s + 2 )); then
    echo "time budget reached after $done_runs rounds"
    break
  fi
  # The order swaps every round so that neither program always follows the other.
  if (( i % 2 == 0 )); then order=(host minimal); else order=(minimal host); fi
  ok=1
  for label in "${order[@]}"; do
    if [ "$label" = host ]; then exe=$host; else exe=$minimal; fi
    measure "$label" "$exe" || { ok=0; break; }
  done
  (( ok )) || { echo "stopped after $done_runs complete rounds (a start failed)"; break; }
  done_runs=$((done_runs + 1))
done

awk -v runs="$done_runs" '
  function median(arr, n,    i, j, t) {
    for (i = 2; i <= n; i++) { t = arr[i]; for (j = i - 1; j >= 1 && arr[j] > t; j--) arr[j + 1] = arr[j]; arr[j + 1] = t }
    return (n % 2) ? arr[(n + 1) / 2] : (arr[n / 2] + arr[n / 2 + 1]) / 2
  }
  $1 == "host"    { hp[++nh] = $2; hr[nh] = $3; hs[nh] = $4 }
  $1 == "minimal" { mp[++nm] = $2; mr[nm] = $3; ms[nm] = $4 }
  END {
    if (nh == 0 || nm == 0) { print "no complete measurements"; exit 1 }
    hpm = median(hp, nh); mpm = median(mp, nm)
    hrm = median(hr, nh); mrm = median(mr, nm)
    hsm = median(hs, nh); msm = median(ms, nm)
    tr = hpm / mpm; rr = hrm / mrm
    printf "\nmedians over %d runs each\n", runs
    printf "  first paint    host %7.0f ms    minimal %7.0f ms    ratio %.2fx  (target <= 1.15x) %s\n", hpm, mpm, tr, (tr <= 1.15 ? "MET" : "MISSED")
    printf "  resident (RSS) host %7.1f MiB   minimal %7.1f MiB   ratio %.2fx  (target <= 1.30x) %s\n", hrm / 1024, mrm / 1024, rr, (rr <= 1.30 ? "MET" : "MISSED")
    printf "  proportional (PSS, for reference) host %.1f MiB, minimal %.1f MiB, ratio %.2fx\n", hsm / 1024, msm / 1024, hsm / msm
  }' "$work/results"
echo "total $((SECONDS - start_s)) s"
