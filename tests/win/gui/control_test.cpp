// The control layer under real window messages: anchors, hover sequences of the focus-aware controls,
// focus rectangles, tab order through nested containers, clicks routed to graphic children, keys,
// the error boundary, cursors and the owner-drawn combo box.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "win/gui/control_args.h"
#include "win/gui/controls.h"
#include "win/gui/enhanced_controls.h"
#include "win/gui/form.h"
#include "win/gui/gdi_count.h"
#include "win/gui/graphics.h"
#include "win/gui/screen_cursor.h"
#include "win/platform/os_error.h"
#include "window_test_util.h"

using namespace gui;
using testutil::Pump;

namespace {

// Gives each test a fresh form with a client area of 400 by 300 and helpers that put panels and
// labels on it. Tests build a small tree of controls, drive it through its setters or with window
// messages, then compare the stored state with what Windows itself reports. Controls made here
// take the form as their first argument and are never deleted by a test, so their pointers are not
// to be used once TearDown has reset the form.
class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        testutil::InitApplication();
        form = std::make_unique<TTntForm>();
        form->SetClientWidth(400);
        form->SetClientHeight(300);
    }
    void TearDown() override {
        // The form goes first and the messages are pumped afterwards, so that what its destruction
        // leaves in the queue is dealt with here and not in the next test.
        form.reset();
        Pump();
    }
    // Left and top count from the parent's client area. The bounds are set before the parent, so
    // the panel already has its place when it joins; tests that need anchors set them on the
    // returned panel.
    TTntPanel* Panel(TWinControl* parent, int l, int t, int w, int h) {
        auto* p = Create<TTntPanel>(form.get());
        p->SetBounds(l, t, w, h);
        p->SetParent(parent);
        return p;
    }
    TTntLabel* Label(TWinControl* parent, int l, int t, const std::u16string& caption) {
        auto* lb = Create<TTntLabel>(form.get());
        // The size of 10 by 10 is only a start: the label fits itself to its caption, which is set
        // last. Tests should therefore aim at points close to its top left corner.
        lb->SetBounds(l, t, 10, 10);
        lb->SetParent(parent);
        lb->SetCaption(caption);
        return lb;
    }
    std::unique_ptr<TTntForm> form;
};

TEST_F(ControlTest, AnchoredChildrenFollowTheClientArea) {
    auto* stretch = Panel(form.get(), 10, 10, 100, 50);
    stretch->SetAnchors(akLeft | akTop | akRight);
    auto* right = Panel(form.get(), 300, 10, 50, 50);
    right->SetAnchors(akTop | akRight);
    auto* bottom = Panel(form.get(), 0, 250, 400, 50);
    bottom->SetAnchors(akLeft | akRight | akBottom);
    auto* all = Panel(form.get(), 0, 60, 400, 190);
    all->SetAnchors(akLeft | akTop | akRight | akBottom);
    auto* nested = Panel(all, 350, 5, 40, 40);  // anchored right inside an anchored panel
    nested->SetAnchors(akTop | akRight);
    auto* fixed = Panel(form.get(), 5, 5, 20, 20);

    // The client area grows by 100 in width and shrinks by 50 in height, in two separate steps
    // whose effects must add up. Anchored left and right, stretch goes from 100 to 200 wide;
    // anchored right only, right moves from 300 to 400. The panel named all becomes 500 wide and
    // 190 - 50 = 140 high, which in turn carries nested from 350 to 450.
    form->SetClientWidth(500);
    form->SetClientHeight(250);

    EXPECT_EQ(stretch->Width(), 200);
    EXPECT_EQ(right->Left(), 400);
    EXPECT_EQ(bottom->Top(), 200);
    EXPECT_EQ(bottom->Width(), 500);
    EXPECT_EQ(all->Height(), 140);
    EXPECT_EQ(nested->Left(), 450);
    EXPECT_EQ(fixed->Left(), 5);
    EXPECT_EQ(fixed->Top(), 5);
    RECT r;
    // GetWindowRect answers in screen coordinates, so the corner is converted to the form's client
    // area before it is compared with Left.
    GetWindowRect(right->Handle(), &r);
    POINT p{r.left, r.top};
    ScreenToClient(form->Handle(), &p);
    EXPECT_EQ(p.x, 400) << "the window itself moved, not only the stored bounds";
}

TEST_F(ControlTest, MinimumHeightPrevailsOverSmallerRequests) {
    // MinHeight limits the whole window with its frame, not the client area: the request for 100
    // client pixels ends as a window 480 high, in the stored height and in the real one.
    form->MinHeight = 480;
    form->SetClientHeight(100);
    EXPECT_EQ(form->Height(), 480);
    RECT r;
    GetWindowRect(form->Handle(), &r);
    EXPECT_EQ(r.bottom - r.top, 480);
}

// A form whose window the system keeps lower than asked (as it caps a window at the screen's size).
class CappedForm : public TTntForm {
public:
    int cap = 400;

protected:
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override {
        LRESULT r = TTntForm::WndProc(msg, wp, lp);
        // The base class answers first and the cap is written over its answer, so the cap holds
        // whatever limit the form itself put there. Windows reads the structure when the message
        // returns.
        if (msg == WM_GETMINMAXINFO) reinterpret_cast<MINMAXINFO*>(lp)->ptMaxTrackSize.y = cap;
        return r;
    }
};

TEST_F(ControlTest, TheSizeTheSystemGaveIsTheOneTheChildrenFollow) {
    CappedForm capped;
    capped.SetBounds(0, 0, 300, 200);
    auto* bottom = Create<TTntPanel>(&capped);
    // The bar starts flush with the bottom edge, so its anchored distance to that edge is 0 and
    // must still be 0 after the resize.
    bottom->SetBounds(0, capped.ClientHeight() - 40, capped.ClientWidth(), 40);
    bottom->SetAnchors(akLeft | akRight | akBottom);
    bottom->SetParent(&capped);

    // Asked for 900, the window gets 400. Children laid out for the requested height would put the
    // bar 500 pixels too low, so the layout has to use the size read back from the system.
    capped.SetBounds(0, 0, 300, 900);
    RECT r;
    GetWindowRect(capped.Handle(), &r);
    ASSERT_EQ(r.bottom - r.top, 400) << "the system kept the window lower";
    EXPECT_EQ(capped.Height(), 400);
    GetClientRect(capped.Handle(), &r);
    EXPECT_EQ(capped.ClientHeight(), r.bottom);
    EXPECT_EQ(bottom->Top() + bottom->Height(), r.bottom) << "the bottom bar sits at the real bottom";
}

TEST_F(ControlTest, AFormStaysInsideItsWorkArea) {
    // The area is 800 wide and 600 high, and the right and bottom edges of the rectangles are
    // exclusive. A size that is too large is cut first, then the window is moved just far enough:
    // a window 300 high that would end at 800 gets its top at 650 - 300 = 350.
    const RECT area{100, 50, 900, 650};
    form->SetWorkArea(area);
    struct Case {
        const char* what;
        RECT asked;
        RECT given;
    };
    const Case cases[] = {
        {"fits: unchanged", {200, 100, 600, 400}, {200, 100, 600, 400}},
        {"sticks out below: moved up", {200, 500, 600, 800}, {200, 350, 600, 650}},
        {"higher than the area: cut to it", {200, 100, 600, 1000}, {200, 50, 600, 650}},
        {"left of the area: moved right", {0, 100, 400, 400}, {100, 100, 500, 400}},
        {"sticks out right: moved left", {700, 100, 1000, 400}, {600, 100, 900, 400}},
        {"wider than the area: cut to it", {200, 100, 1200, 400}, {100, 100, 900, 400}},
    };
    // The cases run on one form, so each starts from the place where the case before left the
    // window. Both the real window and the stored bounds are checked, since either could be right
    // without the other.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form->SetBounds(c.asked.left, c.asked.top, c.asked.right - c.asked.left, c.asked.bottom - c.asked.top);
        RECT r;
        GetWindowRect(form->Handle(), &r);
        EXPECT_EQ(r.left, c.given.left);
        EXPECT_EQ(r.top, c.given.top);
        EXPECT_EQ(r.right, c.given.right);
        EXPECT_EQ(r.bottom, c.given.bottom);
        EXPECT_EQ(form->Top(), c.given.top);
        EXPECT_EQ(form->Height(), c.given.bottom - c.given.top);
        EXPECT_EQ(form->Left(), c.given.left);
        EXPECT_EQ(form->Width(), c.given.right - c.given.left);
    }
}

// The hover sequences of the focus-aware panel, with the pointer moved by WM_MOUSEMOVE.
TEST_F(ControlTest, HoverEventsFollowThePointerOverThePanelAndItsChildren) {
    auto* outer = Panel(form.get(), 0, 0, 400, 300);
    auto* panel = Panel(outer, 50, 50, 200, 60);
    auto* label = Label(panel, 40, 5, u"Title");
    std::vector<std::string> events;
    // The sender is checked as well: an event that names another control is recorded with a
    // question mark and fails the comparison.
    panel->OnMouseEnter = [&](TComponent* s) { events.push_back(s == panel ? "enter" : "enter?"); };
    panel->OnMouseLeave = [&](TComponent* s) { events.push_back(s == panel ? "leave" : "leave?"); };
    form->Show();

    struct Step {
        const char* name;
        TControl* target;
        int dx, dy;
        std::vector<std::string> expected;
    };
    // Offsets count from the target's own corner. The label begins at x = 40 in the panel, so the
    // point 2, 40 lies on the bare panel. Crossing between panel and child gives a leave and then
    // an enter, both sent by the panel, while going from the child straight out gives a single
    // leave.
    const Step steps[] = {
        {"outside onto the panel", panel, 2, 40, {"enter"}},
        {"panel onto its child", label, 1, 1, {"leave", "enter"}},
        {"child back onto the panel", panel, 2, 40, {"leave", "enter"}},
        {"panel onto the child again", label, 1, 1, {"leave", "enter"}},
        {"child straight out", outer, 5, 5, {"leave"}},
        {"nowhere near", outer, 300, 200, {}},
    };
    // Puts the pointer outside the panel first, so that the first step is a real entry; its own
    // events are cleared before that step.
    testutil::MouseMove(outer, 5, 5);
    for (const Step& s : steps) {
        events.clear();
        testutil::MouseMove(s.target, s.dx, s.dy);
        EXPECT_EQ(events, s.expected) << s.name;
    }
}

TEST_F(ControlTest, UnassignedHoverEventsAndStaticTextHover) {
    auto* plain = Panel(form.get(), 0, 0, 100, 100);
    auto* text = Create<TTntStaticText>(form.get());
    text->SetBounds(150, 10, 10, 10);
    text->SetParent(form.get());
    text->SetCaption(u"A link");
    EXPECT_GT(text->Width(), 10) << "a static text sizes itself to its caption";
    std::vector<std::string> events;
    text->OnMouseEnter = [&](TComponent*) { events.push_back("enter"); };
    text->OnMouseLeave = [&](TComponent*) { events.push_back("leave"); };
    form->Show();
    testutil::MouseMove(plain);  // nothing assigned: nothing happens, nothing breaks
    testutil::MouseMove(text);
    testutil::MouseMove(plain);
    EXPECT_EQ(events, (std::vector<std::string>{"enter", "leave"}));
}

// Reads a pixel in client coordinates after UpdateWindow has carried out any pending paint.
// Because of that paint, a test that looks at a window's update region has to do so before it
// reads pixels. GetPixel gives CLR_INVALID for a point it cannot read, which AnyDark counts as
// drawn and DottedEdges as not dark.
COLORREF ScreenPixel(HWND h, int x, int y) {
    UpdateWindow(h);
    HDC dc = GetDC(h);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(h, dc);
    return c;
}

// A dotted line has a dark pixel in every pair of neighbours.
bool DottedEdges(TWinControl* c) {
    int w = c->Width(), h = c->Height();
    auto dark = [&](int x, int y) { return ScreenPixel(c->Handle(), x, y) == RGB(0, 0, 0); };
    // Pairs start at 1, so the corners are left out: at a width of 100 they run from 1, 2 to 97,
    // 98. One dark pixel in a pair is enough, which accepts the dots in either phase.
    for (int x = 1; x + 1 < w; x += 2) {
        if (!(dark(x, 0) || dark(x + 1, 0)) || !(dark(x, h - 1) || dark(x + 1, h - 1))) return false;
    }
    for (int y = 1; y + 1 < h; y += 2) {
        if (!(dark(0, y) || dark(0, y + 1)) || !(dark(w - 1, y) || dark(w - 1, y + 1))) return false;
    }
    return true;
}

// Looks at the top row only, which is enough to find a frame that runs along the edges. Anything
// not pure white counts, so the control must have a white background and nothing else drawn in
// that row.
bool AnyDark(TWinControl* c) {
    for (int x = 0; x < c->Width(); ++x) {
        if (ScreenPixel(c->Handle(), x, 0) != RGB(255, 255, 255)) return true;
    }
    return false;
}

TEST_F(ControlTest, AStretchedImageScalesItsPictureOverItsWholeArea) {
    // Two pixels, red and blue, over 40 x 10: each fills its half, and no pixel is a blend of the two.
    TBitmap picture(2, 1);
    picture.SetPixel(0, 0, RGB(255, 0, 0));
    picture.SetPixel(1, 0, RGB(0, 0, 255));
    auto* panel = Panel(form.get(), 10, 10, 60, 20);
    auto* image = Create<TTntImage>(form.get());
    image->SetBounds(5, 5, 40, 10);
    image->SetParent(panel);
    image->Stretch = true;
    image->SetPicture(picture);
    form->Show();
    // The image has no window of its own and is read from the panel's. It covers x 5 to 44 and y 5
    // to 14, so these are its first, a middle and its last row, and the colour changes at 5 + 40 /
    // 2 = 25.
    for (int y : {5, 9, 14}) {
        for (int x = 5; x < 45; ++x) {
            EXPECT_EQ(ScreenPixel(panel->Handle(), x, y), x < 25 ? RGB(255, 0, 0) : RGB(0, 0, 255))
                << "at " << x << "," << y;
        }
    }
}

TEST_F(ControlTest, FocusRectangleFramesTheWholePanelOnlyWhenAsked) {
    form->SetColor(clWhite);
    auto* a = Panel(form.get(), 10, 10, 100, 30);
    auto* b = Panel(form.get(), 10, 60, 100, 30);
    for (auto* p : {a, b}) {
        p->SetColor(clWhite);
        p->SetTabStop(true);
    }
    a->SetShowFocusRect(true);
    form->Show();
    // Paints everything that showing the form left pending; otherwise the update regions checked
    // below would not tell what the change of focus did.
    Pump();

    a->SetFocus();
    Pump();
    ASSERT_TRUE(a->Focused());
    EXPECT_TRUE(DottedEdges(a)) << "the dotted frame runs along all four outer edges";
    EXPECT_EQ(ScreenPixel(a->Handle(), 5, 5), RGB(255, 255, 255)) << "the inside stays as it was";

    b->SetFocus();  // without ShowFocusRect: no frame and no extra repaint
    RECT update;
    // The update regions are asked for before the next Pump, because painting empties them.
    EXPECT_FALSE(GetUpdateRect(b->Handle(), &update, FALSE));
    EXPECT_TRUE(GetUpdateRect(a->Handle(), &update, FALSE)) << "losing the focus repaints a framed panel";
    Pump();
    EXPECT_FALSE(AnyDark(a));
    EXPECT_FALSE(AnyDark(b));

    // The static text draws its rectangle on its window after its own painting.
    auto* text = Create<TTntStaticText>(form.get());
    text->SetBounds(10, 120, 10, 10);
    text->SetParent(form.get());
    text->SetFontColor(clWhite);  // the caption stays invisible on white, so only the frame shows
    text->SetCaption(u"A link to follow");
    text->SetShowFocusRect(true);
    text->SetFocus();
    Pump();
    EXPECT_TRUE(DottedEdges(text));
    a->SetFocus();
    Pump();
    EXPECT_FALSE(AnyDark(text));
}

TEST_F(ControlTest, TabVisitsNestedTabStopsInOrderAndSkipsHiddenOnes) {
    auto* box1 = Panel(form.get(), 0, 0, 400, 100);
    auto* box2 = Panel(form.get(), 0, 100, 400, 100);
    auto* last = Panel(form.get(), 0, 200, 400, 100);
    auto* a = Panel(box1, 0, 0, 50, 20);
    auto* b = Panel(box1, 60, 0, 50, 20);
    auto* c = Panel(box2, 0, 0, 50, 20);
    auto* d = Panel(last, 0, 0, 50, 20);
    for (auto* p : {a, b, c, d}) p->SetTabStop(true);
    // With both changes the order is c, b, a, d: box2 comes before box1, and b before a inside
    // box1. The boxes are no tab stops themselves but are searched for those they hold.
    b->SetTabOrder(0);   // b now comes before a
    box2->SetTabOrder(0);  // the whole second box comes first
    form->Show();
    Pump();

    c->SetFocus();
    std::vector<TWinControl*> visited;
    for (int i = 0; i < 5; ++i) {
        testutil::KeyDown(GetFocus(), VK_TAB);
        visited.push_back(form->ActiveControl());
    }
    // Starting from c, the first three steps reach b, a and d; the fourth wraps round to c and the
    // fifth goes on to b.
    EXPECT_EQ(visited, (std::vector<TWinControl*>{b, a, d, c, b}));

    a->SetVisible(false);
    c->SetFocus();
    testutil::KeyDown(GetFocus(), VK_TAB);
    testutil::KeyDown(GetFocus(), VK_TAB);
    EXPECT_EQ(GetFocus(), d->Handle()) << "hidden a is skipped";
    {
        // Shift counts as held only while this object lives, so the braces end it before the plain
        // Tab presses that follow.
        testutil::ShiftHeld shift;
        testutil::KeyDown(GetFocus(), VK_TAB);
    }
    EXPECT_EQ(GetFocus(), b->Handle()) << "Shift+Tab goes back";

    // Only the container is hidden here. b was never hidden itself, yet Tab must now go from c
    // straight to d.
    box1->SetVisible(false);  // hiding a container hides what it holds
    c->SetFocus();
    testutil::KeyDown(GetFocus(), VK_TAB);
    EXPECT_EQ(GetFocus(), d->Handle());
}

TEST_F(ControlTest, HidingTheFocusedControlMovesTheFocusOn) {
    auto* a = Panel(form.get(), 0, 0, 50, 20);
    auto* b = Panel(form.get(), 0, 30, 50, 20);
    a->SetTabStop(true);
    b->SetTabStop(true);
    form->Show();
    a->SetFocus();
    a->SetVisible(false);
    // Checked without a Pump: the focus has to have moved by the time SetVisible returns.
    EXPECT_EQ(GetFocus(), b->Handle());
}

TEST_F(ControlTest, ClicksReachTheGraphicChildUnderThePointer) {
    auto* panel = Panel(form.get(), 10, 10, 200, 60);
    auto* label = Label(panel, 40, 5, u"Title");
    auto* image = Create<TTntImage>(form.get());
    image->SetBounds(1, 1, 16, 16);
    image->SetParent(panel);
    std::vector<std::string> clicks;
    panel->OnClick = [&](TComponent*) { clicks.push_back("panel"); };
    label->OnClick = [&](TComponent*) { clicks.push_back("label"); };
    image->OnClick = [&](TComponent*) { clicks.push_back("image"); };
    form->Show();

    // Label and image have no windows, so the panel's window gets the mouse messages and has to
    // find the child by position. The image takes clicks even without a picture, and the point
    // 150, 50 lies clear of both children.
    testutil::ClickAt(label, 1, 1);
    testutil::ClickAt(image, 3, 3);
    testutil::ClickAt(panel, 150, 50);
    // Pressed on the label, released on the panel background: no click at all.
    POINT p;
    // WindowAt gives the window that takes the label's messages and puts the label's place in it
    // into p. The release point is therefore in the panel's coordinates, not the label's.
    HWND h = testutil::WindowAt(label, p);
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x + 1, p.y + 1));
    SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(150, 50));
    EXPECT_EQ(clicks, (std::vector<std::string>{"label", "image", "panel"}));

    // A double click is one click, on a control and on the form alike.
    clicks.clear();
    // Windows sends double click messages only to windows whose class has this style; without it a
    // double click would arrive as two ordinary presses.
    EXPECT_TRUE(GetClassLongW(form->Handle(), GCL_STYLE) & CS_DBLCLKS);
    testutil::DoubleClickAt(label, 1, 1);
    testutil::DoubleClickAt(panel, 150, 50);
    EXPECT_EQ(clicks, (std::vector<std::string>{"label", "panel"}));
}

TEST_F(ControlTest, KeyPressReachesTheFocusedControlAndKeyPreviewComesFirst) {
    auto* panel = Panel(form.get(), 10, 10, 200, 60);
    panel->SetTabStop(true);
    std::string seen;
    panel->OnKeyPress = [&](TComponent*, char& k) { seen += k; };
    panel->OnKeyDown = [&](TComponent*, WORD& k, TShiftState) { seen += "<d" + std::to_string(k) + ">"; };
    form->KeyPreview = true;
    form->OnKeyDown = [&](TComponent*, WORD& k, TShiftState) {
        seen += "<p" + std::to_string(k) + ">";
        if (k == VK_F1) k = 0;  // the preview may swallow a key
    };
    form->Show();
    panel->SetFocus();
    testutil::KeyDown(panel->Handle(), VK_F5);
    testutil::KeyDown(panel->Handle(), VK_F1);
    testutil::Char(panel->Handle(), u' ');
    testutil::Char(panel->Handle(), u'\r');
    // F5 is 116 and passes the preview first, then the panel. F1 is 112 and stops at the preview,
    // which set the key to 0, so there is no d112. The space and the return arrive as characters.
    EXPECT_EQ(seen, "<p116><d116><p112> \r");
}

TEST_F(ControlTest, AnExceptionLeavingAHandlerIsShownAndTheProgramGoesOn) {
    Application().SetTitle(u"App title");
    auto* panel = Panel(form.get(), 10, 10, 200, 60);
    int clicks = 0;
    panel->OnClick = [&](TComponent*) {
        ++clicks;
        throw std::runtime_error("Disk not ready");
    };
    form->Show();
    // Has to exist before the first click: it answers the error boxes, which would otherwise be
    // shown and wait for a user.
    testutil::BoxRecorder boxes;
    testutil::ClickAt(panel);
    // The second click proves that the first exception left the control able to handle messages.
    testutil::ClickAt(panel);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(boxes.boxes[0].kind, BoxKind::ErrorBox);
    EXPECT_EQ(boxes.boxes[0].text, u"Disk not ready");
    EXPECT_EQ(boxes.boxes[0].caption, u"App title");
    EXPECT_EQ(boxes.boxes[0].owner, Application().Handle());
    EXPECT_TRUE(IsWindow(panel->Handle()));

    // An operating-system error shows the system's own wide text, not its 8-bit rendering.
    panel->OnClick = [](TComponent*) { throw platform::OsError(ERROR_ACCESS_DENIED); };
    testutil::ClickAt(panel);
    ASSERT_EQ(boxes.boxes.size(), 3u);
    EXPECT_EQ(boxes.boxes[2].text, platform::OsError(ERROR_ACCESS_DENIED).Text());

    // A wait that the program's own closing ended is no error to show.
    panel->OnClick = [](TComponent*) { throw platform::WaitEndedByQuit(); };
    testutil::ClickAt(panel);
    EXPECT_EQ(boxes.boxes.size(), 3u);
}

TEST_F(ControlTest, CursorFollowsTheControlUnlessTheScreenCursorIsSet) {
    auto* panel = Panel(form.get(), 0, 0, 400, 300);
    panel->SetCursor(TCursor::crHandPoint);
    auto* label = Label(panel, 10, 10, u"no cursor of its own");
    form->Show();
    POINT p{label->Left() + 2, label->Top() + 2};
    ClientToScreen(panel->Handle(), &p);
    // WM_SETCURSOR carries no coordinates, so the real pointer is put over the label to make it
    // the control underneath.
    SetCursorPos(p.x, p.y);
    auto askCursor = [&] {
        SendMessageW(panel->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(panel->Handle()),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor();
    };
    // Handles can be compared because LoadCursorW returns the same shared handle each time for a
    // system cursor.
    EXPECT_EQ(askCursor(), LoadCursorW(nullptr, IDC_HAND)) << "the panel's hand also shows over its label";
    SetScreenCursor(ScreenCursor::HourGlass);
    EXPECT_EQ(askCursor(), LoadCursorW(nullptr, IDC_WAIT));
    // The screen cursor is shared by the whole program, not held by the form, so it must be back
    // at its default before the test ends.
    SetScreenCursor(ScreenCursor::Default);
    EXPECT_EQ(askCursor(), LoadCursorW(nullptr, IDC_HAND));
}

TEST_F(ControlTest, LabelsSizeThemselvesAndKeepTheirLineHeightWhenEmpty) {
    auto* label = Label(form.get(), 10, 10, u"Short");
    label->SetFontName(u"Arial Unicode MS");  // absent under Wine: the system substitutes a face
    // A negative height asks for the size of the characters without the internal leading, so a
    // whole line must be at least 20 high, as checked below.
    label->SetFontHeight(-20);
    int shortWidth = label->Width();
    int lineHeight = label->Height();
    label->SetCaption(u"A considerably longer caption");
    EXPECT_GT(label->Width(), shortWidth);
    EXPECT_EQ(label->Height(), lineHeight);
    label->SetCaption(u"");
    EXPECT_EQ(label->Height(), lineHeight);
    EXPECT_GE(lineHeight, 20);
    label->SetCaption(u"&&");  // two ampersands show one character
    int oneAmp = label->Width();
    label->SetCaption(u"&&&&");
    EXPECT_GT(label->Width(), oneAmp);

    auto* wrapped = Label(form.get(), 10, 60, u"");
    // Automatic sizing goes off before the bounds and caption are set, since a long caption would
    // otherwise change the 50 by 40 that must stay.
    wrapped->SetAutoSize(false);
    wrapped->SetWordWrap(true);
    wrapped->SetBounds(10, 60, 50, 40);
    wrapped->SetCaption(u"many words that cannot fit on one line");
    EXPECT_EQ(wrapped->Width(), 50);
    EXPECT_EQ(wrapped->Height(), 40);
}

TEST_F(ControlTest, ComboBoxDrawsItemsThroughItsHandlerAndReportsUserChangesOnly) {
    auto* panel = Panel(form.get(), 0, 0, 400, 300);
    auto* combo = Create<TTntComboBox>(form.get());
    combo->SetBounds(8, 46, 159, 24);
    combo->SetParent(panel);
    int a = 1, b = 2;
    combo->AddItem(u"de", &a);
    combo->AddItem(u"engb", &b);
    std::vector<int> drawn;
    combo->OnDrawItem = [&](TTntComboBox& c, int index, const RECT& r, UINT) {
        drawn.push_back(index);
        c.Canvas().BrushColor = clWhite;
        c.Canvas().FillRect(r);
        c.Canvas().TextOut(r.left, r.top, c.ItemText(index));
    };
    int changes = 0;
    combo->OnChange = [&](TComponent*) { ++changes; };
    combo->SetItemIndex(0);
    form->Show();
    Pump();
    UpdateWindow(combo->Handle());
    EXPECT_FALSE(drawn.empty()) << "the closed box draws the selected item through the handler";
    EXPECT_EQ(changes, 0) << "selecting from code fires no change";

    combo->SetFocus();
    // The same kind of selection as SetItemIndex, but made by a key as a user would, so OnChange
    // fires exactly once.
    testutil::KeyDown(combo->Handle(), VK_DOWN);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(combo->ItemObject(1), &b);
}

// The argument structs: a clickable static text is a link, and a combo box measures its items at the
// height its struct asks for, which has to be known before its window exists.
TEST_F(ControlTest, ControlsFromArgumentStructsTakeTheirFieldsBeforeTheirWindows) {
    int clicks = 0;
    TTntStaticText* link = CreateStaticText(
        form.get(), {.at = {form.get(), {10, 10, 100, 22}, akLeft | akBottom}, .caption = u"link",
                     .onClick = [&](TComponent*) { ++clicks; }});
    TTntStaticText* text = CreateStaticText(form.get(), {.at = {form.get(), {10, 40, 100, 22}}, .caption = u"text"});
    EXPECT_TRUE(link->TabStop());
    EXPECT_EQ(link->Cursor(), TCursor::crHandPoint);
    EXPECT_EQ(link->Anchors(), static_cast<TAnchors>(akLeft | akBottom));
    EXPECT_EQ(link->Parent(), form.get());
    link->Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(text->TabStop());
    EXPECT_EQ(text->Cursor(), TCursor::crDefault);

    TTntComboBox* combo = CreateComboBox(form.get(), {.at = {form.get(), {10, 70, 150, 24}}, .itemHeight = 27});
    ASSERT_TRUE(combo->HandleAllocated()) << "the window is made with the parent";
    // Index 0 asks for the height of the list's items; -1 would ask for the closed box's own
    // field.
    EXPECT_EQ(SendMessageW(combo->Handle(), CB_GETITEMHEIGHT, 0, 0), 27);
    EXPECT_EQ(combo->Color(), clWindow) << "the layer's own colour where the struct says none";
}

// Every WM_WINDOWPOSCHANGED that a window of this thread receives, per window.
std::map<HWND, int>* placements = nullptr;

// A hook procedure is a plain function, so it reaches the test's map through the global pointer,
// and a null pointer means that nothing is counted. This kind of hook runs after the window has
// handled the message. The structure may be read only when the code is HC_ACTION, and the call is
// passed on to the next hook in each case.
LRESULT CALLBACK CountPlacements(int code, WPARAM wp, LPARAM lp) {
    const auto* msg = reinterpret_cast<const CWPRETSTRUCT*>(lp);
    if (code == HC_ACTION && placements && msg->message == WM_WINDOWPOSCHANGED) ++(*placements)[msg->hwnd];
    return CallNextHookEx(nullptr, code, wp, lp);
}

// Between DisableAlign and EnableAlign a container holds its children's windows: bounds and visibility
// change in the controls at once, and each window is placed once at the end, narrowed for the scroll
// bar that the batch brought, and shown or hidden as its control says.
TEST_F(ControlTest, ABatchPlacesEachChildWindowOnceWhenItEnds) {
    auto* list = Panel(form.get(), 0, 0, 200, 100);
    list->SetAutoScroll(true);
    std::vector<TTntPanel*> rows;
    // The five rows start on top of one another and fit into the height of 100, so no scroll bar
    // is needed before the batch.
    for (int i = 0; i < 5; ++i) {
        rows.push_back(Panel(list, 0, 0, 200, 30));
        rows.back()->SetAnchors(akLeft | akTop | akRight);
    }
    form->Show();
    Pump();

    std::map<HWND, int> counted;
    placements = &counted;
    // Hooks this thread only, and after the form has been shown and pumped, so the placements of
    // the first layout are not counted.
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROCRET, CountPlacements, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(hook);
    list->DisableAlign();
    for (int i = 0; i < 5; ++i) rows[i]->SetTop(i * 40);
    // Hiding and showing row 1 again must cancel out, while row 3 ends hidden. Only the final
    // state may reach the windows.
    rows[1]->SetVisible(false);
    rows[1]->SetVisible(true);
    rows[3]->SetVisible(false);
    rows.push_back(Panel(list, 0, 0, 200, 30));  // created during the batch: shown when it ends
    rows.back()->SetAnchors(akLeft | akTop | akRight);
    rows.back()->SetTop(200);
    EXPECT_EQ(rows[4]->Top(), 160) << "the control knows its place at once";
    EXPECT_FALSE(IsWindowVisible(rows[5]->Handle()));
    EXPECT_TRUE(counted.empty()) << "no window moves while the batch lasts";
    // The hook is still in place here, because the placements to be counted happen inside this
    // call. It is removed before the pointer is cleared, and both before the local map goes away.
    list->EnableAlign();
    UnhookWindowsHookEx(hook);
    placements = nullptr;

    // The last row ends at 200 + 30 = 230 in a list 100 high, which brings the scroll bar and
    // narrows the right-anchored rows by its width.
    ASSERT_TRUE(list->VertScrollBarShown());
    const int width = 200 - GetSystemMetrics(SM_CXVSCROLL);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // One message has to cover the move, the narrowing and the change of visibility, for the
        // hidden row and the one created in the batch too.
        EXPECT_EQ(counted[rows[i]->Handle()], 1);
        EXPECT_EQ(rows[i]->Width(), width);
        RECT r;
        GetWindowRect(rows[i]->Handle(), &r);
        POINT p{r.left, r.top};
        ScreenToClient(list->Handle(), &p);
        EXPECT_EQ(p.y, i * 40);
        EXPECT_EQ(r.right - r.left, width);
        EXPECT_EQ(IsWindowVisible(rows[i]->Handle()) != FALSE, i != 3);
    }
}

// Copies of a picture share one GDI bitmap until one of them is written; the written one gets its own
// pixels and the others keep theirs.
TEST(BitmapTest, CopiesShareThePixelsUntilOneIsWritten) {
    // The count covers the whole program, so the test compares differences from this start and not
    // absolute numbers.
    const GdiCounts before = CountedGdiObjects();
    TBitmap original(4, 3, 0x0000FF);  // red: TColor is 0x00BBGGRR
    std::vector<TBitmap> copies(100, original);
    EXPECT_EQ(CountedGdiObjects().Live(GdiKind::Bitmap), before.Live(GdiKind::Bitmap) + 1);
    for (const TBitmap& copy : copies) EXPECT_EQ(copy.Handle(), original.Handle());

    // The write gives this copy its own bitmap with the old pixels carried over: 0, 0 is still red
    // and only 1, 1 turns blue.
    copies[0].SetPixel(1, 1, RGB(0, 0, 255));
    EXPECT_NE(copies[0].Handle(), original.Handle());
    EXPECT_EQ(copies[0].Pixel(1, 1), RGB(0, 0, 255));
    EXPECT_EQ(copies[0].Pixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(original.Pixel(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(copies[1].Pixel(1, 1), RGB(255, 0, 0));

    TBitmap drawn = original;
    // Asking for the handle to draw on already separates the copy, before anything is drawn, since
    // drawing through a bare handle would otherwise change the shared pixels.
    HBITMAP own = drawn.DrawingHandle();
    EXPECT_NE(own, original.Handle());
    EXPECT_EQ(drawn.Width(), 4);
    EXPECT_EQ(drawn.Pixel(3, 2), RGB(255, 0, 0));
    // Three bitmaps for 102 pictures: the one still shared by the original and 99 copies, the one
    // of copies[0] and the one of drawn.
    EXPECT_EQ(CountedGdiObjects().Live(GdiKind::Bitmap), before.Live(GdiKind::Bitmap) + 3);
}

}  // namespace
