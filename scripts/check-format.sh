#!/usr/bin/env bash
# Checks the C and C++ files a branch changed against the tree's .clang-format,
# so that the check costs nothing however large the tree grows. Lists the files
# that need formatting and fails when there is any.
#
# The files compared: those changed since the merge base with main (or
# origin/main), uncommitted changes included. On main itself, or in a clone
# that has no main, the files of the last commit. TORVU_FORMAT_BASE names
# another base commit; CLANG_FORMAT another clang-format.
#
# Folders whose .clang-format disables formatting (generated code) pass as
# they are: clang-format reads the nearest .clang-format of each file.
set -euo pipefail
cd "$(git rev-parse --show-toplevel)"

clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null 2>&1; then
  echo "check-format: $clang_format not found" >&2
  exit 2
fi

head=$(git rev-parse --verify --quiet HEAD || true)
base=${TORVU_FORMAT_BASE:-}
if [ -z "$base" ] && [ -n "$head" ]; then
  for ref in main origin/main; do
    if git rev-parse --verify --quiet "$ref^{commit}" >/dev/null; then
      base=$(git merge-base HEAD "$ref" || true)
      break
    fi
  done
  # On main (or with no main at all): what the last commit changed.
  if [ -z "$base" ] || [ "$base" = "$head" ]; then
    base=$(git rev-parse --verify --quiet "HEAD^" || true)
  fi
fi

files=()
if [ -n "$base" ]; then
  while IFS= read -r -d '' file; do
    files+=("$file")
  done < <(git diff -z --name-only --diff-filter=ACMR "$base" -- \
             '*.h' '*.hpp' '*.c' '*.cc' '*.cpp' '*.inl')
else
  # A first commit (or no commit yet): every tracked source.
  while IFS= read -r -d '' file; do
    files+=("$file")
  done < <(git ls-files -z -- '*.h' '*.hpp' '*.c' '*.cc' '*.cpp' '*.inl')
fi

unformatted=()
for file in ${files[@]+"${files[@]}"}; do
  [ -f "$file" ] || continue
  if ! "$clang_format" --dry-run --Werror "$file" >/dev/null 2>&1; then
    unformatted+=("$file")
  fi
done

echo "check-format: ${#files[@]} changed file(s) checked against ${base:-the whole tree}"
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "check-format: these files need clang-format -i:"
  printf '  %s\n' "${unformatted[@]}"
  exit 1
fi
