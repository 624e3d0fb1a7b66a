#!/usr/bin/env bash
# Installs, builds and starts Orelune: ./run.sh [song.orel]
exec "$(dirname "$0")/scripts/run.sh" "$@"
