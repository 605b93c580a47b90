/*
 * Runs the Windows version check against a table of version numbers and against the running
 * system. A scoped handler receives each message box request instead of the user and answers IDOK,
 * so the test can count the boxes and compare their text, caption, style and owner.
 */
#include "win/platform/os_check.h"

#include <gtest/gtest.h>

#include <vector>

#include "win/gui/message_box.h"
#include "win/gui/platform_feedback.h"

namespace {

TEST(OsCheck, VistaAndLaterPassEarlierVersionsShowTheBox) {
    struct Case {
        DWORD major, minor;
        bool passes;
    };
    // The major number decides before the minor one: 4.10 fails although its minor is the largest
    // here, and 7.0 and 10.0 pass like 6.0.
    const Case cases[] = {{5, 0, false}, {5, 1, false}, {5, 2, false}, {4, 10, false}, {6, 0, true},
                          {6, 1, true},  {6, 3, true},  {10, 0, true}, {7, 0, true}};
    for (const Case& c : cases) {
        std::vector<gui::BoxRequest> boxes;
        gui::ScopedBoxHandler handler([&](const gui::BoxRequest& r) {
            boxes.push_back(r);
            return IDOK;
        });
        EXPECT_EQ(platform::CheckWindowsVersion(gui::PlatformFeedback(), c.major, c.minor), c.passes)
            << c.major << "." << c.minor;
        if (c.passes) {
            EXPECT_TRUE(boxes.empty());
            // A passing version has no box to look at, so boxes[0] must not be reached.
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].kind, gui::BoxKind::MessageBoxA);
        EXPECT_EQ(boxes[0].owner, nullptr);
        EXPECT_EQ(boxes[0].textA,
                  "An unsupported version of Microsoft Windows is installed on this PC. The Quendra Catalogue "
                  "requires Windows Vista or later.");
        EXPECT_EQ(boxes[0].captionA, "Error: Unsupported Operating System");
        EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_OK | MB_ICONERROR));
    }
}

TEST(OsCheck, TheRunningSystemPasses) {
    gui::ScopedBoxHandler handler([](const gui::BoxRequest&) -> int {
        ADD_FAILURE() << "box shown on a supported system";
        return IDOK;
    });
    EXPECT_TRUE(platform::CheckRunningWindowsVersion(gui::PlatformFeedback()));
}

}  // namespace
