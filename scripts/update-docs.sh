#!/usr/bin/env bash
# Brings docs/ up to date: copies the guide's pictures, made by the test e2e.guide
# in a build folder, into docs/guide/, and writes docs/reference.md again from the
# default config files. Usage: scripts/update-docs.sh [BUILD]   (default build/; run
# ./test.sh or `ctest --test-dir BUILD -R '^e2e\.guide$'` first). Commit the result.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shopt -s nullglob
pictures=("$build"/guide/*.png)
if [[ ${#pictures[@]} -eq 0 ]]; then
  echo "no pictures in $build/guide: run ctest --test-dir $build -R '^e2e\\.guide\$' first" >&2
  exit 1
fi
mkdir -p docs/guide
rm -f docs/guide/*.png
cp "${pictures[@]}" docs/guide/
echo "copied ${#pictures[@]} pictures into docs/guide/"
scripts/make-reference.py docs/reference.md
echo "wrote docs/reference.md"
