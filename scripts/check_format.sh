#!/usr/bin/env bash
# Checks with the repository's .clang-format the C and C++ files that changed:
# those the last commit changed against its first parent (for a merge commit,
# everything the merged branch brought), plus changes not committed yet. On a
# clone that lacks that parent (shallow, or the first commit) every tracked
# C and C++ file is checked. Exits non-zero naming each file that is not
# formatted; "scripts/check_format.sh --fix" formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(--dry-run --Werror)
[ "${1:-}" = "--fix" ] && mode=(-i)

if git rev-parse -q --verify HEAD~1 >/dev/null 2>&1; then
  what="changed since $(git rev-parse --short HEAD~1)"
  mapfile -t files < <({ git diff --name-only --diff-filter=d HEAD~1 HEAD
    git diff --name-only --diff-filter=d HEAD; } | sort -u)
else
  what="tracked"
  mapfile -t files < <(git ls-files)
fi
checked=()
for f in "${files[@]}"; do
  case "$f" in
  tests/layers/planted/*) ;; # the layer check's planted faults, kept as planted
  *.c | *.cpp | *.h) [ -f "$f" ] && checked+=("$f") ;;
  esac
done
if [ ${#checked[@]} -eq 0 ]; then
  echo "No C or C++ file $what to check for format"
  exit 0
fi
clang-format "${mode[@]}" "${checked[@]}"
echo "Format checked: ${#checked[@]} C and C++ file(s) $what"
