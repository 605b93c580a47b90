// The accessible object of a control, written against the IAccessible contract of Microsoft Active
// Accessibility; oleacc.dll and oleaut32.dll are reached at run time.
#include "win/gui/accessibility.h"

#include <ole2.h>
#include <oleacc.h>

#include "win/gui/control.h"
#include "win/gui/pointer_map.h"
#include "win/platform/dll_search.h"
#include "win/platform/wide_string.h"

namespace gui {

namespace {

// {618736E0-3C3D-11CF-810C-00AA00389B71}, the interface's identity as the system defines it.
const IID kIidAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// The functions of the two libraries that the objects need, looked up once.
struct SystemFunctions {
    using LresultFromObjectFn = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
    using CreateStdAccessibleObjectFn = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
    using SysAllocStringFn = BSTR(WINAPI*)(const OLECHAR*);

    LresultFromObjectFn lresultFromObject = nullptr;
    CreateStdAccessibleObjectFn createStdAccessibleObject = nullptr;
    SysAllocStringFn sysAllocString = nullptr;

    // CreateStdAccessibleObject may be missing: the objects then answer without a standard object
    // behind them. The other two are required, and ReturnText calls SysAllocString without a test
    // of its own, so no object may be made before this holds.
    bool Usable() const { return lresultFromObject && sysAllocString; }
};

template <class Fn>
Fn Lookup(HMODULE module, const char* name) {
    // A missing library and a missing export both give null. The step through void* avoids
    // compiler warnings about casts between unrelated function types.
    return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

const SystemFunctions& System() {
    // The static is filled on the first call, and the language lets one thread do so while others
    // wait. Failed lookups are remembered as well and not tried again.
    static const SystemFunctions functions = [] {
        SystemFunctions f;
        // Loaded for the life of the process: objects handed out may be called at any time.
        HMODULE oleacc = platform::LoadSystemLibrary(L"oleacc.dll");
        HMODULE oleaut = platform::LoadSystemLibrary(L"oleaut32.dll");
        f.lresultFromObject = Lookup<SystemFunctions::LresultFromObjectFn>(oleacc, "LresultFromObject");
        f.createStdAccessibleObject =
            Lookup<SystemFunctions::CreateStdAccessibleObjectFn>(oleacc, "CreateStdAccessibleObject");
        f.sysAllocString = Lookup<SystemFunctions::SysAllocStringFn>(oleaut, "SysAllocString");
        return f;
    }();
    return functions;
}

// A child id of another variant type counts as not self, even when its value would be zero.
bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// Hands text to the client, which owns the BSTR and must free it. Empty text gives a null string
// and S_FALSE, the contract's way to say that there is nothing to report, so callers can pass an
// empty string for "none".
HRESULT ReturnText(const std::u16string& text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (text.empty()) return S_FALSE;
    *out = System().sysAllocString(platform::WideArg(text));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// The control's window rectangle, cut to what its ancestors' client areas leave visible.
RECT VisiblePart(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    // GetParent returns the owner of a popup window, which does not clip it. The WS_CHILD test on
    // the window just handled therefore ends the climb at the top-level window.
    for (HWND p = GetParent(hwnd); p && (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD); hwnd = p, p = GetParent(p)) {
        RECT client;
        GetClientRect(p, &client);
        MapWindowPoints(p, nullptr, reinterpret_cast<POINT*>(&client), 2);
        // Once nothing is left, an empty rectangle is the answer, and no ancestor further up can
        // change that.
        if (!IntersectRect(&r, &r, &client)) return RECT{};
    }
    return r;
}

// Answers accessibility clients for one control. Clients hold counted references and may keep the
// object after the control is gone, so each method that needs the control tests control_ first and
// returns CO_E_OBJNOTCONNECTED once it is null. The object gives its own answers where it has
// them, and leaves other questions to the system's standard object for the same window, if there
// is one.
class ControlAccessible final : public IAccessible {
public:
    explicit ControlAccessible(TWinControl* control) : control_(control) {
        // When the call fails or the window does not exist yet, standard_ stays null for the life
        // of this object. Every use of it must allow for that.
        if (System().createStdAccessibleObject && control->Handle())
            System().createStdAccessibleObject(control->Handle(), OBJID_CLIENT, kIidAccessible,
                                               reinterpret_cast<void**>(&standard_));
    }

    // Cuts the object off from its control. It can run twice, first from DisconnectAccessible and
    // then from the last Release, so the pointer is cleared after its reference is given up.
    void Disconnect() {
        control_ = nullptr;
        if (standard_) standard_->Release();
        standard_ = nullptr;
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, kIidAccessible)) {
            *out = static_cast<IAccessible*>(this);
            // The pointer handed out carries a reference of its own, which the client releases.
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG n = InterlockedDecrement(&refs_);
        if (n == 0) {
            Disconnect();
            delete this;
        }
        // The count is returned from the local copy, because refs_ no longer exists after the
        // delete.
        return static_cast<ULONG>(n);
    }

    // IDispatch: screen readers call through the interface's table, not by name.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (!parent) return E_POINTER;
        *parent = nullptr;
        if (!control_) return CO_E_OBJNOTCONNECTED;
        // The parent comes from the standard object for every role, not just for the combo box,
        // since the place in the window tree does not depend on what the control is.
        return standard_ ? standard_->get_accParent(parent) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        if (!control_) return CO_E_OBJNOTCONNECTED;
        // A system control keeps its parts; our buttons and links are one thing each.
        if (Delegates()) return standard_->get_accChildCount(count);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!control_) return CO_E_OBJNOTCONNECTED;
        if (Delegates()) return standard_->get_accChild(child, out);
        return E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (!control_) return CO_E_OBJNOTCONNECTED;
        // Child ids other than self mean something only in a system control with parts of its own,
        // so they go to the standard object or are refused. The other methods that take a child
        // follow the same rule.
        if (!IsSelf(child)) return Delegates() ? standard_->get_accName(child, name) : E_INVALIDARG;
        const AccessibleInfo& info = control_->Accessible;
        // A control can take its name from another one, such as a label beside it; otherwise its
        // own caption is the name. The "&" marks are taken out, so "&Next" is reported as "Next".
        const TControl& source = info.nameFrom ? *info.nameFrom : *control_;
        return ReturnText(DisplayedText(source.Caption()), name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        if (!control_) return CO_E_OBJNOTCONNECTED;
        if (!IsSelf(child)) return Delegates() ? standard_->get_accValue(child, value) : E_INVALIDARG;
        // The control's own value function comes first, then the system's answer for a combo box.
        // Anything else has no value and ends in S_FALSE.
        if (control_->Accessible.value) return ReturnText(control_->Accessible.value(), value);
        if (Delegates()) return standard_->get_accValue(child, value);
        return ReturnText(std::u16string(), value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        if (!control_) return CO_E_OBJNOTCONNECTED;
        if (!IsSelf(child)) return Delegates() ? standard_->get_accDescription(child, description) : E_INVALIDARG;
        // A hidden label describes nothing.
        const TControl* source = control_->Accessible.descriptionFrom;
        return ReturnText(source && source->Showing() ? DisplayedText(source->Caption()) : std::u16string(),
                          description);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!role) return E_POINTER;
        // Emptied before anything can fail, so that the client never finds stale contents in the
        // variant after an error.
        role->vt = VT_EMPTY;
        if (!control_) return CO_E_OBJNOTCONNECTED;
        if (!IsSelf(child)) return Delegates() ? standard_->get_accRole(child, role) : E_INVALIDARG;
        role->vt = VT_I4;
        switch (control_->Accessible.role) {
        case AccessibleRole::Link: role->lVal = ROLE_SYSTEM_LINK; break;
        case AccessibleRole::ComboBox: role->lVal = ROLE_SYSTEM_COMBOBOX; break;
        default: role->lVal = ROLE_SYSTEM_PUSHBUTTON; break;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (!state) return E_POINTER;
        state->vt = VT_EMPTY;
        if (!control_) return CO_E_OBJNOTCONNECTED;
        if (!IsSelf(child)) return Delegates() ? standard_->get_accState(child, state) : E_INVALIDARG;
        state->vt = VT_I4;
        state->lVal = States();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override {
        if (!control_) return CO_E_OBJNOTCONNECTED;
        return ReturnText(std::u16string(), help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) override {
        if (file) *file = nullptr;
        if (topic) *topic = 0;
        return control_ ? S_FALSE : CO_E_OBJNOTCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* shortcut) override {
        if (!control_) return CO_E_OBJNOTCONNECTED;
        return ReturnText(std::u16string(), shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        if (!focus) return E_POINTER;
        focus->vt = VT_EMPTY;
        if (!control_) return CO_E_OBJNOTCONNECTED;
        // In a combo box the focus may be in one of its parts, which the standard object can tell
        // and this one cannot.
        if (Delegates()) return standard_->get_accFocus(focus);
        if (control_->Focused()) {
            focus->vt = VT_I4;
            focus->lVal = CHILDID_SELF;
        }
        return focus->vt == VT_EMPTY ? S_FALSE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        if (!selection) return E_POINTER;
        selection->vt = VT_EMPTY;
        if (!control_) return CO_E_OBJNOTCONNECTED;
        if (Delegates()) return standard_->get_accSelection(selection);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        if (!control_) return CO_E_OBJNOTCONNECTED;
        // Unlike the name, the default action of a combo box is the system's even for the control
        // itself, so this test comes before the one for self. accDoDefaultAction keeps the same
        // order, so that the action named is the action done.
        if (Delegates()) return standard_->get_accDefaultAction(child, action);
        if (!IsSelf(child)) return E_INVALIDARG;
        return ReturnText(control_->Accessible.role == AccessibleRole::Link ? u"Jump" : u"Press", action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
        if (!control_) return CO_E_OBJNOTCONNECTED;
        if (!IsSelf(child)) return Delegates() ? standard_->accSelect(flags, child) : E_INVALIDARG;
        // Taking the focus is the one selection that a button or link supports. A request without
        // that flag makes sense only for the combo box.
        if (!(flags & SELFLAG_TAKEFOCUS)) return Delegates() ? standard_->accSelect(flags, child) : E_INVALIDARG;
        if (!control_->CanFocus()) return E_FAIL;
        control_->SetFocus();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
        if (!left || !top || !width || !height) return E_POINTER;
        *left = *top = *width = *height = 0;
        if (!control_) return CO_E_OBJNOTCONNECTED;
        if (!IsSelf(child)) return Delegates() ? standard_->accLocation(left, top, width, height, child) : E_INVALIDARG;
        RECT r;
        // This is the full window rectangle, even where ancestors hide part of it. Hit testing
        // uses the visible part instead.
        if (!control_->Handle() || !GetWindowRect(control_->Handle(), &r)) return E_FAIL;
        *left = r.left;
        *top = r.top;
        *width = r.right - r.left;
        *height = r.bottom - r.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        if (!end) return E_POINTER;
        end->vt = VT_EMPTY;
        if (!control_) return CO_E_OBJNOTCONNECTED;
        return standard_ ? standard_->accNavigate(direction, start, end) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* hit) override {
        if (!hit) return E_POINTER;
        hit->vt = VT_EMPTY;
        if (!control_) return CO_E_OBJNOTCONNECTED;
        if (Delegates()) return standard_->accHitTest(x, y, hit);
        // A point over a part that an ancestor's client area cuts off is a miss, although it lies
        // within the rectangle that accLocation reports.
        RECT r = VisiblePart(control_->Handle());
        if (!PtInRect(&r, POINT{x, y})) return S_FALSE;
        hit->vt = VT_I4;
        hit->lVal = CHILDID_SELF;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        if (!control_) return CO_E_OBJNOTCONNECTED;
        if (Delegates()) return standard_->accDoDefaultAction(child);
        if (!IsSelf(child)) return E_INVALIDARG;
        if (!control_->Showing() || !control_->Enabled()) return E_FAIL;
        // The click runs a script routine that may show a dialog: posted, so that the screen reader's
        // call returns at once, as with the system's own buttons.
        return PostMessageW(control_->Handle(), DefaultActionMessage(), 0, 0) ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // Private, so that the object cannot be deleted from outside or placed on the stack: Release
    // is the one way to end it.
    ~ControlAccessible() = default;

    // The system's controls (the language box) keep the system's answers for what we do not say.
    bool Delegates() const { return standard_ && control_->Accessible.role == AccessibleRole::ComboBox; }

    // Works out the state bits afresh on each call, so there is nothing to keep in step with the
    // control.
    LONG States() const {
        LONG s = 0;
        HWND h = control_->Handle();
        // Invisible and off-screen exclude each other here: the first is a control that is not
        // shown or has no window, the second one that is shown but lies wholly outside its
        // ancestors' client areas.
        if (!control_->Showing() || !h || !IsWindowVisible(h)) {
            s |= STATE_SYSTEM_INVISIBLE;
        } else {
            RECT visible = VisiblePart(h);
            if (IsRectEmpty(&visible)) s |= STATE_SYSTEM_OFFSCREEN;
        }
        // The climb takes in the control itself and all its parents, because a control in a
        // disabled panel cannot be used even when its own flag says enabled.
        for (const TControl* c = control_; c; c = c->Parent()) {
            if (!c->Enabled()) s |= STATE_SYSTEM_UNAVAILABLE;
        }
        if (control_->TabStop() && control_->CanFocus()) s |= STATE_SYSTEM_FOCUSABLE;
        if (control_->Focused()) s |= STATE_SYSTEM_FOCUSED;
        if (control_->Accessible.role == AccessibleRole::Link) s |= STATE_SYSTEM_LINKED;
        // The list's state is asked of the window itself. A combo box without a window skips the
        // question and counts as collapsed.
        if (control_->Accessible.role == AccessibleRole::ComboBox && h &&
            SendMessageW(h, CB_GETDROPPEDSTATE, 0, 0))
            s |= STATE_SYSTEM_EXPANDED;
        else if (control_->Accessible.role == AccessibleRole::ComboBox)
            s |= STATE_SYSTEM_COLLAPSED;
        return s;
    }

    // Starts at one for the reference that Objects() holds; DisconnectAccessible gives it back.
    LONG refs_ = 1;
    // Not owned; null once the control has been disconnected.
    TWinControl* control_;
    // The system's object for the same window, owned through one reference, or null.
    IAccessible* standard_ = nullptr;
};

// The object of each control that has handed one out; the control holds one reference.
PointerMap<TWinControl*, ControlAccessible>& Objects() {
    // Allocated and never deleted, so no destructor empties the map while the process is ending.
    static auto* objects = new PointerMap<TWinControl*, ControlAccessible>();
    return *objects;
}

}  // namespace

// Turns a caption into the text a user sees: a single "&" is dropped and a double one becomes a
// single, so "&Save && Exit" gives "Save & Exit". A lone "&" at the end is dropped too.
std::u16string DisplayedText(const std::u16string& caption) {
    std::u16string text;
    text.reserve(caption.size());
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] != u'&') {
            text += caption[i];
        } else if (i + 1 < caption.size() && caption[i + 1] == u'&') {
            text += u'&';
            ++i;
        }
    }
    return text;
}

LRESULT AnswerGetObject(TWinControl& control, WPARAM wp, LPARAM lp) {
    // OBJID_CLIENT is a negative 32-bit number. The cast drops the upper half of a 64-bit lParam,
    // which might not be sign-extended and would then fail to match. Zero means that no object is
    // offered.
    if (static_cast<LONG>(lp) != OBJID_CLIENT || control.Accessible.role == AccessibleRole::None) return 0;
    if (!System().Usable()) return 0;
    ControlAccessible* object = Objects().Find(&control);
    if (!object) {
        Objects().Set(&control, nullptr);  // the room first, so that the new object is stored without fail
        object = new ControlAccessible(&control);
        Objects().Set(&control, object);
    }
    // The call takes the references it needs itself, so the one held by the map stays in place and
    // the same object serves later requests.
    LRESULT result = System().lresultFromObject(kIidAccessible, wp, object);
    // A failure arrives as a negative error code, which must not be passed on as if it were an
    // object.
    return result > 0 ? result : 0;
}

// The number is assigned by Windows at run time and stays the same afterwards. Code that receives
// the message must compare with this function, as the value cannot be a case label.
UINT DefaultActionMessage() {
    static const UINT message = RegisterWindowMessageW(L"SetupShellAccessibleDefaultAction");
    return message;
}

void DisconnectAccessible(TWinControl& control) {
    ControlAccessible* object = Objects().Find(&control);
    if (!object) return;
    // The entry goes first, so the map never points to an object that Release may delete. If a
    // client still holds a reference, the object lives on and reports that it is not connected.
    Objects().Erase(&control);
    object->Disconnect();
    object->Release();
}

// Clears the raw pointers that controls keep to the source of their name or description, so it has
// to run before the source is destroyed. It looks at the parent and the parent's tab list only; a
// control elsewhere that refers to the source would keep its pointer.
void ForgetAccessibleSource(TWinControl& parent, const TControl* source) {
    auto forget = [&](TWinControl& c) {
        if (c.Accessible.nameFrom == source) c.Accessible.nameFrom = nullptr;
        if (c.Accessible.descriptionFrom == source) c.Accessible.descriptionFrom = nullptr;
    };
    forget(parent);
    for (TWinControl* sibling : parent.TabList()) forget(*sibling);
}

// Tells clients that a name or description has changed, for the controls that take it from this
// source. It searches the same places as ForgetAccessibleSource. A source without a parent
// announces nothing, not even its own name.
void AccessibleSourceChanged(const TControl& source) {
    TWinControl* parent = source.Parent();
    if (!parent) return;
    auto tell = [&](TWinControl& c) {
        if (!c.Handle() || c.Accessible.role == AccessibleRole::None) return;
        if (c.Accessible.nameFrom == &source)
            NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, c.Handle(), OBJID_CLIENT, CHILDID_SELF);
        if (c.Accessible.descriptionFrom == &source)
            NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, c.Handle(), OBJID_CLIENT, CHILDID_SELF);
    };
    tell(*parent);
    for (TWinControl* sibling : parent->TabList()) tell(*sibling);
    // A control named by its own caption.
    if (source.IsWinControl()) {
        auto& self = static_cast<const TWinControl&>(source);
        // A control that takes its name from elsewhere is left out, because its own caption does
        // not change what get_accName returns.
        if (self.Handle() && self.Accessible.role != AccessibleRole::None && !self.Accessible.nameFrom)
            NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, self.Handle(), OBJID_CLIENT, CHILDID_SELF);
    }
}

}  // namespace gui
