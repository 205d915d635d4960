#!/usr/bin/env bash
# Runs an installed diary.exe on its database.
#
#   demo_diary.sh DIARY_EXE DATABASE [PICTURES_DIR]
#
# DIARY_EXE is the host path of the installed program, DATABASE the Windows path of its
# DATA\Diary.mdb (for example 'C:\Program Files\Diary\DATA\Diary.mdb'). The database maker is
# $DBMAKER (default build/run/tools/dbmaker/dbmaker).
#
# With WIN_BACKEND=x11 and DISPLAY set, the diary opens on the display for a person to use.
# Otherwise it runs headless from a script: it logs in as the account "Demo" (given a fresh random
# password by the database maker for this run), writes an entry, finds it by its day, by a date
# range and by a keyword, and writes pictures of its windows into PICTURES_DIR (default
# $WINROOT/diary-demo).
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: demo_diary.sh DIARY_EXE DATABASE [PICTURES_DIR]" >&2
  exit 1
fi
exe=$1
db=$2
root=${WINROOT:-${XDG_DATA_HOME:-$HOME/.local/share}/winroot}
export WINROOT=$root
shots=${3:-$root/diary-demo}
dbmaker=${DBMAKER:-build/run/tools/dbmaker/dbmaker}

if [ "${WIN_BACKEND:-}" = x11 ] && [ -n "${DISPLAY:-}" ]; then
  echo "diary: opening $exe on display $DISPLAY"
  WIN_CLOCK=real "$exe"
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 700 "$work"
# A password for this run only, given to the database maker on its standard input.
password=$(head -c 12 /dev/urandom | base64 | tr -d '/+=' | head -c 12)
printf '%s\n' "$password" > "$work/pw"
if ! "$dbmaker" adduser "$db" Demo < "$work/pw" 2> "$work/err"; then
  "$dbmaker" passwd "$db" Demo < "$work/pw" 2>> "$work/err" || { cat "$work/err" >&2; exit 1; }
fi
mkdir -p "$shots"

main='"      Tessivar本"'
cat > "$work/steps.txt" <<EOF
wait LoginF
snapshot LoginF $shots/login.png
click Edit1
key End
key Backspace
key Backspace
key Backspace
key Backspace
key Backspace
type Demo
click 确定
wait Error
expect-box 密码错误!
snapshot screen $shots/error-box.png
answer OK
type $password
click 确定
wait $main
snapshot $main $shots/main.png
hover 修改密码
timer 700
wait 修改登录密码
snapshot screen $shots/main-hint.png
click 新建日记
wait 新建日记
type 今天天气很好，和朋友去爬山，山顶上开满了野花。
snapshot 新建日记 $shots/new.png
click 保存
wait diary
expect-box 保存成功!
snapshot screen $shots/box.png
answer OK
click 关闭
click 整理日记
wait 整理日记
click 选择查询
key Tab
type 2004
key Tab
type 8
key Tab
type 5
click BitBtn5
snapshot 整理日记 $shots/edit-day.png
click 阶段查询
key Tab
type 2004
key Tab
type 8
key Tab
type 1
key Tab
type 2004
key Tab
type 8
key Tab
type 31
click BitBtn1
snapshot 整理日记 $shots/edit-range.png
click 模糊查询
click Edit4
type 野花
click BitBtn11
expect-text DBMemo3 今天天气很好，和朋友去爬山，山顶上开满了野花。
snapshot 整理日记 $shots/edit-keyword.png
click SpeedButton5
click 修改密码
wait 更改密码
snapshot 更改密码 $shots/changepw.png
click 取消
click 关于
wait 关于...
snapshot 关于... $shots/about.png
click X
click 退出
timer 3000
exit 3
EOF
# A fixed day, so the searches know where to look (the year selectors offer 2000 to 2010).
if WIN_BACKEND=headless WIN_NOW='2004-08-05 09:30:00' WIN_SCRIPT="$work/steps.txt" "$exe" > "$work/out" 2>&1; then
  echo "diary: logged in, wrote an entry and found it by its day, its month and a keyword"
  echo "diary: pictures of its windows in $shots"
else
  echo "diary: the scripted run failed:" >&2
  cat "$work/out" >&2
  exit 1
fi
