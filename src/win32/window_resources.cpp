/*
 * Builds the fonts, image lists and icons for one dpi, and registers the main window class with
 * those icons. Each handle is held by a wrapper owned by WindowResources. Tool bar and list
 * pictures come from bitmap strips stored once per size under consecutive resource ids, and the
 * size nearest to the scaled design size is chosen.
 */
#include "win32/window_resources.h"

#include <cstdlib>
#include <iterator>

#include "shell/window_layout.h"
#include "win32/dialogs/dialog_support.h"
#include "win32/instance.h"
#include "win32/resource_ids.h"

namespace konnexa {

namespace {

// The pictures of a strip in the size nearest to the designed one at the window's dpi.
HIMAGELIST StripImages(int firstResourceId, int count, int dpi) {
    // wanted is the design size scaled by dpi/96 through MulDiv; at 96 dpi it equals kImageSize.
    const int wanted = MulDiv(kImageSize, dpi, 96);
    int chosen = 0;
    // Starts at index 0 and moves on only for a strictly smaller distance, so on a tie the earlier
    // entry of the table wins.
    for (int index = 1; index < static_cast<int>(std::size(win32::kStripImageSizes)); ++index) {
        if (std::abs(win32::kStripImageSizes[index] - wanted) <
            std::abs(win32::kStripImageSizes[chosen] - wanted)) {
            chosen = index;
        }
    }
    const int size = win32::kStripImageSizes[chosen];
    // The strip of each size sits at firstResourceId plus that size's index, so the resource ids
    // must follow the order of kStripImageSizes.
    const int resourceId = firstResourceId + chosen;
    auto* bitmap =
        static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId),
                                        IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (bitmap == nullptr) {
        return nullptr;  // a program without its pictures still works
    }
    // ImageList_Add cuts the strip into pictures of size by size and copies them into the list,
    // which is why the bitmap can be deleted right after.
    HIMAGELIST images = ImageList_Create(size, size, ILC_COLOR32, count, 0);
    if (images != nullptr) {
        ImageList_Add(images, bitmap, nullptr);
    }
    DeleteObject(bitmap);
    return images;
}

}  // namespace

WindowResources::WindowResources(int dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0) != FALSE) {
        font_.Reset(CreateFontIndirectW(&metrics.lfMessageFont));
    }
    // Falls back to the stock GUI font when the metrics or the font cannot be had.
    if (!font_) {
        font_.Reset(GetStockObject(DEFAULT_GUI_FONT));
    }
    // The lists' fixed-pitch font; the system takes its nearest where it is missing.
    LOGFONTW listFont{};
    // A negative lfHeight asks for this character height rather than the cell height.
    listFont.lfHeight = -win32::Scaled(12, dpi);
    listFont.lfWeight = FW_NORMAL;
    listFont.lfCharSet = DEFAULT_CHARSET;
    listFont.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    lstrcpynW(listFont.lfFaceName, L"Courier New", LF_FACESIZE);
    listFont_.Reset(CreateFontIndirectW(&listFont));
    toolbarImages_.Reset(StripImages(IDB_TOOLBAR_16, win32::kToolbarImageCount, dpi));
    listImages_.Reset(StripImages(IDB_LIST_16, win32::kListImageCount, dpi));
    icon_.Reset(static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_KONNEXA), IMAGE_ICON,
                   GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0)));
    smallIcon_.Reset(static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_KONNEXA), IMAGE_ICON,
                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0)));
}

// Returns true at once when the class is already registered, so a second call does not fail on the
// duplicate name. DefWindowProcW stands as the class procedure.
bool WindowResources::RegisterWindowClass() const {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    if (GetClassInfoExW(GetModuleHandleW(nullptr), kMainWindowClass, &windowClass) != FALSE) {
        return true;
    }
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = icon_.Get();
    windowClass.hIconSm = smallIcon_.Get();
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // COLOR_BTNFACE + 1 follows the convention for system-colour brushes, so the background
    // follows the face colour.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kMainWindowClass;
    return RegisterClassExW(&windowClass) != 0;
}

}  // namespace konnexa
