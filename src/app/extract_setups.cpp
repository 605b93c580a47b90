// The ExtractSetups host routine: the network install dialog, shown modally, then the menu entries laid
// out again, since the dialog's actions may have changed what their conditions test.
#include <stdexcept>

#include "app/main_window.h"

namespace app {

void TFMain::ScriptExtractSetups() {
    if (!FIniFile) throw std::runtime_error("The setup configuration file is not open.");
    ShowNetworkInstall(
        *this, *FIniFile, [this] { return GetCurrentLangKey(); }, [this] { UpdateListItems(); });
}

}  // namespace app
