#!/usr/bin/env bash
# Installs, builds and runs every test of Orelune: ./test.sh
exec "$(dirname "$0")/scripts/test.sh" "$@"
