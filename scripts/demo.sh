#!/usr/bin/env bash
# The main job: sets up the machine root for a first run of the diary (its database with the account
# "Diary") and packs a sample installation into a KMRW container, then says where everything is.
set -euo pipefail
build=${1:-build/gcc}
root=${WINROOT:-${XDG_DATA_HOME:-$HOME/.local/share}/winroot}
export WINROOT=$root
mkdir -p "$root"

db='C:\Program Files\Diary\DATA\Diary.mdb'
if [ -e "$root/c/Program Files/Diary/DATA/Diary.mdb" ]; then
  echo "diary database: already there ($db)"
elif [ -t 0 ]; then
  echo "Creating the diary's database $db with the account \"Diary\"."
  "$build/tools/dbmaker/dbmaker" create "$db" Diary
else
  echo "Creating the diary's database $db without accounts (no terminal to ask for a password);"
  echo "add one later with: $build/tools/dbmaker/dbmaker adduser '$db' Diary"
  "$build/tools/dbmaker/dbmaker" create "$db"
fi

sample=$(mktemp -d)
trap 'rm -rf "$sample"' EXIT
printf 'Sample read-me of the demo installation.\r\n' > "$sample/readme.txt"
"$build/tools/pack/pack" kmrw --input "$sample/readme.txt" --name readme.txt --output "$root/c/sample.kmrw"
echo "packed: C:\\sample.kmrw ($(stat -c %s "$root/c/sample.kmrw") bytes)"
echo "machine root: $root (C: is $root/c)"
