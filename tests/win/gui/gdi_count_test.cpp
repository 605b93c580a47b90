// The layer's own count of fonts, brushes, pens, bitmaps and device contexts, and the rule that an
// object is deselected before it is deleted.
#include <gtest/gtest.h>

#include <windows.h>

#include "gdi_failure_recorder.h"
#include "win/gui/gdi_count.h"
#include "win/gui/graphics.h"

using namespace gui;

namespace {

TEST(GdiCount, AnObjectStillSelectedIsNotDeletedAndCountsAsAFailure) {
    testutil::GdiFailureRecorder recorder;
    const GdiCounts before = CountedGdiObjects();
    {
        MemoryDC dc;
        HBRUSH brush = CreateCountedBrush(RGB(1, 2, 3));
        ASSERT_TRUE(brush);
        EXPECT_EQ(CountedGdiObjects().Live(GdiKind::Brush), before.Live(GdiKind::Brush) + 1);
        EXPECT_EQ(CountedGdiObjects().Live(GdiKind::MemoryDC), before.Live(GdiKind::MemoryDC) + 1);
        HGDIOBJ old = SelectObject(dc.Get(), brush);
        EXPECT_FALSE(DeleteCountedObject(brush)) << "Windows refuses to delete a selected object";
        ASSERT_EQ(recorder.Failures().size(), 1u);
        EXPECT_EQ(CountedGdiObjects().failedDeletes, before.failedDeletes + 1);
        EXPECT_EQ(CountedGdiObjects().Live(GdiKind::Brush), before.Live(GdiKind::Brush) + 1) << "still counted: leaked";
        SelectObject(dc.Get(), old);

        // The same done in the right order: deselected first, then deleted.
        { SelectedObject pen(dc.Get(), CreateCountedPen(PS_SOLID, 1, RGB(4, 5, 6))); }
        EXPECT_EQ(recorder.Failures().size(), 1u);
        EXPECT_EQ(CountedGdiObjects().Live(GdiKind::Pen), before.Live(GdiKind::Pen));
    }
    EXPECT_EQ(CountedGdiObjects().Live(GdiKind::MemoryDC), before.Live(GdiKind::MemoryDC));
    // The leaked brush stays on the count (it may or may not still exist, depending on the system).
    EXPECT_EQ(CountedGdiObjects().Live(GdiKind::Brush), before.Live(GdiKind::Brush) + 1);
}

}  // namespace
