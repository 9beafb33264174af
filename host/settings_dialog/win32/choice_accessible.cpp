// What a screen reader learns of a choice label: a radio button, named by the label's text, checked
// or not, focusable, with its mnemonic as the keyboard shortcut and "check" as its action. The
// object reads everything from the label when asked, so it never goes stale; it outlives the label
// harmlessly (it then answers that the element is gone).
#include <windows.h>

#include <oleacc.h>

#include <string>

#include "host/settings_dialog/win32/controls.h"

namespace dialog_controls {

namespace {

// The label has no child elements, so the methods that check their child argument accept only
// CHILDID_SELF, passed as VT_I4.
bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// Gives the caller a new BSTR to free. An empty text still yields an allocated empty string, so
// null here means that memory ran out.
HRESULT Text(const std::wstring& text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

// Lives by its reference count: it is made on the heap, and the private destructor leaves Release
// as the place that deletes it. The label's handle is not owned and may outlast its window while a
// client holds a reference, hence the IsWindow tests.
class ChoiceAccessible final : public IAccessible {
 public:
  explicit ChoiceAccessible(HWND label) : label_(label) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    // One pointer serves all three ids because IAccessible derives from IDispatch and that from
    // IUnknown. The reference added here belongs to the caller.
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
  // The new count is kept in a local because refs_ no longer exists once the object has deleted
  // itself.
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return left;
  }

  // IDispatch: no type information; clients call the IAccessible methods directly.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    if (!IsWindow(label_)) return E_FAIL;
    // The parent is the label's own OBJID_WINDOW object, which the system provides for the whole
    // window; this object stands for the client area inside it.
    return AccessibleObjectFromWindow(label_, static_cast<DWORD>(OBJID_WINDOW), __uuidof(IDispatch),
                                      reinterpret_cast<void**>(parent));
  }
  // Zero children makes the label a leaf, which is why get_accChild refuses whatever id it is
  // given.
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** child) override {
    if (child) *child = nullptr;
    return E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!IsSelf(child)) return E_INVALIDARG;
    if (!IsWindow(label_)) return E_FAIL;
    // The extra character holds the NUL that GetWindowTextW writes, and the resize to the returned
    // count drops it again: for "Off" the buffer is 4 long and the text ends up 3.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(label_)) + 1, L'\0');
    text.resize(static_cast<size_t>(
        GetWindowTextW(label_, text.data(), static_cast<int>(text.size()))));
    return Text(text, name);
  }
  // DISP_E_MEMBERNOTFOUND tells a client that the element has no such property. The out pointer is
  // still cleared, so the client is not left with an unset one.
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT, BSTR* value) override {
    if (value) *value = nullptr;
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR* text) override {
    if (text) *text = nullptr;
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!role) return E_POINTER;
    if (!IsSelf(child)) return E_INVALIDARG;
    role->vt = VT_I4;
    role->lVal = ROLE_SYSTEM_RADIOBUTTON;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (!state) return E_POINTER;
    if (!IsSelf(child)) return E_INVALIDARG;
    if (!IsWindow(label_)) return E_FAIL;
    // Built afresh from the window on each call: an enabled, visible, checked label without the
    // focus gives FOCUSABLE and CHECKED together.
    LONG flags = 0;
    if (!IsWindowEnabled(label_)) flags |= STATE_SYSTEM_UNAVAILABLE;
    else flags |= STATE_SYSTEM_FOCUSABLE;
    // GetFocus sees only the calling thread's focus, so this test relies on running in the label's
    // thread.
    if (GetFocus() == label_) flags |= STATE_SYSTEM_FOCUSED;
    // IsWindowVisible also counts hidden ancestors, so a label in a hidden dialog is reported as
    // invisible.
    if (!IsWindowVisible(label_)) flags |= STATE_SYSTEM_INVISIBLE;
    if (SendMessageW(label_, BM_GETCHECK, 0, 0) == BST_CHECKED) flags |= STATE_SYSTEM_CHECKED;
    state->vt = VT_I4;
    state->lVal = flags;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override {
    if (help) *help = nullptr;
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) override {
    if (file) *file = nullptr;
    if (topic) *topic = 0;
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    if (!shortcut) return E_POINTER;
    *shortcut = nullptr;
    if (!IsSelf(child)) return E_INVALIDARG;
    // The label answers with an upper-case key, so a text marked "&Off" gives "Alt+O". Without a
    // mnemonic the client gets S_FALSE and a null string.
    const auto key = static_cast<wchar_t>(SendMessageW(label_, kGetMnemonic, 0, 0));
    if (!key) return S_FALSE;
    return Text(std::wstring(L"Alt+") + key, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    if (!focus) return E_POINTER;
    // VT_EMPTY with S_FALSE says that the focus is elsewhere; CHILDID_SELF says that the label
    // itself has it.
    focus->vt = VT_EMPTY;
    if (GetFocus() == label_) {
      focus->vt = VT_I4;
      focus->lVal = CHILDID_SELF;
    }
    return focus->vt == VT_EMPTY ? S_FALSE : S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    if (selection) selection->vt = VT_EMPTY;
    return DISP_E_MEMBERNOTFOUND;
  }
  // Names the action that accDoDefaultAction carries out, so the two must be changed together.
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    if (!action) return E_POINTER;
    *action = nullptr;
    if (!IsSelf(child)) return E_INVALIDARG;
    return Text(L"Check", action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG how, VARIANT child) override {
    if (!IsSelf(child)) return E_INVALIDARG;
    // Of the selection flags only SELFLAG_TAKEFOCUS is acted on: others combined with it are
    // ignored, and a request without it is refused.
    if (!(how & SELFLAG_TAKEFOCUS)) return DISP_E_MEMBERNOTFOUND;
    SetFocus(label_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) override {
    if (!left || !top || !width || !height) return E_POINTER;
    if (!IsSelf(child)) return E_INVALIDARG;
    RECT r;
    // Gives screen coordinates, as clients expect, and fails for a destroyed label, so no separate
    // IsWindow test is needed.
    if (!GetWindowRect(label_, &r)) return E_FAIL;
    *left = r.left;
    *top = r.top;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG, VARIANT, VARIANT* end) override {
    if (end) end->vt = VT_EMPTY;
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* hit) override {
    if (!hit) return E_POINTER;
    hit->vt = VT_EMPTY;
    RECT r;
    if (!GetWindowRect(label_, &r)) return E_FAIL;
    // The point and the rectangle are both in screen coordinates. PtInRect leaves out the right
    // and bottom edges: with left 100 and right 180, x 179 hits and 180 misses.
    if (!PtInRect(&r, POINT{x, y})) return S_FALSE;
    hit->vt = VT_I4;
    hit->lVal = CHILDID_SELF;
    return S_OK;
  }
  // S_OK means only that the click was queued; the checked state may still be the old one when the
  // client reads it next.
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    if (!IsSelf(child)) return E_INVALIDARG;
    // Posted: the client waits on this call, and the choice may open nothing modal.
    return PostMessageW(label_, BM_CLICK, 0, 0) ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  ~ChoiceAccessible() = default;

  HWND label_;
  // Starts at one for the creator, which ChoiceAccessibleObject gives back with its Release.
  LONG refs_ = 1;
};

}  // namespace

LRESULT ChoiceAccessibleObject(HWND label, WPARAM wp, LPARAM lp) {
  // OBJID_CLIENT is a negative 32-bit id, so the cast makes the comparison hold whether or not lp
  // arrived sign-extended. Requests for other objects get 0.
  if (static_cast<LONG>(lp) != OBJID_CLIENT) return 0;
  auto* object = new ChoiceAccessible(label);
  const LRESULT result = LresultFromObject(__uuidof(IAccessible), wp, object);
  // LresultFromObject takes its own reference when it succeeds, so this drops only the creator's.
  // If it failed, this is the last reference and the object is freed here.
  object->Release();
  return result;
}

}  // namespace dialog_controls
