#!/usr/bin/env bash
# Checks the two manual pages as a reader meets them: no troff warning and
# every Chinese character kept, in a UTF-8 locale and in the C locale of a
# new account without LANG (there as its code point, <U+7B2C>), the rule for
# folders named bin under FILES, and the examples of the common uses.
# Needs man-db (and groff-base with it); exits 77 (skipped) without it.
#   tests/packaging/manpages_test.sh FOLDER   (holding txtmerge.1[.gz] and txtmerge-cli.1[.gz])
folder=${1:?usage: manpages_test.sh FOLDER}
if ! command -v man >/dev/null || ! command -v groff >/dev/null; then
  echo "manpages_test: skipped, man-db or groff is not installed" >&2
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The page in locale, its lines joined, so that a phrase is found wherever
# the lines broke.
read_page() {
  local page=$1 locale=$2
  env -u LANG -u LANGUAGE LC_ALL=$locale MANWIDTH=80 man --warnings -l "$page" \
    2>"$work/warnings" | tr -s ' \n' '  '
}

page_of() {
  if [[ -f $folder/$1.1.gz ]]; then echo "$folder/$1.1.gz"; else echo "$folder/$1.1"; fi
}

for name in txtmerge txtmerge-cli; do
  page=$(page_of "$name")
  [[ -f $page ]] || {
    fail "no page $name.1 in $folder"
    continue
  }
  for locale in C.UTF-8 C; do
    text=$(read_page "$page" "$locale")
    [[ -s $work/warnings ]] && fail "$name in $locale: $(cat "$work/warnings")"
    case $locale in
    C.UTF-8) chapters='第*章.txt' ;;
    C) chapters='<U+7B2C>*<U+7AE0>.txt' ;;
    esac
    [[ $text == *"$chapters"* ]] || fail "$name in $locale does not show $chapters"
    [[ $text == *"EXAMPLES"*"-print0"*"GBK"* || $text == *"EXAMPLES"*"GBK"*"-print0"* ]] ||
      fail "$name in $locale lacks the examples (find -print0, GBK chapters)"
  done
  zcat -f "$page" >"$work/page"
  for device in utf8 ascii; do
    warnings=$(groff -ww -man -T"$device" -k -z "$work/page" 2>&1)
    [[ -z $warnings ]] || fail "groff -ww -T$device $name: $warnings"
  done
done
files=$(read_page "$(page_of txtmerge)" C.UTF-8)
[[ $files == *"FILES"*"not named bin"*"ENVIRONMENT"* ]] ||
  fail "txtmerge(1) FILES does not give the rule for folders named bin"

if ((failures > 0)); then
  echo "manpages_test: $failures failed" >&2
  exit 1
fi
echo "manpages_test: passed"
