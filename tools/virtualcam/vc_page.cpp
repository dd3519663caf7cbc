// The virtual camera's property page: the frame size of its stream configuration as
// "WxH", which takes effect as soon as the edit holds a size the camera takes (some
// property frames never apply their pages), else when the page is applied; for the filter
// itself it names the camera.
#include <olectl.h>

#include <cstdio>

#include "tools/virtualcam/virtualcam.h"

namespace {

// Control id of the size edit: page_proc matches edit notifications against it, and size_apply
// reads the edit's text through it with GetDlgItemTextA.
constexpr int SIZE_EDIT = 100;
// Window class of the page's own child window. Activate registers it on every call, and each call
// after the first uses the class already registered.
const char page_class[] = "StelvoVirtualCamPage";

// Holds one reference on the page site and one on the IAMStreamConfig taken from the first object
// it is given. It owns the page window from Activate until Deactivate or destruction.
class VcPage final : public VcSingleInterface<IPropertyPage, IID_IPropertyPage> {
  public:
    // SetObjects(0, nullptr) releases the stream config. The site and window are then let go in
    // case the frame never called Deactivate.
    ~VcPage() override {
        SetObjects(0, nullptr);
        if (site) site->Release();
        if (window) DestroyWindow(window);
    }
    HRESULT STDMETHODCALLTYPE SetPageSite(IPropertyPageSite *new_site) override {
        if (site) site->Release();
        site = new_site;
        if (site) site->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Activate(HWND parent, LPCRECT rect, BOOL modal) override;
    HRESULT STDMETHODCALLTYPE Deactivate() override {
        if (window) DestroyWindow(window);
        window = nullptr;
        return S_OK;
    }
    // The title is copied into CoTaskMem memory that the caller owns and frees; the page asks for
    // a 240 by 60 pixel area.
    HRESULT STDMETHODCALLTYPE GetPageInfo(PROPPAGEINFO *info) override {
        static const WCHAR title[] = L"Virtual Camera";
        info->cb = sizeof *info;
        info->pszTitle = static_cast<LPOLESTR>(CoTaskMemAlloc(sizeof title));
        if (info->pszTitle) lstrcpyW(info->pszTitle, title);
        info->size = {240, 60};
        info->pszDocString = info->pszHelpFile = nullptr;
        info->dwHelpContext = 0;
        return S_OK;
    }
    // Only the first object is used. An object without IAMStreamConfig leaves config null, so
    // Activate shows a plain label, and a count of zero just drops the old config.
    HRESULT STDMETHODCALLTYPE SetObjects(ULONG count, IUnknown **objects) override {
        if (config) config->Release();
        config = nullptr;
        if (count > 0 && objects[0] &&
            FAILED(objects[0]->QueryInterface(IID_IAMStreamConfig,
                                              reinterpret_cast<void **>(&config))))
            config = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Show(UINT command) override {
        if (window) ShowWindow(window, command);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Move(LPCRECT rect) override {
        if (window)
            MoveWindow(window, rect->left, rect->top, rect->right - rect->left,
                       rect->bottom - rect->top, TRUE);
        return S_OK;
    }
    // The page is dirty only while the edit holds text that could not be applied when it was
    // typed.
    HRESULT STDMETHODCALLTYPE IsPageDirty() override { return dirty ? S_OK : S_FALSE; }
    HRESULT STDMETHODCALLTYPE Apply() override;
    HRESULT STDMETHODCALLTYPE Help(LPCOLESTR directory) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG *message) override { return S_FALSE; }

    // Called by page_proc for each change in the edit, and tries the size at once. On success the
    // page stays clean, so a later Apply does nothing. On failure (for example the half-typed
    // "320x") it turns dirty and tells the site so the frame can offer Apply. Typing on to
    // "320x240" applies the size and clears it.
    void edited() {
        dirty = FAILED(size_apply());
        if (dirty && site) site->OnStatusChange(PROPPAGESTATUS_DIRTY);
    }

  private:
    HRESULT size_apply();

    IPropertyPageSite *site = nullptr;
    IAMStreamConfig *config = nullptr;
    HWND window = nullptr;
    // True while the edit's text is not in effect; Apply retries it.
    bool dirty = false;
};

// Finds the page through the window's user data, which Activate sets last. Until then the value is
// zero and change notifications are dropped.
LRESULT CALLBACK page_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_COMMAND && LOWORD(wparam) == SIZE_EDIT && HIWORD(wparam) == EN_CHANGE) {
        auto *page = reinterpret_cast<VcPage *>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (page) page->edited();
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

// Returns the module that holds page_proc, that is this DLL rather than the host program, without
// adding to its load count. The page's window class and controls are created against it.
HINSTANCE page_instance() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<const char *>(&page_proc), &module);
    return module;
}

// Creates the page window at rect inside parent. With a stream config it adds an edit preset to
// the current size, for example "640x480"; otherwise it adds a label that names the camera.
HRESULT STDMETHODCALLTYPE VcPage::Activate(HWND parent, LPCRECT rect, BOOL modal) {
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = page_proc;
    window_class.hInstance = page_instance();
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = page_class;
    RegisterClassA(&window_class); // fails harmlessly once registered
    window = CreateWindowExA(WS_EX_CONTROLPARENT, page_class, "", WS_CHILD, rect->left, rect->top,
                             rect->right - rect->left, rect->bottom - rect->top, parent, nullptr,
                             window_class.hInstance, nullptr);
    if (!window) return E_FAIL;
    // Kept when there is no config, GetFormat fails or the format block is too short for a
    // VIDEOINFOHEADER.
    char text[64] = "Stelvo Virtual Camera";
    AM_MEDIA_TYPE *type = nullptr;
    if (config && SUCCEEDED(config->GetFormat(&type)) && type) {
        const auto *info = reinterpret_cast<const VIDEOINFOHEADER *>(type->pbFormat);
        if (info && type->cbFormat >= sizeof(VIDEOINFOHEADER))
            snprintf(text, sizeof text, "%ldx%ld", long(info->bmiHeader.biWidth),
                     long(info->bmiHeader.biHeight));
        vc_type_free(type);
    }
    if (config)
        CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 8, 8,
                        120, 22, window, reinterpret_cast<HMENU>(INT_PTR(SIZE_EDIT)),
                        window_class.hInstance, nullptr);
    else
        CreateWindowExA(0, "STATIC", text, WS_CHILD | WS_VISIBLE, 8, 8, 200, 22, window, nullptr,
                        window_class.hInstance, nullptr);
    // The edit's first text is no change.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return S_OK;
}

// Does nothing while the page is clean. Otherwise it retries the edit's size and stays dirty if
// that still fails, handing the error to the frame.
HRESULT STDMETHODCALLTYPE VcPage::Apply() {
    if (!dirty) return S_OK;
    HRESULT result = size_apply();
    if (SUCCEEDED(result)) dirty = false;
    return result;
}

// Reads and parses the edit, fetches a copy of the current format and changes only the width,
// height, image size and sample size before SetFormat. For "320x240" the stride is 960, so
// biSizeImage and lSampleSize are 960 * 240 = 230400.
HRESULT VcPage::size_apply() {
    // No edit to read: the page shows a label, or the window is gone after Deactivate.
    if (!config || !window) return E_UNEXPECTED;
    char text[64];
    int width, height;
    GetDlgItemTextA(window, SIZE_EDIT, text, sizeof text);
    if (!vc_size_parse(text, &width, &height)) return E_INVALIDARG;
    AM_MEDIA_TYPE *type = nullptr;
    HRESULT result = config->GetFormat(&type);
    // A GetFormat that succeeds without a type is reported as E_FAIL.
    if (FAILED(result) || !type) return FAILED(result) ? result : E_FAIL;
    auto *info = reinterpret_cast<VIDEOINFOHEADER *>(type->pbFormat);
    // Stays E_FAIL when the format block is missing or too short for a VIDEOINFOHEADER.
    result = E_FAIL;
    if (info && type->cbFormat >= sizeof(VIDEOINFOHEADER)) {
        info->bmiHeader.biWidth = width;
        info->bmiHeader.biHeight = height;
        info->bmiHeader.biSizeImage = DWORD(vc_stride(width) * height);
        type->lSampleSize = info->bmiHeader.biSizeImage;
        result = config->SetFormat(type);
    }
    vc_type_free(type);
    return result;
}

} // namespace

// The page is handed out only through QueryInterface. The Release that follows drops the reference
// this function held, so an unsupported iid leaves no page behind.
HRESULT vc_page_create(const IID &iid, void **out) {
    auto *page = new VcPage;
    HRESULT result = page->QueryInterface(iid, out);
    page->Release();
    return result;
}
