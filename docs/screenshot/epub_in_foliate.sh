#!/usr/bin/env bash
# Draws docs/epub-in-foliate.png: a novel's files merged into a book by
# txtmerge-cli, open in Foliate with its table of contents shown. Needs xvfb,
# foliate, xdotool and imagemagick.
#   xvfb-run -a -s "-screen 0 1024x768x24" bash docs/screenshot/epub_in_foliate.sh \
#     build/test/cli/txtmerge-cli docs/epub-in-foliate.png
set -euo pipefail
cli=$(realpath "$1")
picture=$(realpath -m "$2")

work=$(mktemp -d -t book.XXXXXX)
trap 'kill "${pid:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
# Foliate keeps its settings and library under HOME and the XDG folders:
# folders of their own here.
mkdir -p "$work/home" "$work/小说"
cd "$work/小说"
paragraph() {
  printf '　　雪下了一夜，山路早已看不清了。他把斗笠压低，一步一步往上走，身后的脚印很快又被新雪盖住。\n'
  printf '　　“前面就是山神庙。”同行的人说，“今晚在那里歇脚吧。”\n\n'
}
{
  paragraph
  for chapter in 一 二 三; do
    printf '第%s章 风雪\n' "$chapter"
    for _ in 1 2 3; do paragraph; done
  done
} >"第一卷 风起.txt"
{
  for chapter in 四 五; do
    printf '第%s章 夜奔\n' "$chapter"
    for _ in 1 2 3; do paragraph; done
  done
} >"第二卷 云涌.txt"
printf '　　故事讲完了。\n' >"后记.txt"
"$cli" --add-name -e UTF-8 --title 雪山 --author 无名氏 -o "$work/雪山.epub" \
  "第一卷 风起.txt" "第二卷 云涌.txt" "后记.txt"

HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
  XDG_CACHE_HOME="$work/home/.cache" foliate "$work/雪山.epub" 2>/dev/null &
pid=$!
# The book is laid out by a web view: give it time.
sleep "${FOLIATE_WAIT:-20}"
window=$(xdotool search --onlyvisible --name '雪山|Foliate' | tail -1)
xdotool windowmove --sync "$window" 0 0 || true
xdotool windowsize --sync "$window" 1000 700 || true
# The table of contents in the sidebar, as a reader opens it.
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window" || true
xdotool key F9 || true
sleep 3
import -window root -crop 1000x700+0+0 +repage -colors 128 "png8:$picture"
