// The window's pages, lists, toolbar, menus, status bar, options page and tray icon, and
// their places as the window's size changes.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <span>
#include <string_view>
#include <vector>

#include "monitor/connection_sort.h"
#include "platform/windows/wide_text.h"
#include "shell/page_layout.h"
#include "shell/window_layout.h"
#include "tables/statistics_fillers.h"
#include "texts/options_page.h"
#include "win32/control_ids.h"
#include "win32/dialogs/dialog_support.h"
#include "win32/divider.h"
#include "win32/main_window.h"
#include "win32/menus.h"
#include "win32/report_list_view.h"
#include "win32/resource_ids.h"
#include "win32/status_bar.h"
#include "win32/tool_bar.h"
#include "win32/tray_icon.h"

namespace konnexa {

namespace {

constexpr wchar_t kPanelClass[] = L"KonnexaPanel";
// The throughput graph's height under the statistics page's counters.
constexpr int kDesignedGraphHeight = 110;

// The options panel hands its controls' messages on to the window, which handles them all.
LRESULT CALLBACK PanelProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_HSCROLL:
            return SendMessageW(GetParent(panel), message, wParam, lParam);
        default:
            return DefWindowProcW(panel, message, wParam, lParam);
    }
}

void RegisterPanelClass() {
    WNDCLASSEXW panelClass{};
    panelClass.cbSize = sizeof(panelClass);
    if (GetClassInfoExW(GetModuleHandleW(nullptr), kPanelClass, &panelClass) != FALSE) {
        return;
    }
    panelClass.cbSize = sizeof(panelClass);
    panelClass.lpfnWndProc = PanelProc;
    panelClass.hInstance = GetModuleHandleW(nullptr);
    panelClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    panelClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    panelClass.lpszClassName = kPanelClass;
    RegisterClassExW(&panelClass);
}

HMENU ChildId(int id) {
    return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
}

HWND Child(HWND parent, const wchar_t* windowClass, std::string_view text, DWORD style, int id,
           RECT place, HFONT font) {
    HWND child =
        CreateWindowExW(0, windowClass, WideFromUtf8(text).c_str(), WS_CHILD | style, place.left,
                        place.top, place.right - place.left, place.bottom - place.top, parent,
                        ChildId(id), GetModuleHandleW(nullptr), nullptr);
    if (child != nullptr && font != nullptr) {
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    return child;
}

// The size a text needs in a font.
SIZE TextSize(HWND window, HFONT font, std::string_view text) {
    SIZE size{};
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    const std::wstring wide = WideFromUtf8(text);
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return size;
}

HWND Label(HWND parent, HFONT font, std::string_view text, int left, int top) {
    const SIZE size = TextSize(parent, font, text);
    return Child(parent, WC_STATICW, text, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, -1,
                 {left, top, left + size.cx, top + size.cy}, font);
}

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

RECT MainWindow::Place(const WindowRect& place) const {
    return {Scale(place.left), Scale(place.top), Scale(place.left + place.width),
            Scale(place.top + place.height)};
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

    pageControl_ = Child(window_, WC_TABCONTROLW, "", WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP,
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
    CreateFilterBar();
    for (HWND control : {filterCaption_, filterEdit_, filterFacts_}) {
        pageWindows_[PageConnections].push_back(control);
    }
    pageWindows_[PageArp] = {list(ShellList::Arp)};
    pageWindows_[PageAddresses] = {list(ShellList::Addresses)};
    pageWindows_[PageAdapters] = {list(ShellList::Adapters)};
    View(ShellList::Adapters).SetImages(listImages_.Get());
    pageWindows_[PageRoutes] = {list(ShellList::Routes)};
    pageWindows_[PageStatistics] = {list(ShellList::Interfaces), list(ShellList::IpStatistics),
                                    list(ShellList::TcpStatistics), list(ShellList::UdpStatistics),
                                    list(ShellList::IcmpStatistics)};
    for (int index = 0; index < static_cast<int>(dividers_.size()); ++index) {
        dividers_[static_cast<std::size_t>(index)] =
            CreateDivider(window_, IdDividerHalves + index, index == 0);
        pageWindows_[PageStatistics].push_back(dividers_[static_cast<std::size_t>(index)]);
    }
    graph_ = std::make_unique<ThroughputGraphPane>(window_, IdThroughputGraph, *shell_, Font());
    pageWindows_[PageStatistics].push_back(graph_->Handle());
    statisticsLeftTop_ = Scale(kStatisticsTopListHeight);
    statisticsTcpHeight_ = Scale(kStatisticsTopListHeight);
    FitStatisticsToLabels();
    CreateOptionsPage();
    pageWindows_[PageOptions] = {panel1_};
}

void MainWindow::CreateOptionsPage() {
    RegisterPanelClass();
    panel1_ = CreateWindowExW(WS_EX_CONTROLPARENT, kPanelClass, L"", WS_CHILD | WS_BORDER, 0, 0,
                              Scale(kOptionsPanelWidth), Scale(kOptionsPanelHeight), window_,
                              ChildId(IdPanel), GetModuleHandleW(nullptr), nullptr);
    if (panel1_ == nullptr) {
        return;
    }
    HFONT font = Font();
    const CommandTable& commands = shell_->Commands();
    Label(panel1_, font, texts::kIntervalLabel, Scale(kIntervalLabelPlace.left),
          Scale(kIntervalLabelPlace.top));
    trackBar_ = Child(panel1_, TRACKBAR_CLASSW, "",
                      WS_VISIBLE | WS_TABSTOP | TBS_HORZ | TBS_AUTOTICKS | TBS_BOTTOM, IdTrackBar,
                      Place(kTrackBarPlace), font);
    SendMessageW(trackBar_, TBM_SETRANGE, FALSE,
                 MAKELPARAM(kShortestIntervalSeconds, kLongestIntervalSeconds));
    SendMessageW(trackBar_, TBM_SETTICFREQ, 1, 0);
    SendMessageW(trackBar_, TBM_SETPOS, TRUE, kShortestIntervalSeconds);
    // A static control takes no size of its own: room for the longest seconds text.
    secondsLabel_ =
        Child(panel1_, WC_STATICW, texts::kDesignedSecondsText, WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
              -1, Place({kSecondsLabelPlace.left, kSecondsLabelPlace.top, 120, 16}), font);

    const auto box = [&](CommandId command, int id, RECT place) {
        const SIZE needed = TextSize(panel1_, font, commands.Info(command).caption);
        // Never narrower than the caption needs in the desktop's font.
        place.right = std::max<LONG>(place.right, place.left + needed.cx + Scale(24));
        return Child(panel1_, WC_BUTTONW, commands.Info(command).caption,
                     WS_VISIBLE | WS_TABSTOP | BS_CHECKBOX, id, place, font);
    };
    autoRefreshBox_ = box(CommandId::AutoRefresh, IdAutoRefreshBox, Place(kAutoRefreshBoxPlace));
    autosaveBox_ = box(CommandId::Autosave, IdAutosaveBox, Place(kAutosaveBoxPlace));

    HWND label3 = Label(panel1_, font, texts::kLogFileLabel, Scale(kLogFileLabelPlace.left),
                        Scale(kLogFileLabelPlace.top));
    RECT labelBounds{};
    GetWindowRect(label3, &labelBounds);
    MapWindowPoints(nullptr, panel1_, reinterpret_cast<POINT*>(&labelBounds), 2);
    const WindowRect edit = LogFileEditPlace(labelBounds.right, dpi_);
    logFileEdit_ = CreateWindowExW(
        WS_EX_CLIENTEDGE, WC_EDITW, WideFromUtf8(texts::kDesignedLogFileText).c_str(),
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, edit.left, edit.top, edit.width,
        edit.height, panel1_, ChildId(IdLogFileEdit), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(logFileEdit_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    logFileEditHook_.emplace(logFileEdit_, &MainWindow::LogFileEditProc, this);
    logFileButton_ = Child(panel1_, WC_BUTTONW, texts::kChooseLogFileButton,
                           WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, IdLogFileButton,
                           Place(kLogFileButtonPlace), font);
    appendBox_ = box(CommandId::Append, IdAppendBox, Place(kAppendBoxPlace));

    // Keyboard order: track bar, automatic refresh, file name, "...", append, autosave.
    HWND previous = trackBar_;
    for (HWND next : {autoRefreshBox_, logFileEdit_, logFileButton_, appendBox_, autosaveBox_}) {
        SetWindowPos(next, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = next;
    }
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
        first = trackBar_;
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
    LayoutFilterBar(page, page.top + toolBarHeight);
    View(ShellList::Connections)
        .Place({page.left, page.top + toolBarHeight + FilterBarHeight(), page.right, page.bottom});
    for (ShellList list :
         {ShellList::Arp, ShellList::Addresses, ShellList::Adapters, ShellList::Routes}) {
        View(list).Place(page);
    }
    LayoutStatistics(page);
    CentrePanel1();
}

void MainWindow::FitStatisticsToLabels() {
    // The counters' captions show whole at the window's designed size: the left half grows
    // beyond its designed width where the lists' font needs it.
    const auto captionColumn = [this](HWND list, auto labels) {
        int caption = 0;
        for (const std::string_view label : labels) {
            const std::wstring text = WideFromUtf8(label);
            caption = std::max(
                caption, static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0,
                                                       reinterpret_cast<LPARAM>(text.c_str()))));
        }
        const int cellPadding = Scale(16);
        return caption + cellPadding;
    };
    const auto needed = [this, &captionColumn](ShellList which, auto labels) {
        ReportListView& view = View(which);
        return StatisticsListWidth(view.List(), captionColumn(view.Handle(), labels),
                                   4 * GetSystemMetrics(SM_CXEDGE), dpi_);
    };
    // The right half takes the rest of the page.
    const int leftNeeds[] = {needed(ShellList::Interfaces, InterfaceStatLabels),
                             needed(ShellList::IpStatistics, IpStatLabels)};
    statisticsLeftWidth_ = StatisticsHalfWidths(leftNeeds, {}, dpi_).left;
    // The captions stay whole also beside the IPv6 columns: where a list is too narrow for all
    // its columns, the number columns are scrolled to.
    const auto keepWhole = [this, &captionColumn](ShellList which, auto labels) {
        ReportListView& view = View(which);
        view.SetLeastFillWidth(captionColumn(view.Handle(), labels));
    };
    keepWhole(ShellList::Interfaces, InterfaceStatLabels);
    keepWhole(ShellList::IpStatistics, IpStatLabels);
    keepWhole(ShellList::TcpStatistics, TcpStatLabels);
    keepWhole(ShellList::UdpStatistics, UdpStatLabels);
    keepWhole(ShellList::IcmpStatistics, IcmpStatLabels);
}

void MainWindow::DividerMoved(int divider, POINT at) {
    const RECT page = PageArea();
    const int dividerWidth = Scale(kStatisticsDividerWidth);
    switch (divider) {
        case IdDividerHalves:
            statisticsLeftWidth_ = at.x - page.left;
            break;
        case IdDividerLeft:
            statisticsLeftTop_ = at.y - page.top;
            break;
        case IdDividerTcpUdp:
            statisticsTcpHeight_ = at.y - page.top;
            break;
        case IdDividerIcmp:
            statisticsIcmpHeight_ = page.bottom - at.y - dividerWidth;
            break;
        default:
            return;
    }
    LayoutStatistics(page);
}

void MainWindow::LayoutStatistics(const RECT& whole) {
    const int least = Scale(24);  // no pane vanishes
    const int dividerWidth = Scale(kStatisticsDividerWidth);
    // The throughput graph lies under the counters; they keep the most of the page.
    const int graphHeight =
        std::min(Scale(kDesignedGraphHeight), std::max<int>(0, (whole.bottom - whole.top) / 3));
    RECT page = whole;
    page.bottom -= graphHeight;
    if (graph_ != nullptr) {
        graph_->Place({whole.left, page.bottom, whole.right, whole.bottom});
    }
    const int width = page.right - page.left;
    const int height = page.bottom - page.top;
    if (statisticsIcmpHeight_ < 0) {
        // The designed split: the TCP and UDP lists take their designed room, the ICMP list the
        // rest.
        statisticsIcmpHeight_ =
            std::max(least, height - Scale(kStatisticsRightTopHeight) - dividerWidth);
    }
    // The left and upper parts keep their sizes, and so does the ICMP list; the others take
    // what the window adds or takes away, as far as there is room.
    statisticsLeftWidth_ = std::clamp(statisticsLeftWidth_, least, std::max(least, width - least));
    statisticsLeftTop_ = std::clamp(statisticsLeftTop_, least, std::max(least, height - least));
    statisticsIcmpHeight_ =
        std::clamp(statisticsIcmpHeight_, least, std::max(least, height - 3 * least));
    const int rightTop = std::max(2 * least, height - statisticsIcmpHeight_ - dividerWidth);
    statisticsTcpHeight_ =
        std::clamp(statisticsTcpHeight_, least, std::max(least, rightTop - least));

    const int x = page.left;
    const int y = page.top;
    const int left = statisticsLeftWidth_;
    const int leftTop = statisticsLeftTop_;
    const int tcp = statisticsTcpHeight_;
    const int rightX = x + left + dividerWidth;
    View(ShellList::Interfaces).Place({x, y, x + left, y + leftTop});
    View(ShellList::IpStatistics).Place({x, y + leftTop + dividerWidth, x + left, page.bottom});
    View(ShellList::TcpStatistics).Place({rightX, y, page.right, y + tcp});
    View(ShellList::UdpStatistics)
        .Place({rightX, y + tcp + dividerWidth, page.right, y + rightTop});
    View(ShellList::IcmpStatistics)
        .Place({rightX, y + rightTop + dividerWidth, page.right, page.bottom});

    const RECT places[] = {
        {x + left, y, rightX, page.bottom},
        {x, y + leftTop, x + left, y + leftTop + dividerWidth},
        {rightX, y + tcp, page.right, y + tcp + dividerWidth},
        {rightX, y + rightTop, page.right, y + rightTop + dividerWidth},
    };
    for (std::size_t index = 0; index < dividers_.size(); ++index) {
        const RECT& place = places[index];
        MoveWindow(dividers_[index], place.left, place.top, place.right - place.left,
                   place.bottom - place.top, TRUE);
    }
}

void MainWindow::CentrePanel1() {
    if (panel1_ == nullptr) {
        return;
    }
    const RECT page = PageArea();
    const WindowRect place = CentredPanel(page.right - page.left, page.bottom - page.top,
                                          Scale(kOptionsPanelWidth), Scale(kOptionsPanelHeight));
    MoveWindow(panel1_, page.left + place.left, page.top + place.top, place.width, place.height,
               TRUE);
}

}  // namespace konnexa
