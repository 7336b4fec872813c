// The window's pages, lists, toolbar, menus, status bar and tray icon, and their places as the
// window's size changes.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <vector>

#include "monitor/connection_sort.h"
#include "platform/windows/wide_text.h"
#include "shell/page_layout.h"
#include "shell/window_layout.h"
#include "win32/connection_page.h"
#include "win32/control_ids.h"
#include "win32/dialogs/dialog_support.h"
#include "win32/main_window.h"
#include "win32/menus.h"
#include "win32/options_page.h"
#include "win32/page_host.h"
#include "win32/report_list_view.h"
#include "win32/resource_ids.h"
#include "win32/statistics_page.h"
#include "win32/status_bar.h"
#include "win32/tool_bar.h"
#include "win32/tray_icon.h"

namespace konnexa {

namespace {

// The pictures of a strip in the size nearest to the designed one at the window's dpi.
HIMAGELIST StripImages(int firstResourceId, int count, int dpi) {
    const int wanted = MulDiv(kImageSize, dpi, 96);
    int chosen = 0;
    for (int index = 1; index < static_cast<int>(std::size(win32::kStripImageSizes)); ++index) {
        if (std::abs(win32::kStripImageSizes[index] - wanted) <
            std::abs(win32::kStripImageSizes[chosen] - wanted)) {
            chosen = index;
        }
    }
    const int size = win32::kStripImageSizes[chosen];
    const int resourceId = firstResourceId + chosen;
    auto* bitmap =
        static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId),
                                        IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (bitmap == nullptr) {
        return nullptr;  // a program without its pictures still works
    }
    HIMAGELIST images = ImageList_Create(size, size, ILC_COLOR32, count, 0);
    if (images != nullptr) {
        ImageList_Add(images, bitmap, nullptr);
    }
    DeleteObject(bitmap);
    return images;
}

UINT VirtualKeyOf(int key) {
    // The named keys of a key chord, in the order of NamedKey.
    constexpr UINT kNamedKeys[] = {VK_BACK,  VK_TAB,   VK_RETURN, VK_ESCAPE, VK_SPACE,
                                   VK_PRIOR, VK_NEXT,  VK_END,    VK_HOME,   VK_LEFT,
                                   VK_UP,    VK_RIGHT, VK_DOWN,   VK_INSERT, VK_DELETE};
    if (key >= KeyBackspace && key <= KeyDelete) {
        return kNamedKeys[key - KeyBackspace];
    }
    if (key >= KeyF1) {
        return static_cast<UINT>(VK_F1 + (key - KeyF1));
    }
    return static_cast<UINT>(key);  // letters and digits are their own virtual keys
}

}  // namespace

int MainWindow::Scale(int pixels) const {
    return win32::Scaled(pixels, dpi_);
}

void MainWindow::CreateFonts() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0) != FALSE) {
        font_.Reset(CreateFontIndirectW(&metrics.lfMessageFont));
    }
    if (!font_) {
        font_.Reset(GetStockObject(DEFAULT_GUI_FONT));
    }
    // The lists' fixed-pitch font; the system takes its nearest where it is missing.
    LOGFONTW listFont{};
    listFont.lfHeight = -Scale(12);
    listFont.lfWeight = FW_NORMAL;
    listFont.lfCharSet = DEFAULT_CHARSET;
    listFont.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    lstrcpynW(listFont.lfFaceName, L"Courier New", LF_FACESIZE);
    listFont_.Reset(CreateFontIndirectW(&listFont));
}

void MainWindow::LoadImages() {
    toolbarImages_.Reset(StripImages(IDB_TOOLBAR_16, win32::kToolbarImageCount, dpi_));
    listImages_.Reset(StripImages(IDB_LIST_16, win32::kListImageCount, dpi_));
    icon_.Reset(static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_KONNEXA), IMAGE_ICON,
                   GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0)));
    smallIcon_.Reset(static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_KONNEXA), IMAGE_ICON,
                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0)));
}

HFONT MainWindow::Font() const {
    return static_cast<HFONT>(font_.Get());
}

void MainWindow::CreateControls() {
    menus_ = std::make_unique<WindowMenus>(shell_->Commands(), toolbarImages_.Get());
    SetMenu(window_, menus_->TakeMainMenu());

    statusBar_ = std::make_unique<StatusBar>(window_, IdStatusBar, Font(), dpi_);
    for (int panel = 0; panel < kStatusPanelCount; ++panel) {
        statusBar_->SetText(panel, kStatusPanels[panel].designedText);
    }

    pageControl_ =
        CreateControl(window_, WC_TABCONTROLW, "", WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP,
                      IdPageControl, {0, 0, 100, 100}, Font());
    for (const std::string_view caption : kPageCaptions) {
        std::wstring text = WideFromUtf8(caption);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text.data();
        const auto index = SendMessageW(pageControl_, TCM_GETITEMCOUNT, 0, 0);
        SendMessageW(pageControl_, TCM_INSERTITEMW, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&item));
    }
    CreatePages();
    // The pages' controls lie above the tab control.
    SetWindowPos(pageControl_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    tray_ = std::make_unique<TrayIcon>(window_, kTrayIconMessage, smallIcon_.Get());
    CreateAccelerators();
    // The designed page is the options page; the settings normally choose another.
    SendMessageW(pageControl_, TCM_SETCURSEL, PageOptions, 0);
}

void MainWindow::CreatePages() {
    const auto list = [this](ShellList which) {
        const auto index = static_cast<std::size_t>(which);
        views_[index] = std::make_unique<ReportListView>(
            window_, IdFirstList + static_cast<int>(index), shell_->List(which),
            static_cast<HFONT>(listFont_.Get()), dpi_);
        views_[index]->SetHintHandler(
            [this](std::string_view hint) { Guarded([this, hint] { shell_->HintShown(hint); }); });
        return views_[index]->Handle();
    };

    toolBar_ = std::make_unique<ToolBar>(window_, IdToolBar, shell_->Commands(),
                                         toolbarImages_.Get(), Font());
    pageWindows_[PageConnections] = {toolBar_->Handle(), list(ShellList::Connections)};
    View(ShellList::Connections).SetImages(listImages_.Get());
    const PageHost host{window_, *shell_, Font(), dpi_};
    connectionPage_ = std::make_unique<ConnectionPage>(host, View(ShellList::Connections));
    for (HWND control : connectionPage_->FilterBar()) {
        pageWindows_[PageConnections].push_back(control);
    }
    pageWindows_[PageArp] = {list(ShellList::Arp)};
    pageWindows_[PageAddresses] = {list(ShellList::Addresses)};
    pageWindows_[PageAdapters] = {list(ShellList::Adapters)};
    View(ShellList::Adapters).SetImages(listImages_.Get());
    pageWindows_[PageRoutes] = {list(ShellList::Routes)};
    for (ShellList statistics :
         {ShellList::Interfaces, ShellList::IpStatistics, ShellList::TcpStatistics,
          ShellList::UdpStatistics, ShellList::IcmpStatistics}) {
        list(statistics);
    }
    statisticsPage_ = std::make_unique<StatisticsPage>(
        host, [this](ShellList which) -> ReportListView& { return View(which); });
    pageWindows_[PageStatistics] = statisticsPage_->Controls();
    optionsPage_ = std::make_unique<OptionsPage>(host);
    pageWindows_[PageOptions] = {optionsPage_->Panel()};
}

void MainWindow::CreateAccelerators() {
    std::vector<ACCEL> table;
    const CommandTable& commands = shell_->Commands();
    for (int index = 0; index < CommandTable::Count(); ++index) {
        const CommandInfo& info = commands.Info(CommandTable::At(index));
        if (info.shortcut.Empty()) {
            continue;
        }
        ACCEL accel{};
        accel.fVirt = FVIRTKEY;
        if ((info.shortcut.modifiers & KeyCtrl) != 0) {
            accel.fVirt |= FCONTROL;
        }
        if ((info.shortcut.modifiers & KeyAlt) != 0) {
            accel.fVirt |= FALT;
        }
        if ((info.shortcut.modifiers & KeyShift) != 0) {
            accel.fVirt |= FSHIFT;
        }
        accel.key = static_cast<WORD>(VirtualKeyOf(info.shortcut.key));
        accel.cmd = static_cast<WORD>(ControlIdOf(info.id));
        table.push_back(accel);
    }
    if (!table.empty()) {
        accelerators_.Reset(CreateAcceleratorTableW(table.data(), static_cast<int>(table.size())));
    }
}

void MainWindow::ShowPageControls(int page) {
    for (int index = 0; index < kWindowPageCount; ++index) {
        for (HWND control : pageWindows_[static_cast<std::size_t>(index)]) {
            if (control != nullptr) {
                ShowWindow(control, index == page ? SW_SHOWNA : SW_HIDE);
            }
        }
    }
    // A control that went with its page takes the focus with it.
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(window_, focus) != FALSE && IsWindowVisible(focus) == FALSE) {
        FocusPage(page);
    }
}

void MainWindow::FocusPage(int page) {
    if (page < 0 || page >= kWindowPageCount) {
        return;
    }
    HWND first = nullptr;
    if (page == PageConnections) {
        first = View(ShellList::Connections).Handle();
    } else if (page == PageOptions) {
        first = optionsPage_->FirstControl();
    } else if (!pageWindows_[static_cast<std::size_t>(page)].empty()) {
        first = pageWindows_[static_cast<std::size_t>(page)].front();
    }
    if (first != nullptr) {
        SetFocus(first);
    }
}

RECT MainWindow::PageArea() const {
    RECT area{};
    GetWindowRect(pageControl_, &area);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&area), 2);
    SendMessageW(pageControl_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    return area;
}

void MainWindow::Layout() {
    if (window_ == nullptr || statusBar_ == nullptr) {
        return;
    }
    RECT client{};
    GetClientRect(window_, &client);
    const int barHeight = statusBar_->Layout();
    MoveWindow(pageControl_, 0, 0, client.right, std::max<int>(0, client.bottom - barHeight), TRUE);
    const RECT page = PageArea();

    const int toolBarHeight = toolBar_->Height();
    toolBar_->Place(page.left, page.top, page.right - page.left);
    connectionPage_->Layout(page, page.top + toolBarHeight);
    for (ShellList list :
         {ShellList::Arp, ShellList::Addresses, ShellList::Adapters, ShellList::Routes}) {
        View(list).Place(page);
    }
    statisticsPage_->Layout(page);
    optionsPage_->Layout(page);
}

}  // namespace konnexa
