# Helpers of the end-to-end scripts: $1 the program, $2 a work folder, $3 the
# fixture game writer (tests/fixtures/write_game).
set -uo pipefail
PROG="$1"
WORK="$2"
GAME_WRITER="$3"
rm -rf "$WORK"
mkdir -p "$WORK"
export VN_INSTANCE_DIR="$WORK/instances"
mkdir -p "$VN_INSTANCE_DIR"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
expect_status() {  # expect_status WANT GOT WHAT
  [ "$1" = "$2" ] || fail "$3: exit status $2, wanted $1"
}
# finish: the script's verdict (after the sourced helpers' own last
# steps, before_finish, where they have them).
finish() {
  if declare -F before_finish >/dev/null; then before_finish; fi
  if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
  fi
  echo "ok"
}
# A game folder whose START waits for a click, with a CP932 title and an
# (empty) image archive folder.
make_game() {
  "$GAME_WRITER" wait "$1" || fail "the game writer failed"
  printf '[StartUpInfo]\r\nTITLE=%s\r\n' "$(printf 'テスト' | iconv -f utf-8 -t cp932)" >"$1/KOLVEN.SUF"
}
# Fails when FILE (a run's standard error) holds anything but the report of
# MASTOV's missing confirmation pictures: the fixture games other than the
# screens' own come without them, so the quit question (and F3's notice)
# cannot open, which the engine reports before it goes on as without the
# question. $2: a prefix of the failure.
expect_quiet() {
  grep -v -e ' end_k\.ggp の読み込みに失敗しました。$' -e ' q_save\.ggp の読み込みに失敗しました。$' "$1" | grep -q . &&
    fail "${2:-}unexpected output: $(cat "$1")"
}
# programs FOLDER NAME...: companion programs in the game folder that the
# scenario starts (op 9); each adds its name to FOLDER/log.txt.
programs() {
  local folder=$1 n
  shift
  for n in "$@"; do
    printf '#!/bin/sh\necho "$(basename "$0")" >>log.txt\n' >"$folder/$n"
    chmod +x "$folder/$n"
  done
}
# setup_field FILE N: field N (from 1) of the setup file's UserSetup line.
setup_field() { tr -d '\r' <"$1" | sed -n 's/^UserSetup=//p' | cut -d, -f"$2"; }
