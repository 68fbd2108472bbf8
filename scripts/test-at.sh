#!/usr/bin/env bash
# Runs the whole test command with the machine's clock moved to another moment, e.g.
#   scripts/test-at.sh 2027-01-05T09:00:00+07:00
# Everything runs under a preloaded clock (faketime) except Chromium, which is very slow under it: Chromium
# keeps the real clock and the browser tests give its pages the runner's (e2e/support/clock.ts).
set -uo pipefail
cd "$(dirname "$0")/.."
[ $# -eq 1 ] || { echo "usage: $0 ISO-MOMENT" >&2; exit 2; }
command -v faketime >/dev/null || { SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo; $SUDO apt-get install -y -qq faketime >/dev/null; }
start=$(date -d "$1" '+%Y-%m-%d %H:%M:%S') || exit 2
export VANTREL_CHROMIUM=$PWD/scripts/chromium-own-clock.sh VANTREL_CHROMIUM_SHELL=$PWD/scripts/headless-shell-own-clock.sh
# The clock starts at the moment given and runs on; monotonic time stays real so timeouts keep their length.
export FAKETIME_DONT_FAKE_MONOTONIC=1
# File times stay real, so the build sees what changed.
export NO_FAKE_STAT=1
exec faketime -f "@$start" ./scripts/test.sh
