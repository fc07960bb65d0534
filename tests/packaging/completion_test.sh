#!/usr/bin/env bash
# Checks what the bash completion of txtmerge-cli offers, by calling its
# function the way bash does on Tab, in a temporary folder of sample files.
# Needs the bash-completion package; exits 77 (skipped) without it.
here=$(cd "$(dirname "$0")" && pwd)
library=/usr/share/bash-completion/bash_completion
if [[ ! -r $library ]]; then
  echo "completion_test: skipped, bash-completion is not installed" >&2
  exit 77
fi
# shellcheck source=/dev/null
source "$library"
# shellcheck source=/dev/null
source "$here/../../packaging/txtmerge-cli.bash-completion"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir "a folder"
touch one.txt TWO.TXT three.rtf notes.md "with space.txt"

failures=0
# expect REPLIES WORD...: the words after txtmerge-cli, the last one being
# completed; REPLIES are the offers, sorted, each followed by "|".
expect() {
  local expected=$1
  shift
  COMP_WORDS=(txtmerge-cli "$@")
  COMP_CWORD=$#
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _txtmerge_cli txtmerge-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local actual
  actual=$(printf '%s|' "${COMPREPLY[@]}" | tr '|' '\n' | LC_ALL=C sort | sed '/^$/d' | tr '\n' '|')
  if [[ $actual != "$expected" ]]; then
    echo "FAIL: txtmerge-cli $*<Tab>" >&2
    echo "  expected: $expected" >&2
    echo "  actual:   $actual" >&2
    failures=$((failures + 1))
  fi
}

all_files="TWO.TXT|a folder|notes.md|one.txt|three.rtf|with space.txt|"
text_files="TWO.TXT|a folder|one.txt|three.rtf|with space.txt|"

expect "--add-blank-line|--add-name|" --add
expect "--|--add-blank-line|--add-name|--author|--encoding|--files-from|--format|--help|--input-encoding|--memory|--null|--output|--remove-duplicates|--sort|--temporary-directory|--title|--verbose|--version|" --
expect "--|--add-blank-line|--add-name|--author|--encoding|--files-from|--format|--help|--input-encoding|--memory|--null|--output|--remove-duplicates|--sort|--temporary-directory|--title|--verbose|--version|-0|-T|-e|-h|-o|-v|" -o out.txt -
expect "name|" --sort ""
expect "name|" --sort=n
expect "" --sort x
expect "epub|txt|" --format ""
expect "epub|" --format=e
expect "" --title ""
expect "" --author ""
expect "a folder|" -T ""
expect "" --memory ""
expect "ANSI|ASCII|UTF-7|UTF-8|Unicode|Unicode big endian|" -e ""
expect "UTF-7|UTF-8|Unicode|Unicode big endian|" -e u
expect "UTF-7|UTF-8|" --encoding utf
expect "Unicode|Unicode big endian|" --encoding=uNI
expect "Unicode big endian|" -e '"Unicode b'
expect "Unicode big endian|" -e 'Unicode\ b'
expect "" -e utf-16
expect "ANSI|ASCII|UTF-7|UTF-8|Unicode|Unicode big endian|auto|" --input-encoding ""
expect "ANSI|ASCII|auto|" --input-encoding=A
expect "$all_files" -o ""
expect "$all_files" --output=""
expect "$all_files" --files-from ""
expect "$text_files" ""
expect "$text_files" -e UTF-8 one.txt ""
expect "$text_files" -- ""
expect "" -- --add
expect "" --version ""

if ((failures > 0)); then
  echo "completion_test: $failures failed" >&2
  exit 1
fi
echo "completion_test: passed"
