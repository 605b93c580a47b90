// The ExtractSetups host routine: opens the network install dialog modally, then lays the menu entries
// out again. The dialog is built on its own; until it is, the routine opens nothing.
#include "app/main_window.h"

namespace app {

void TFMain::ScriptExtractSetups() {}

}  // namespace app
