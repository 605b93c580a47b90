/*
 * Poll compares fresh stamps with two remembered sets: accepted_, the state last reported, and
 * seen_, the previous look, whose age shows whether a change has come to rest.
 */
#include "file_watch.h"

#include <algorithm>

#include "core/config/ini_file.h"

namespace preview {

FileWatch::FileWatch(const config::FileSource& files, std::vector<std::u16string> paths)
    : files_(files), paths_(std::move(paths)) {
    accepted_ = Look();
    seen_ = accepted_;
    seenSince_ = files_.Now();
}

FileWatch::Stamps FileWatch::Look() const {
    Stamps stamps;
    stamps.reserve(paths_.size());
    for (const std::u16string& path : paths_) stamps.push_back(files_.Stamp(path));
    return stamps;
}

bool FileWatch::Settled(const Stamps& now, std::int64_t time) const {
    // The longest settle time any changed file asks for; a removed file has no write time to judge by
    // and waits the fine one.
    std::int64_t wait = 0;
    bool writtenLongAgo = true;
    for (std::size_t i = 0; i < now.size(); ++i) {
        // Index i means the same file in both sets, since Look keeps the order of paths_.
        if (now[i] == accepted_[i]) continue;
        if (!now[i]) {
            wait = std::max(wait, config::kSettleTimeFine);
            writtenLongAgo = false;
            continue;
        }
        const std::int64_t settle = config::SettleTime(now[i]->writeTime);
        wait = std::max(wait, settle);
        if (time - now[i]->writeTime < settle) writtenLongAgo = false;
    }
    // The second test lets through removed files and write times ahead of the clock, which fail
    // the first.
    return writtenLongAgo || time - seenSince_ >= wait;
}

bool FileWatch::Poll() {
    const std::int64_t time = files_.Now();
    Stamps now = Look();
    if (now != seen_) {
        seen_ = now;
        seenSince_ = time;
    }
    // A file back at its accepted stamp before the change settles reports nothing.
    if (now == accepted_ || !Settled(now, time)) return false;
    accepted_ = std::move(now);
    return true;
}

}  // namespace preview
