// The help and goodbye screens: text windows of the layout table with a
// fixed text. The help window waits for one key; the goodbye window stays
// five seconds or until a key is pressed.
#include "setup/krav_set.h"

namespace krav::setup {

void showHelpScreen(KravSet& s) {
  s.layout.restore(LayoutRow::Help);
  showTextWindow(s);
}

void showGoodbyeScreen(KravSet& s) {
  s.layout.restore(LayoutRow::Goodbye);
  showTextWindow(s);
}

}  // namespace krav::setup
