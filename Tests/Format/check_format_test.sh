#!/usr/bin/env bash
# Runs scripts/check-format.sh in a scratch repository: a main branch holding
# an unformatted file nobody touches, and a branch that adds one formatted and
# one unformatted file. Usage: check_format_test.sh CHECK_SCRIPT CLANG_FORMAT_FILE
set -euo pipefail
check=$1
style=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/repo"
cd "$scratch/repo"
out=$scratch/out.txt

fail() {
  echo "FAIL: $*"
  echo "--- output:"
  cat "$out"
  exit 1
}

git init -q -b main .
git config user.email test@localhost
git config user.name test
cp "$style" .clang-format
printf 'int   old( ) { return 0; }\n' >Old.cpp
printf 'int kept();\n' >Kept.h
git add . && git commit -q -m base

# The branch: one good file, one bad one (its name has a space), and a
# change to a formatted file.
git checkout -q -b work
printf 'int good();\n' >Good.h
printf 'int  bad (int x){return x;}\n' >'Bad File.cpp'
printf 'int kept();\nint more();\n' >Kept.h
git add . && git commit -q -m work

status=0
bash "$check" >"$out" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "a branch with an unformatted file passed (status $status)"
grep -qx '  Bad File.cpp' "$out" || fail "the unformatted file is not named"
grep -q 'Old.cpp' "$out" && fail "a file the branch did not change was checked"
grep -q 'Good.h\|Kept.h' "$out" && fail "a formatted file was named"
grep -q '3 changed file' "$out" || fail "not exactly the three changed files were checked"

# Formatted, the branch passes.
printf 'int bad(int x)\n{\n    return x;\n}\n' >'Bad File.cpp'
git commit -q -am formatted
bash "$check" >"$out" 2>&1 || fail "a formatted branch failed"

# On main, or in a clone with no main: the last commit's files.
git checkout -q main
printf 'int  worse ( );\n' >Worse.h
git add . && git commit -q -m "on main"
status=0
bash "$check" >"$out" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "main's last commit with an unformatted file passed"
grep -qx '  Worse.h' "$out" || fail "main's last commit: the unformatted file is not named"
grep -q 'Old.cpp' "$out" && fail "main: a file of an earlier commit was checked"

git checkout -q work
git branch -q -D main
git branch -q -m work detached-work
bash "$check" >"$out" 2>&1 || fail "with no main, the last (formatted) commit failed"
grep -q '1 changed file' "$out" || fail "with no main, not the last commit's one file was checked"
echo "ok"
