# Helpers of the end-to-end scripts that probe shots (24-bit BMP files of
# 640 x 480 in $WORK, named without ".bmp"). Source after lib.sh.
# pixel SHOT X Y: the colour there as RRGGBB.
pixel() {
  od -An -tu1 -j $((54 + ((479 - $3) * 640 + $2) * 3)) -N3 "$WORK/$1.bmp" | awk '{printf "%02X%02X%02X\n", $3, $2, $1}'
}
# near SHOT X Y RRGGBB WHAT: fails with WHAT unless within 2 in each colour.
near() {
  local got i d
  got=$(pixel "$1" "$2" "$3")
  for i in 0 2 4; do
    d=$((16#${got:i:2} - 16#${4:i:2}))
    if [ $d -gt 2 ] || [ $d -lt -2 ]; then
      fail "$5: $got at ($2, $3) in $1, wanted $4"
      return
    fi
  done
}
# part N: the flat colour of part N of the screens' fixture art.
part() { printf '%06X' $((0x800000 | $1 << 8 | 0x40)); }
