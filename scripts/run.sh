#!/usr/bin/env bash
# Sets up, builds and runs the product on the sandbox broker: sim first, then the desktop host.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
SIM_PID=""
if [ -x build/sim/vantrel-sim ]; then
  build/sim/vantrel-sim --port 4000 --static ui/dist/browser &
  SIM_PID=$!
  trap '[ -n "$SIM_PID" ] && kill $SIM_PID 2>/dev/null' EXIT
  sleep 0.5
  build/sim/vantrel-sim --print-demo-users 2>/dev/null || true
fi
build/host/app/vantrel
