// The ExtractSetups host routine: the network install dialog, shown modally, then the menu entries laid
// out again, since the dialog's actions may have changed what their conditions test.
#include "app/main_window.h"

namespace app {

void TFMain::ScriptExtractSetups() {
    ShowNetworkInstall(
        *this, Ini(), [this] { return GetCurrentLangKey(); }, [this] { UpdateListItems(); });
}

}  // namespace app
