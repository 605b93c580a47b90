// The application's error boundary: whatever a handler throws ends that handler only and is shown in
// the standard error box, in words a user can read.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "box_recorder.h"
#include "core/error.h"
#include "win/gui/application.h"
#include "win/platform/os_error.h"

using namespace gui;

namespace {

TEST(ErrorBoundary, EachKindOfExceptionIsShownInTheUsersWords) {
    // The expected text comes from an OsError with the same code, so the case does not depend on
    // the wording or language of the system it runs on.
    const std::u16string fileNotFound = platform::OsError(ERROR_FILE_NOT_FOUND).Text();
    // With an empty text, a box without any words would pass the first case.
    ASSERT_FALSE(fileNotFound.empty());
    struct Case {
        const char* name;
        void (*thrower)();
        std::u16string expected;
    };
    const Case cases[] = {
        {"a system error: its own wide text", [] { throw platform::OsError(ERROR_FILE_NOT_FOUND); }, fileNotFound},
        {"a failed allocation", [] { throw std::bad_alloc(); }, u"Out of memory"},
        {"a message of the program", [] { throw core::Error("The configuration could not be read."); },
         u"The configuration could not be read."},
        {"something that is no exception class", [] { throw 42; }, u"An unknown error occurred."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::BoxRecorder boxes;
        bool after = false;
        // The recorder is new for each case, so the single box counted below belongs to this throw
        // alone.
        Application().SafeCall([&] {
            c.thrower();
            after = true;
        });
        EXPECT_FALSE(after) << "the handler ends at the throw";
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].kind, BoxKind::ErrorBox);
        EXPECT_EQ(boxes.boxes[0].text, c.expected);
    }
}

TEST(ErrorBoundary, TheProgramEndingDuringAWaitShowsNothing) {
    testutil::BoxRecorder boxes;
    // WaitEndedByQuit has to stop inside SafeCall like the others, since an exception that got out
    // would fail the test, but it must leave the recorder empty.
    Application().SafeCall([] { throw platform::WaitEndedByQuit(); });
    EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
