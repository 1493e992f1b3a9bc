# Bad game folders and options: a clear message, a non-zero exit, nothing
# written outside the game folder.
source "$(dirname "$0")/lib.sh"
cd "$WORK"

"$PROG" --headless "$WORK/no_such_folder" 2>err.txt
status=$?
[ "$status" -ne 0 ] || fail "a missing folder ran"
grep -q "not a readable game folder" err.txt || fail "no message for a missing folder: $(cat err.txt)"

mkdir -p locked
chmod 000 locked
if [ "$(id -u)" -ne 0 ]; then
  "$PROG" --headless locked 2>err.txt
  [ $? -ne 0 ] || fail "an unreadable folder ran"
fi
chmod 755 locked

mkdir -p binary
head -c 300 /dev/urandom | tr -d '\n' >binary/KOLVEN.SUF
printf '\0\1\2' >>binary/KOLVEN.SUF
cp binary/KOLVEN.SUF before.bin
"$PROG" --headless --max-ms 100 binary 2>err.txt
[ $? -ne 0 ] || fail "a setup file that is not text was taken"
grep -q "KOLVEN.SUF" err.txt || fail "no message names the setup file: $(cat err.txt)"
cmp -s before.bin binary/KOLVEN.SUF || fail "the refused setup file was changed"

long="$WORK/$(printf 'x%.0s' $(seq 1 250))"
deep="$long"
for i in $(seq 1 17); do deep="$deep/$(printf 'y%.0s' $(seq 1 240))"; done
"$PROG" --headless "$deep" 2>err.txt
[ $? -ne 0 ] || fail "an over-long path ran"
grep -q "too long" err.txt || fail "no message for the long path: $(cat err.txt)"

"$PROG" --headless --max-ms abc . 2>err.txt
[ $? -ne 0 ] || fail "a bad --max-ms was taken"
printf '10 jump\n' >bad_input.txt
mkdir -p g && "$PROG" --headless --input bad_input.txt g 2>err.txt
[ $? -ne 0 ] || fail "a bad input script was taken"
grep -q "line 1" err.txt || fail "the bad input line is not named"

# Nothing but what the runs made is in the work folder.
extra=$(ls -A "$WORK" | grep -v -E '^(instances|locked|binary|before.bin|err.txt|bad_input.txt|g|x+)$' || true)
[ -z "$extra" ] || fail "unexpected files: $extra"
finish
