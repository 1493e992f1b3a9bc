# MASTOV's transitions through the program: shots in the middle of op 87's
# cross-fade (code 17), two bands from the edges (23) and staggered strips
# (26) are frames the rules give from the game's two pictures (the checker
# finds the level, band width or counted time that makes each), shots
# after each are the new picture. Then op 94 cross-fades the same way beside
# the music's fade-in, streamed and from the CD (the music's pass runs at
# each poll of the fade); the wipe (code 1) and the mosaic (9) are shot in
# their middle, the blinds (13), which never look at the input, before and
# after; and the game runs to its end: every wait ended.
source "$(dirname "$0")/lib.sh"
CHECK="$(dirname "$GAME_WRITER")/check_mastov_shot"
game="$WORK/game"
"$GAME_WRITER" transitions "$game" || fail "the game writer failed"
tone() {  # tone FILE SECONDS HERTZ: a sine as Ogg Vorbis, 22050 Hz stereo
  sox -n -r 22050 -c 2 -b 16 "$WORK/tone.wav" synth "$2" sine "$3" vol 0.5 &&
    oggenc -Q -o "$1" "$WORK/tone.wav" || fail "no tone $1"
}
music=300 cd=1200
tone "$game/WMSC/BGM01.OGG" 3 $music
mkdir -p "$game/CDDA"
tone "$game/CDDA/TRACK02.OGG" 5 $cd
{
  echo "150 shot $WORK/old.bmp"
  echo "520 shot $WORK/crossfade.bmp"
  echo "850 shot $WORK/new17.bmp"
  echo "1200 shot $WORK/bands.bmp"
  echo "1550 shot $WORK/new23.bmp"
  echo "1920 shot $WORK/strips.bmp"
  echo "2250 shot $WORK/new26.bmp"
  echo "2700 shot $WORK/crossfade94.bmp"
  echo "3250 shot $WORK/new94.bmp"
  echo "3700 shot $WORK/crossfade94cd.bmp"
  echo "4250 shot $WORK/new94cd.bmp"
  echo "4850 shot $WORK/wipe.bmp"
  echo "5150 shot $WORK/new1.bmp"
  echo "5750 shot $WORK/mosaic.bmp"
  echo "6450 shot $WORK/new9.bmp"
  echo "6750 shot $WORK/old13.bmp"
  echo "7900 shot $WORK/new13.bmp"
} >"$WORK/input.txt"
timeout 120 "$PROG" --headless --input "$WORK/input.txt" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the transition run"
expect_quiet "$WORK/err.txt"
for s in old:old crossfade:crossfade new:new17 bands:bands new:new23 strips:strips new:new26 \
  crossfade:crossfade94 new:new94 crossfade:crossfade94cd new:new94cd wipe:wipe new:new1 mosaic:mosaic \
  new:new9 old:old13 new:new13; do
  kind=${s%%:*} file=${s#*:}
  out=$("$CHECK" "$kind" "$WORK/$file.bmp") || fail "$file.bmp is no $kind frame: $out"
  echo "$file: $out"
done

finish
