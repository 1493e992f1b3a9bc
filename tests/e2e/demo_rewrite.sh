# A demo folder written again by a later build keeps what the player made in
# it: a play's save file byte for byte, and the window place and user
# settings the program wrote into its setup file; the rest, the setup
# file's own lines among it, is the demo's as the build writes it.
#   $1 the program, $2 a work folder, $3 the demo game folder, $4 its writer,
#   $5 the writer's media folder, $6 the program's file name stem (KOLVEN),
#   $7 a file of the demo's (in the folder) the writer makes, $8 (if given)
#   the writer's first argument, the program's name (trenk2_demo_writer's)
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/lib.sh"  # PROG, WORK (made afresh), fail and finish
DEMO="$3"
WRITER="$4"
MEDIA="$5"
SAV="$6.SAV"
SUF="$6.SUF"
OWN="$7"
NAME_ARG=("${@:8}")
write() { "$WRITER" "${NAME_ARG[@]}" "$@"; }
game="$WORK/game"
# A fresh folder gets the demo's setup file alone; the play starts from it
# and from no save file, whatever the build's folder kept of a player's.
write "$WORK/fresh" "$MEDIA" || fail "the writer failed on a fresh folder"
[ ! -e "$WORK/fresh/$SAV" ] || fail "a fresh folder has a save file"
tr -d '\r' <"$WORK/fresh/$SUF" | grep -q -e '^UserSetup=.' -e '^WndPos=' && fail "a fresh folder has user settings"
cp -r "$DEMO" "$game" || fail "no demo folder at $DEMO"
rm -f "$game/$SAV"
cp "$WORK/fresh/$SUF" "$game/$SUF"

# A play: the save file made, the settings written back at the end; then
# the player's own choice of settings, and a line of the demo's spoilt.
timeout 60 "$PROG" --headless --max-ms 3000 "$game" 2>/dev/null
expect_status 0 $? "the play"
[ -s "$game/$SAV" ] || fail "the play left no save file"
sed -i 's/^UserSetup=.*/UserSetup=0,1,0,1,100,90,64,2,1\r/;s/^TITLE=.*/TITLE=old\r/' "$game/$SUF"
grep -q '^UserSetup=0,1,0,1,100,90,64,2,1' "$game/$SUF" || fail "no user line to change: $(cat "$game/$SUF")"
cp "$game/$SAV" "$WORK/played.sav"
cp "$game/$SUF" "$WORK/played.suf"
rm "$game/$OWN"

write "$game" "$MEDIA" || fail "the writer failed"
cmp -s "$WORK/played.sav" "$game/$SAV" || fail "the save file changed"
[ -s "$game/$OWN" ] || fail "the demo's own files were not written again"
for key in UserSetup WndPos; do
  want=$(grep -a "^$key=" "$WORK/played.suf")
  [ -n "$want" ] || fail "the play wrote no $key"
  grep -aqF "$want" "$game/$SUF" || fail "$key lost: $(cat "$game/$SUF")"
done
want=$(grep -a '^TITLE=' "$WORK/fresh/$SUF")
[ -n "$want" ] || fail "the fresh setup file has no title"
grep -aqF "$want" "$game/$SUF" || fail "the demo's title not written again: $(cat "$game/$SUF")"
finish
