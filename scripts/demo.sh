#!/usr/bin/env bash
# The main job: packs a setup program of the diary, installs it with setup.exe, runs the installed
# diary, and removes it again with the installed unwise.exe.
#
#   bash scripts/demo.sh [BUILD_DIR]
#
# With a display (DISPLAY set) every program opens on it for a person to use. Without one, each runs
# headless from a script that saves pictures of its windows; the script says where they are.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/run}
root=${WINROOT:-${XDG_DATA_HOME:-$HOME/.local/share}/winroot}
export WINROOT=$root
mkdir -p "$root"
pictures=$root/demo-pictures
dbmaker=$build/tools/dbmaker/dbmaker
on_display=""
if [ -n "${DISPLAY:-}" ]; then on_display=1; fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== 1. setup: pack the diary into a setup program and install it"
if [ -n "$on_display" ]; then
  DEMO_INSTALLED_REPORT=$work/installed bash scripts/demo_setup.sh "$build"
else
  DEMO_INSTALLED_REPORT=$work/installed bash scripts/demo_setup.sh "$build" --screenshots "$pictures/setup"
fi
if [ ! -s "$work/installed" ]; then
  echo "the demo stops here: setup did not install the diary"
  exit 0
fi
installed=$(sed -n 1p "$work/installed")
folder=$(sed -n 2p "$work/installed")
echo "installed files:"
(cd "$installed" && find . -type f | sed 's|^\./|  |' | sort)

echo "== 2. diary: a run of the installed copy on its installed database"
db="$folder\\DATA\\Diary.mdb"
if [ ! -e "$installed/DATA/Diary.mdb" ]; then
  echo "the demo stops here: setup installed no database ($db)"
  exit 1
fi
if [ -n "$on_display" ] && [ -t 0 ]; then
  echo "The account \"Diary\" of $db gets a password of your choice."
  "$dbmaker" adduser "$db" Diary || "$dbmaker" passwd "$db" Diary
fi
if [ -n "$on_display" ]; then
  WIN_BACKEND=x11 DBMAKER=$dbmaker bash scripts/demo_diary.sh "$installed/diary.exe" "$db"
else
  DBMAKER=$dbmaker bash scripts/demo_diary.sh "$installed/diary.exe" "$db" "$pictures/diary"
fi

echo "== 3. unwise: remove the installation"
if [ -n "$on_display" ]; then
  bash scripts/demo_unwise.sh "$build" "$installed"
else
  bash scripts/demo_unwise.sh "$build" "$installed" --screenshots "$pictures/unwise"
fi
[ -n "$on_display" ] || echo "pictures of every window: $pictures"
