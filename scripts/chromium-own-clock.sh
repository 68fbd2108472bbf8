#!/bin/sh
# Debian's Chromium without a preloaded clock (see test-at.sh); called as headless-shell-own-clock.sh (a link
# to this file), its headless shell.
unset LD_PRELOAD FAKETIME FAKETIME_DONT_FAKE_MONOTONIC
case "$0" in
  *headless-shell*) exec /usr/bin/chromium-headless-shell "$@" ;;
  *) exec /usr/bin/chromium "$@" ;;
esac
