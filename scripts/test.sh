#!/usr/bin/env bash
# Sets up, builds and runs every test; ends with one line "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
RESULTS=$ROOT/build/test-results
rm -rf "$RESULTS"; mkdir -p "$RESULTS"
export VANTREL_RESULTS="$RESULTS"

source scripts/runner.sh

./scripts/setup.sh || { step_failed setup; node scripts/summarize.mjs "$RESULTS"; exit 1; }

# A display with a real window manager for the host's end-to-end tests.
source scripts/display.sh
start_display || step_failed display

./scripts/build.sh || step_failed build

# Kit class names against the built stylesheet: an unprefixed or undefined one would be unstyled.
run_runner "UI classes" "$RESULTS/ui-classes.xml" node scripts/check-ui-classes.mjs

JOBS=$(nproc)
if [ -d build ]; then
  run_runner ctest "$RESULTS/ctest.xml" \
    bash -c 'cd build && ctest --output-on-failure -j"$0" --output-junit "$1"' "$JOBS" "$RESULTS/ctest.xml"
fi

run_runner vitest "$RESULTS/vitest.xml" \
  npx vitest run --reporter=default --reporter=junit --outputFile.junit="$RESULTS/vitest.xml"
run_runner "import rules" "$RESULTS/imports.xml" node scripts/check-imports.mjs "$RESULTS/imports.xml"

# Browser tests run side by side; host tests one at a time, since the host's sandbox build
# talks to sim on the fixed port 4000 and windows compete for the one display.
# The JSON reports tell which tests passed only on their retry.
if ls e2e/browser/*.spec.ts >/dev/null 2>&1; then
  PLAYWRIGHT_JUNIT_OUTPUT_NAME="$RESULTS/playwright-browser.xml" PLAYWRIGHT_JSON_OUTPUT_NAME="$RESULTS/playwright-browser.json" \
    run_runner "playwright (browser)" "$RESULTS/playwright-browser.xml" \
    npx playwright test -c e2e/playwright.config.ts --project=browser --reporter=list,junit,json
fi
if ls e2e/host/*.spec.ts >/dev/null 2>&1; then
  PLAYWRIGHT_JUNIT_OUTPUT_NAME="$RESULTS/playwright-host.xml" PLAYWRIGHT_JSON_OUTPUT_NAME="$RESULTS/playwright-host.json" \
    run_runner "playwright (host)" "$RESULTS/playwright-host.xml" \
    flock /tmp/vantrel-host-e2e.lock npx playwright test -c e2e/playwright.config.ts --project=host --workers=1 --reporter=list,junit,json
fi

stop_display
node scripts/summarize.mjs "$RESULTS"
