// FileWatch: tells when one of a few files has been saved and the save has settled, by looking at
// their stamps (size and last write time) each time it is asked. A timer that asks a few times a second
// is all the preview needs, and it behaves the same on Windows and under Wine, where change
// notifications on a mapped Linux folder are not to be relied on.
//
// Settled means what the configuration reader means by it (config::SettleTime): the new write time lies
// SettleTime before now, or the same stamps have been seen for SettleTime. An editor that writes a file
// in several steps, or saves it twice within the same tick of the file system's clock, is thus read once
// it is done, not half-way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/config/file_source.h"

namespace preview {

class FileWatch {
public:
    // files must outlive the watch. The files' stamps now are the starting point: only later changes count.
    FileWatch(const config::FileSource& files, std::vector<std::u16string> paths);

    // Looks at every file once. True when, since the last true (or the start), a file was written,
    // created or removed and that change has settled; the change is then taken as seen.
    bool Poll();

    const std::vector<std::u16string>& Paths() const { return paths_; }

private:
    using Stamps = std::vector<std::optional<config::FileStamp>>;
    Stamps Look() const;
    bool Settled(const Stamps& now, std::int64_t time) const;

    const config::FileSource& files_;
    std::vector<std::u16string> paths_;
    Stamps accepted_;            // the stamps of the last change reported (or of the start)
    Stamps seen_;                // the stamps of the last look
    std::int64_t seenSince_ = 0; // since when (source clock) seen_ has not changed
};

}  // namespace preview
