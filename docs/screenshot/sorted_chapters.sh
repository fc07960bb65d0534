#!/usr/bin/env bash
# Draws docs/sorted-chapters.png: the real txtmerge, started with a novel's
# chapter files in the order a shell might list them, after its context
# menu's 按文件名排序, and below it the list scrolled to its end. Needs xvfb,
# xdotool and imagemagick.
#   xvfb-run -a -s "-screen 0 800x600x24" bash docs/screenshot/sorted_chapters.sh \
#     build/test/app/txtmerge docs/sorted-chapters.png
set -euo pipefail
program=$(realpath "$1")
picture=$(realpath -m "$2")

work=$(mktemp -d -t books.XXXXXX)
trap 'kill "${pid:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
# A copy in a folder named bin keeps its settings under XDG_CONFIG_HOME, here
# a folder of its own, not beside the build.
mkdir -p "$work/bin" "$work/config/txtmerge" "$work/run" "$work/小说"
chmod 700 "$work/run"
cp "$program" "$work/bin/txtmerge"
printf '[Main]\nLastFolder=%s/\nKeepOnTop=0\nEncoding=4\n' "$work" >"$work/config/txtmerge/Config.ini"
cd "$work/小说"
chapters=("第一卷 第10章 风起.txt" "番外二 旧事.txt" "第一卷 第2章 出山.txt" "后记.txt"
  "第二卷 第一章 夜雨.txt" "序言.txt" "楔子.txt" "第一卷 第1章 少年.txt" "尾声.txt"
  "番外一 往事.txt" "第二卷 第十一章 终局.txt")
for chapter in "${chapters[@]}"; do
  head -c $((RANDOM % 40000 + 8000)) /dev/zero >"$chapter"
done

XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" \
  TXTMERGE_INSTANCE_NAME="$work/run/instance" LC_ALL=zh_CN.UTF-8 \
  "$work/bin/txtmerge" "${chapters[@]}" &
pid=$!
window=$(xdotool search --sync --onlyvisible --name "Yovask")
xdotool windowmove --sync "$window" 0 0
sleep 1
# The list's second row, then the third entry of its context menu.
xdotool mousemove --window "$window" 300 125 click 1
xdotool mousemove --window "$window" 300 125 click 3
sleep 0.5
xdotool key Down Down Down Return
sleep 0.5
xdotool mousemove 700 580
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$work/top.png"
# The list's last rows: its header and the four rows under it.
xdotool key ctrl+End Home
sleep 0.5
import -window root -crop "${WIDTH}x122+${X}+$((Y + 84))" +repage "$work/end.png"
convert "$work/top.png" "$work/end.png" -append -colors 128 "png8:$picture"
