#!/usr/bin/env bash
# Builds a demo setup program with the packing tool and runs it.
#
#   bash scripts/demo_setup.sh [BUILD_DIR] [--screenshots DIR]
#
# With a display (DISPLAY set) the setup runs on it (WIN_BACKEND=x11) for a person to click through.
# Without one, or with --screenshots, it runs headless from a script that walks the wizard and saves
# pictures of every step into DIR (default: $WINROOT/setup-screenshots). Either way the demo ends
# installed in the machine root ($WINROOT, default ~/.local/share/winroot), and the script says where.
#
# The files of the demo are listed in FILES below, one "source|name|keys" a line; keys are manifest
# lines ("folder=...; packed=TRUE; shortcuts=7"), see tools/README.md.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/gcc
shots=""
while [ $# -gt 0 ]; do
  case "$1" in
    --screenshots) shots=${2:?--screenshots needs a folder}; shift 2 ;;
    *) build=$1; shift ;;
  esac
done
[ -d "$build" ] || { echo "demo_setup: no build folder $build; build first" >&2; exit 1; }
build=$(cd "$build" && pwd)
root=${WINROOT:-${XDG_DATA_HOME:-$HOME/.local/share}/winroot}
export WINROOT=$root
mkdir -p "$root/c"

setup_image=$build/setup/setup.exe
pack=$build/tools/pack/pack
dbmaker=$build/tools/dbmaker/dbmaker
art=$build/artwork/demo
for f in "$setup_image" "$pack" "$dbmaker" "$build/diary/diary.exe" "$art/side.bmp" "$art/splash.bmp" "$art/backdrop.bmp" "$build/artwork/setup.ico"; do
  [ -e "$f" ] || { echo "demo_setup: $f is missing; build first (cmake --build $build)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
title="日记本"

# ---- the files of the installation ----
FILES=()
FILES+=("$build/diary/diary.exe|diary.exe|shortcuts=7; packed=TRUE; description=日记本")
program='INSTALL\diary.exe'
# The diary's empty database (no accounts yet), installed only where none is there, so a
# reinstallation keeps the diary's entries.
"$dbmaker" create "$work/Diary.mdb" 2> "$work/dbmaker.err" || { cat "$work/dbmaker.err" >&2; exit 1; }
FILES+=("$work/Diary.mdb|Diary.mdb|subfolder=DATA; copy=NOTEXIST_COPY")
printf '日记本 演示安装\r\n\r\n这是演示安装程序安装的自述文件。\r\n' > "$work/readme.txt"
FILES+=("$work/readme.txt|readme.txt|copy=ASK_COPY")
printf '许可协议\n\n1. 本软件为演示用途。\n2. 您可以自由地安装和卸载。\n3. 作者不对使用结果负责。\n' > "$work/license.txt"

{
  cat <<EOF
[page1]
text1 = 欢迎使用日记本安装程序
text2 = 本程序将把日记本安装到您的计算机中。
text3 = 安装前请关闭其他正在运行的程序。
text5 = 单击"下一步"继续。
[page2]
text1 = 请仔细阅读下面的许可协议。
text2 = 您接受协议的全部条款吗?
agreement-file = license.txt
[page3]
text1 = 请选择日记本的安装目录。
text2 = 安装程序将把文件安装到下面的文件夹中。
text3 = 要安装到其他文件夹, 请单击"浏览"。
text4 = 目标文件夹:
[page4]
text1 = 正在安装日记本, 请稍候...
[page5]
text1 = 日记本已经安装完成。
text2 = 请选择要创建的快捷方式。
text3 = 单击"完成"退出安装程序。
[general]
title = $title
readme = INSTALL\\readme.txt
program = $program
side-picture = $art/side.bmp
icon = $build/artwork/setup.ico
type1-ext = dia
type1-program = $program
[window]
backdrop = TRUE
backdrop-picture = $art/backdrop.bmp
backdrop-caption = 日记本 安装程序
backdrop-colour = 4210752
splash-picture = $art/splash.bmp
preparing-caption = 安装向导
preparing-text = 日记本安装程序正在准备安装向导, 请稍候...
splash-time = 1500
[registry]
software-key = Diary
company = 日记本工作室
key1 = HKEY_CURRENT_USER|Software\\Diary
EOF
  for f in "${FILES[@]}"; do
    IFS='|' read -r source name keys <<<"$f"
    printf '[file]\nsource = %s\nname = %s\n' "$source" "$name"
    IFS=';' read -ra pairs <<<"$keys"
    for p in "${pairs[@]}"; do
      p=$(echo "$p" | sed 's/^ *//; s/ *$//')
      [ -n "$p" ] && printf '%s = %s\n' "${p%%=*}" "${p#*=}"
    done
  done
} > "$work/setup.ini"

mkdir -p "$root/c/Downloads"
"$pack" setup --manifest "$work/setup.ini" --image "$setup_image" --output "$root/c/Downloads/setup.exe"
echo "demo setup: C:\\Downloads\\setup.exe ($root/c/Downloads/setup.exe)"

# The diary finds its database in DATA\Diary.mdb beside it; scripts/demo.sh makes that database in
# C:\Program Files\Diary, so the demo installs there.
folder='C:\Program Files\Diary'
installed="$root/c/Program Files/Diary"
if [ -z "$shots" ] && [ -n "${DISPLAY:-}" ] && [ -z "${WIN_SCRIPT:-}" ]; then
  echo "running it on the display $DISPLAY (choose $folder on the destination page to use the diary's database)"
  WIN_BACKEND=x11 "$root/c/Downloads/setup.exe"
else
  shots=${shots:-$root/setup-screenshots}
  mkdir -p "$shots"
  shots=$(cd "$shots" && pwd)
  # An earlier read-me in the installation folder, so that the overwrite question shows during the run.
  mkdir -p "$installed"
  [ -e "$installed/readme.txt" ] || printf 'old\r\n' > "$installed/readme.txt"
  cat > "$work/steps.txt" <<EOF
# the splash with its preparing box
wait 安装向导
snapshot screen $shots/splash.png
# the backdrop with the wizard above it
wait $title
snapshot screen $shots/backdrop.png
snapshot $title $shots/page1-welcome.png
click 12324
snapshot $title $shots/page2-agreement.png
click 1001
snapshot $title $shots/page2-accepted.png
click 12324
click 1000
key Ctrl+A
type $folder
snapshot $title $shots/page3-destination.png
click 2
snapshot screen $shots/question-cancel.png
answer 继续安装
click 12324
# the run asks before it overwrites the read-me: the copying page behind the question
snapshot screen $shots/page4-copying.png
answer 覆盖
snapshot $title $shots/page5-finish.png
click 12325
EOF
  WIN_SCRIPT="$work/steps.txt" WIN_BACKEND=headless "$root/c/Downloads/setup.exe"
  echo "screenshots: $shots"
fi
if [ ! -e "$installed/unwise.exe" ] && [ -e "$root/c/Program Files/$title/unwise.exe" ]; then
  folder="C:\\Program Files\\$title"
  installed="$root/c/Program Files/$title"
fi
if [ -e "$installed/unwise.exe" ]; then
  echo "installed: $folder ($installed)"
  # A caller that goes on with the installed copy learns its host folder here.
  if [ -n "${DEMO_INSTALLED_REPORT:-}" ]; then printf '%s\n%s\n' "$installed" "$folder" > "$DEMO_INSTALLED_REPORT"; fi
else
  echo "setup ended without installing"
fi
