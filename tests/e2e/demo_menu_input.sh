# The popup menu's part of the whole play (sourced by bash): pmenu_input BASE
# prints the input lines that play it from the moment the story calls PMENU
# (BASE ms; the menu opens then): the first scenario item (PPMENU1's page,
# a click, the menu again), then プロパティ: the scenario's option page by
# its tab, its third radio, its check box and one page step right on its
# slider, then OK; the story goes on. PMENU_MS: the ms after BASE by which
# the part has returned.
PMENU_MS=3400
pmenu_input() {
  local b=$1
  echo "$((b + 300)) key y"            # あらすじ(&Y): PPMENU1
  echo "$((b + 1300)) click 100 240"   # its page read: the menu again
  echo "$((b + 1800)) key p"           # プロパティ(&P): the settings sheet
  echo "$((b + 2200)) click 254 97"    # the tab of the scenario's page
  echo "$((b + 2500)) click 377 144"   # ミナちゃん
  echo "$((b + 2700)) click 167 186"   # 星空を見せる
  echo "$((b + 2900)) click 440 233"   # the slider, a page step right
  echo "$((b + 3100)) click 265 398"   # OK
}
