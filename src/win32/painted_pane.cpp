/*
 * Registers a window class for self-painted child panes on first use and creates panes of it, each
 * storing its owner pointer in GWLP_USERDATA. HandlePaintMessage is meant to be called from the
 * pane's window procedure. It swallows background erasing and routes WM_PAINT and WM_PRINTCLIENT
 * through PaintOffScreen. PaintOffScreen runs the painter into a memory bitmap of the client's
 * size and copies the result to the target in one BitBlt.
 */
#include "win32/painted_pane.h"

#include "win32/gui_handles.h"

namespace konnexa {
namespace {

void PaintOffScreen(HDC target, const RECT& client, const PanePainter& paint) {
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    // An empty or inverted client area draws nothing and creates no bitmap.
    if (width <= 0 || height <= 0) {
        return;
    }
    HDC dc = CreateCompatibleDC(target);
    // The bitmap is made compatible with the target, not the memory context, which starts with a
    // one-pixel monochrome bitmap.
    const UniqueGdiObject bitmap(CreateCompatibleBitmap(target, width, height));
    {
        const Selected intoBitmap(dc, bitmap.Get());
        paint(dc, client);
        // Copied to the target's origin, since GetClientRect always puts the client's top left at
        // 0,0.
        BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    }
    DeleteDC(dc);
}

}  // namespace

COLORREF ColourOf(const RgbColour& colour) {
    return RGB(colour.red, colour.green, colour.blue);
}

HWND CreatePaintedPane(HWND parent, const wchar_t* className, WNDPROC proc, int controlId,
                       void* owner, DWORD extendedStyle) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW paneClass{};
    paneClass.cbSize = sizeof(paneClass);
    // The class is registered only once per module; later calls with another proc keep the first
    // one.
    if (GetClassInfoExW(instance, className, &paneClass) == FALSE) {
        paneClass.cbSize = sizeof(paneClass);
        paneClass.lpfnWndProc = proc;
        paneClass.hInstance = instance;
        paneClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // The pane paints all of itself: no background is erased first.
        paneClass.hbrBackground = nullptr;
        paneClass.lpszClassName = className;
        RegisterClassExW(&paneClass);
    }
    HWND window = CreateWindowExW(
        extendedStyle, className, L"", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0, 0,
        parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)), instance, nullptr);
    // The owner is stored only after creation, so messages sent while CreateWindowExW runs find no
    // owner through PaneOwner.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    return window;
}

bool HandlePaintMessage(HWND window, UINT message, WPARAM wParam, const PanePainter& paint) {
    RECT client{};
    switch (message) {
        case WM_ERASEBKGND:
            return true;  // the paint covers everything
        case WM_PAINT: {
            PAINTSTRUCT paintStruct{};
            HDC dc = BeginPaint(window, &paintStruct);
            GetClientRect(window, &client);
            PaintOffScreen(dc, client, paint);
            EndPaint(window, &paintStruct);
            return true;
        }
        case WM_PRINTCLIENT:
            GetClientRect(window, &client);
            // For WM_PRINTCLIENT the target context arrives in wParam.
            PaintOffScreen(reinterpret_cast<HDC>(wParam), client, paint);
            return true;
        default:
            return false;
    }
}

}  // namespace konnexa
