#!/usr/bin/env bash
# Runs the uninstaller of the demo that scripts/demo_setup.sh installed, and says what the
# installation had put on the machine and what the uninstall removed.
#
#   bash scripts/demo_unwise.sh [BUILD_DIR] [INSTALLED_FOLDER] [--screenshots DIR]
#
# INSTALLED_FOLDER is the host folder of the installation (default: the folder of the uninstaller
# that the program group's unwise.lnk points at). With a display (DISPLAY set) unwise.exe runs on it
# (WIN_BACKEND=x11) for a person to press "卸载" and then "完成" (or "全部删除" / "退出" when files
# are left). Without one, or with --screenshots, it runs headless from a script that presses "卸载",
# saves pictures of the window before and after the run into DIR (default:
# $WINROOT/unwise-screenshots) and then leaves, so files the user added there stay.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/gcc
folder=""
shots=""
positional=0
while [ $# -gt 0 ]; do
  case "$1" in
    --screenshots) shots=${2:?--screenshots needs a folder}; shift 2 ;;
    *) if [ $positional -eq 0 ]; then build=$1; else folder=$1; fi; positional=$((positional + 1)); shift ;;
  esac
done
root=${WINROOT:-${XDG_DATA_HOME:-$HOME/.local/share}/winroot}
export WINROOT=$root
title="日记本"
# The uninstaller as its shortcut in the program group names it (read with lnkinfo), else the
# demo's default folder.
link="$root/c/Documents and Settings/$(id -un)/Start Menu/Programs/$title/unwise.lnk"
target=""
if [ -z "$folder" ] && [ -e "$link" ] && command -v lnkinfo > /dev/null; then
  target=$(lnkinfo "$link" 2>/dev/null | sed -n 's/^[[:space:]]*Local path[[:space:]]*: //p' | head -1)
fi
if [ -n "$target" ]; then
  rest=${target#?:\\}
  folder="$root/c/$(dirname "${rest//\\//}")"
  echo "unwise.lnk points at $target"
elif [ -z "$folder" ]; then
  folder="$root/c/Program Files/Diary"
fi
if [ ! -e "$folder/unwise.exe" ]; then
  echo "demo_unwise: no demo installation ($folder/unwise.exe); run scripts/demo_setup.sh $build first" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "installed by setup (its setup.log, plus unwise.exe, setup.log and the program group's unwise.lnk):"
tr -d '\r' < "$folder/setup.log" | iconv -f GBK -t UTF-8 | sed 's/^/  /'
(cd "$root/c" && find . | LC_ALL=C sort) > "$work/before"
cp "$root/registry.txt" "$work/registry-before" 2>/dev/null || : > "$work/registry-before"

# The first process copies itself to C:\WINDOWS\Temp\glb1a2b.exe, starts the copy and ends; the
# copy shares its output, so the pipe stays open until the copy has ended too.
if [ -n "${DISPLAY:-}" ] && [ -z "$shots" ]; then
  echo "unwise.exe runs on the display $DISPLAY: press 卸载, then 完成."
  WIN_BACKEND=x11 "$folder/unwise.exe" 2>&1 | cat
else
  shots=${shots:-$root/unwise-screenshots}
  mkdir -p "$shots"
  cat > "$work/steps.txt" <<STEPS
wait $title
snapshot $title $shots/before.png
click 1
snapshot $title $shots/after.png
STEPS
  WIN_SCRIPT="$work/steps.txt" "$folder/unwise.exe" 2>&1 | cat
  echo "pictures of the uninstall window: $shots/before.png, $shots/after.png"
  if [ -e "$folder" ]; then
    echo "left in the installation folder (the window listed them; the scripted run left without 全部删除):"
    (cd "$folder" && find . -type f | sed 's|^\./|  |' | sort)
  fi
fi

(cd "$root/c" && find . | LC_ALL=C sort) > "$work/after"
echo "removed from C: by the uninstall:"
comm -23 "$work/before" "$work/after" | sed 's|^\./|  C:/|'
echo "added to C: (the running copy stays in the temporary folder):"
comm -13 "$work/before" "$work/after" | sed 's|^\./|  C:/|'
echo "registry changes:"
diff <(grep -v '^NextKeyId=' "$work/registry-before") <(grep -v '^NextKeyId=' "$root/registry.txt" 2>/dev/null) | sed 's/^/  /' || true
echo "machine root: $root (C: is $root/c)"
