// The watch reports a save once it has settled, as the configuration reader judges a settled file, and
// only once; files held in memory with a clock that moves only when told.
#include <gtest/gtest.h>

#include "core/config/file_source.h"
#include "core/config/ini_file.h"
#include "file_watch.h"

namespace {

using config::kTicksPerSecond;

constexpr std::int64_t kMs = kTicksPerSecond / 1000;
// A write time with digits below the second, as NTFS and ext4 give: settles after 100 ms.
constexpr std::int64_t kStart = 1'000 * kTicksPerSecond + 123 * kMs;

const std::u16string kIni = u"M\\Setup.ini";
const std::u16string kCode = u"M\\CustomCode.txt";

class FileWatchTest : public ::testing::Test {
protected:
    FileWatchTest() {
        files.SetNow(kStart);
        files.Set(kIni, "[Langs]\r\n", kStart - 60 * kTicksPerSecond);
    }
    void At(std::int64_t time) { files.SetNow(time); }
    config::MemoryFileSource files;
};

TEST_F(FileWatchTest, NothingChangedReportsNothing) {
    preview::FileWatch watch(files, {kIni, kCode});
    for (int i = 1; i <= 5; ++i) {
        At(kStart + i * kTicksPerSecond);
        EXPECT_FALSE(watch.Poll());
    }
}

TEST_F(FileWatchTest, SaveIsReportedOnceAfterItSettles) {
    preview::FileWatch watch(files, {kIni, kCode});
    const std::int64_t saved = kStart + 500 * kMs;
    At(saved);
    files.Set(kIni, "[Langs]\r\nLangKey1=de\r\n", saved);
    EXPECT_FALSE(watch.Poll()) << "reported before the save settled";
    At(saved + 99 * kMs);
    EXPECT_FALSE(watch.Poll());
    At(saved + config::kSettleTimeFine);
    EXPECT_TRUE(watch.Poll());
    At(saved + 2 * config::kSettleTimeFine);
    EXPECT_FALSE(watch.Poll()) << "the same save reported twice";
}

// What counts as a change, and when it has settled: (what happens, when it is looked at after it, when
// it is reported).
struct ChangeCase {
    const char* name;
    void (*change)(config::MemoryFileSource& files, std::int64_t now);
    std::int64_t settled;  // after the change, on the source's clock
};

const ChangeCase kChanges[] = {
    // A file copied in keeps its old write time: settled at once.
    {"copied in with an old write time",
     [](config::MemoryFileSource& f, std::int64_t now) { f.Set(kIni, "[List_1]\r\n", now - 10 * kTicksPerSecond); },
     0},
    {"custom code created",
     [](config::MemoryFileSource& f, std::int64_t now) { f.Set(kCode, "const X = 1;", now); },
     config::kSettleTimeFine},
    {"configuration removed", [](config::MemoryFileSource& f, std::int64_t) { f.Remove(kIni); },
     config::kSettleTimeFine},
    // Whole seconds, rounded up as FAT does: a file system with coarse times, where an edit within the
    // same 2 s keeps the stamp.
    {"written with a coarse write time",
     [](config::MemoryFileSource& f, std::int64_t now) {
         f.Set(kIni, "[List_2]\r\n", now + kTicksPerSecond - now % kTicksPerSecond);
     },
     config::kSettleTimeCoarse},
    // A clock ahead of this machine's (a stick stamped in local time) settles after being seen unchanged.
    {"written ahead of this machine's clock",
     [](config::MemoryFileSource& f, std::int64_t now) {
         f.Set(kIni, "[List_3]\r\n", now + 3600 * kTicksPerSecond + 7);
     },
     config::kSettleTimeFine},
};

TEST_F(FileWatchTest, EveryKindOfChangeIsReportedWhenSettled) {
    for (const ChangeCase& c : kChanges) {
        SCOPED_TRACE(c.name);
        files.Set(kIni, "[Langs]\r\n", kStart - 60 * kTicksPerSecond);
        files.Remove(kCode);
        At(kStart);
        preview::FileWatch watch(files, {kIni, kCode});
        const std::int64_t changed = kStart + 250 * kMs + 1;
        At(changed);
        c.change(files, changed);
        if (c.settled > 0) {
            EXPECT_FALSE(watch.Poll());
            At(changed + c.settled - 1);
            EXPECT_FALSE(watch.Poll());
        }
        At(changed + c.settled);
        EXPECT_TRUE(watch.Poll());
        EXPECT_FALSE(watch.Poll());
    }
}

// An editor that saves again while the first save settles: one report, after the last save settled.
TEST_F(FileWatchTest, SaveDuringTheWaitRestartsIt) {
    preview::FileWatch watch(files, {kIni});
    std::int64_t t = kStart + 10 * kMs;
    At(t);
    files.Set(kIni, "[List_1]\r\n", t);
    EXPECT_FALSE(watch.Poll());
    t += 80 * kMs;
    At(t);
    files.Set(kIni, "[List_1]\r\nTitle=txtOne\r\n", t);
    EXPECT_FALSE(watch.Poll());
    At(t + 60 * kMs);  // the first save would have settled by now
    EXPECT_FALSE(watch.Poll());
    At(t + config::kSettleTimeFine);
    EXPECT_TRUE(watch.Poll());
}

// A save that puts back the bytes and stamp seen last is no change.
TEST_F(FileWatchTest, ChangeUndoneBeforeItSettledIsNoChange) {
    files.Set(kIni, "[Langs]\r\n", kStart);
    preview::FileWatch watch(files, {kIni});
    At(kStart + 20 * kMs);
    files.Remove(kIni);
    EXPECT_FALSE(watch.Poll());
    files.Set(kIni, "[Langs]\r\n", kStart);
    At(kStart + 10 * kTicksPerSecond);
    EXPECT_FALSE(watch.Poll());
}

}  // namespace
