#!/bin/sh
# Debian's Chromium without a preloaded clock (see test-at.sh).
unset LD_PRELOAD FAKETIME FAKETIME_DONT_FAKE_MONOTONIC
exec /usr/bin/chromium "$@"
