// The write-access probe of the network install dialog: can a file be created in the program's folder?
//
// The answer comes from trying: a file named after a new GUID is created delete-on-close and closed at
// once, so nothing is written and nothing stays behind. Whatever keeps it from being created (a
// read-only medium, denied access, a missing folder, too long a path) means "not writable".
#pragma once

#include <string>

namespace platform {

// Probes the folder of the program file. Raises OsError when the program's path cannot be read.
bool CanWriteToSetupFolder();

// Probes folder; a trailing "\" may be given or not.
bool CanWriteToFolder(const std::u16string& folder);

}  // namespace platform
