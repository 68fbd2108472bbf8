#!/usr/bin/env bash
# Builds the UI (both builds) and then the native programs (host, sim) with the sandbox profile.
set -euo pipefail
cd "$(dirname "$0")/.."
PROFILE=${VANTREL_PROFILE:-sandbox}
if [ -f scripts/build-ui.mjs ]; then
  VANTREL_PROFILE=$PROFILE node scripts/build-ui.mjs
fi
GEN=(); command -v ninja >/dev/null && GEN=(-G Ninja)
cmake -S . -B build "${GEN[@]}" -DVANTREL_PROFILE="$PROFILE" >/dev/null
cmake --build build -j"$(nproc)"
