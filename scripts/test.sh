#!/usr/bin/env bash
# Sets up, builds and runs every test; ends with one line "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
RESULTS=$ROOT/build/test-results
rm -rf "$RESULTS"; mkdir -p "$RESULTS"
export VANTREL_RESULTS="$RESULTS"

step_failed() { echo "$1" >> "$RESULTS/failed-steps.txt"; echo "test: step failed: $1" >&2; }

./scripts/setup.sh || { step_failed setup; node scripts/summarize.mjs "$RESULTS"; exit 1; }

# A display with a real window manager for the host's end-to-end tests.
source scripts/display.sh
start_display || step_failed display

./scripts/build.sh || step_failed build

JOBS=$(nproc)
if [ -d build ]; then
  (cd build && ctest --output-on-failure -j"$JOBS" --output-junit "$RESULTS/ctest.xml") || true
fi

npx vitest run --reporter=default --reporter=junit --outputFile.junit="$RESULTS/vitest.xml" || true
node scripts/check-imports.mjs "$RESULTS/imports.xml" || true

# Browser tests run side by side; host tests one at a time, since the host's sandbox build
# talks to sim on the fixed port 4000 and windows compete for the one display.
if ls e2e/browser/*.spec.ts >/dev/null 2>&1; then
  PLAYWRIGHT_JUNIT_OUTPUT_NAME="$RESULTS/playwright-browser.xml" \
    npx playwright test -c e2e/playwright.config.ts --project=browser --reporter=list,junit || true
fi
if ls e2e/host/*.spec.ts >/dev/null 2>&1; then
  PLAYWRIGHT_JUNIT_OUTPUT_NAME="$RESULTS/playwright-host.xml" \
    npx playwright test -c e2e/playwright.config.ts --project=host --workers=1 --reporter=list,junit || true
fi

stop_display
node scripts/summarize.mjs "$RESULTS"
