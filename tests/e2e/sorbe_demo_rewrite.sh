# SORBE's demo folder written again by a later build keeps what the player
# made in it: a play's save file byte for byte, and the window place and
# user settings the program wrote into SORBE.SUF; the rest is the demo's.
#   $1 the program, $2 a work folder, $3 the demo game folder, $4 sorbe_demo_writer
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/lib.sh"  # PROG, WORK (made afresh), fail and finish
DEMO="$3"
WRITER="$4"
game="$WORK/game"
cp -r "$DEMO" "$game" || fail "no demo folder at $DEMO"
# The writer's media, as the build made them, taken from the demo itself.
mkdir -p "$WORK/media"
for f in QVMSC/BGM01.OGG QVSE/SE01.OGG VOICE/V001.OGG XMOVIE.AVI QVMSC/M01.WAV QVSE/SETEST.WAV QVSE/SE02.OGG \
  VOICE/V003.OGG QVSE/SE03.WAV; do
  cp "$game/$f" "$WORK/media/" || fail "no $f in the demo"
done

# A play: the persistent sections in the save file, the settings at the end.
timeout 60 "$PROG" --headless --max-ms 3000 "$game" 2>/dev/null
expect_status 0 $? "the play"
[ -s "$game/SORBE.SAV" ] || fail "the play left no save file"
sed -i 's/^UserSetup=.*/UserSetup=0,1,1,1,100,90,64,3,1\r/' "$game/SORBE.SUF"
grep -q '^UserSetup=0,1,1,1,100,90,64,3,1' "$game/SORBE.SUF" || fail "no user line to change: $(cat "$game/SORBE.SUF")"
cp "$game/SORBE.SAV" "$WORK/played.sav"
cp "$game/SORBE.SUF" "$WORK/played.suf"
rm "$game/QVSNR/TITLE.ISF"

"$WRITER" "$game" "$WORK/media" || fail "the writer failed"
cmp -s "$WORK/played.sav" "$game/SORBE.SAV" || fail "the save file changed"
[ -s "$game/QVSNR/TITLE.ISF" ] || fail "the demo's own files were not written again"
for key in UserSetup WndPos; do
  want=$(grep "^$key=" "$WORK/played.suf")
  [ -n "$want" ] || fail "the play wrote no $key"
  grep -qF "$want" "$game/SORBE.SUF" || fail "$key lost: $(cat "$game/SORBE.SUF")"
done
grep -q '^TITLE=' "$game/SORBE.SUF" || fail "the demo's title lost: $(cat "$game/SORBE.SUF")"
# A fresh folder gets the demo's setup file alone.
"$WRITER" "$WORK/fresh" "$WORK/media" || fail "the writer failed on a fresh folder"
[ ! -e "$WORK/fresh/SORBE.SAV" ] || fail "a fresh folder has a save file"
grep -q 'UserSetup' "$WORK/fresh/SORBE.SUF" && fail "a fresh folder has user settings"
finish
