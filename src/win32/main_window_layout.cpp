// The window's pages, lists, toolbar, menus, status bar and tray icon, and their places as the
// window's size changes.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <utility>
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
#include "win32/message_loop.h"
#include "win32/options_page.h"
#include "win32/page_host.h"
#include "win32/page_tabs.h"
#include "win32/report_list_view.h"
#include "win32/resource_ids.h"
#include "win32/statistics_page.h"
#include "win32/status_bar.h"
#include "win32/tool_bar.h"
#include "win32/tray_icon.h"
#include "win32/usage_page_view.h"
#include "win32/window_resources.h"

namespace konnexa {

namespace {}  // namespace

// dpi_ is read once in the constructor; no shown handler changes it, not even WM_DPICHANGED.
int MainWindow::Scale(int pixels) const {
    return win32::Scaled(pixels, dpi_);
}

// Requires window_ and shell_; the loop and menus come first because they take the shell's command
// table, and the tabs come before the pages they hold.
void MainWindow::CreateControls() {
    MessageLoop::Hooks hooks;
    // Ctrl+Tab and Ctrl+Shift+Tab reach the window through this hook.
    hooks.choosePage = [this](bool backwards) { ChooseNeighbourPage(backwards); };
    // Tab moves between the options page's controls.
    hooks.takeDialogMessage = [this](MSG& message) {
        // Before the options page exists, no message is taken as a dialog message.
        return optionsPage_ && optionsPage_->TakeDialogMessage(message);
    };
    // ACLUpdate: the update pass that enables the commands for the page showing.
    hooks.idle = [this] { Guarded([this] { shell_->ACLUpdate(); }); };
    // The loop gets the command table as well as the hooks, so it can dispatch shortcuts itself.
    loop_ = std::make_unique<MessageLoop>(window_, shell_->Commands(), std::move(hooks));

    menus_ = std::make_unique<WindowMenus>(shell_->Commands(), resources_->ToolbarImages());
    // After SetMenu the window owns the menu; TakeMainMenu marks it taken so WindowMenus'
    // destructor does not destroy it too.
    SetMenu(window_, menus_->TakeMainMenu());

    statusBar_ = std::make_unique<StatusBar>(window_, IdStatusBar, resources_->Font(), dpi_);
    // Each panel shows its designed text until the shell writes its own.
    for (int panel = 0; panel < kStatusPanelCount; ++panel) {
        statusBar_->SetText(panel, kStatusPanels[panel].designedText);
    }

    tabs_ = std::make_unique<PageTabs>(window_, IdPageControl, resources_->Font());
    // Pages need tabs_ to exist, because each is registered with SetControls.
    CreatePages();
    // The pages' controls lie above the tab control.
    SetWindowPos(tabs_->Handle(), HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    // The icon reports mouse events as kTrayIconMessage, which Handle passes to OnTrayIcon.
    tray_ = std::make_unique<TrayIcon>(window_, kTrayIconMessage, resources_->SmallIcon());
    // The designed page is the options page; the settings normally choose another.
    SendMessageW(tabs_->Handle(), TCM_SETCURSEL, PageOptions, 0);
}

void MainWindow::CreatePages() {
    // Each list gets the control id IdFirstList plus its index, so the third list is IdFirstList +
    // 2; the handle it returns goes into its page's controls.
    const auto list = [this](ShellList which) {
        const auto index = static_cast<std::size_t>(which);
        views_[index] =
            std::make_unique<ReportListView>(window_, IdFirstList + static_cast<int>(index),
                                             shell_->List(which), resources_->ListFont(), dpi_);
        // Hints from a list reach the shell through Guarded like every other event.
        views_[index]->SetHintHandler(
            [this](std::string_view hint) { Guarded([this, hint] { shell_->HintShown(hint); }); });
        return views_[index]->Handle();
    };

    toolBar_ = std::make_unique<ToolBar>(window_, IdToolBar, shell_->Commands(),
                                         resources_->ToolbarImages(), resources_->Font());
    // The toolbar comes first among the connection page's controls, the filter bar's controls are
    // appended after the list.
    std::vector<HWND> connectionControls = {toolBar_->Handle(), list(ShellList::Connections)};
    View(ShellList::Connections).SetImages(resources_->ListImages());
    const PageHost host{window_, *shell_, resources_->Font(), dpi_};
    connectionPage_ = std::make_unique<ConnectionPage>(host, View(ShellList::Connections));
    for (HWND control : connectionPage_->FilterBar()) {
        connectionControls.push_back(control);
    }
    // The connection page's list takes the focus, not the tool bar above it.
    tabs_->SetControls(PageConnections, std::move(connectionControls),
                       View(ShellList::Connections).Handle());
    tabs_->SetControls(PageArp, {list(ShellList::Arp)});
    tabs_->SetControls(PageAddresses, {list(ShellList::Addresses)});
    tabs_->SetControls(PageAdapters, {list(ShellList::Adapters)});
    View(ShellList::Adapters).SetImages(resources_->ListImages());
    tabs_->SetControls(PageRoutes, {list(ShellList::Routes)});
    // The statistics lists are created here but given to the tabs only through StatisticsPage, so
    // they must exist before it reads them through View.
    for (ShellList statistics :
         {ShellList::Interfaces, ShellList::IpStatistics, ShellList::TcpStatistics,
          ShellList::UdpStatistics, ShellList::IcmpStatistics}) {
        list(statistics);
    }
    statisticsPage_ = std::make_unique<StatisticsPage>(
        host, [this](ShellList which) -> ReportListView& { return View(which); });
    tabs_->SetControls(PageStatistics, statisticsPage_->Controls());
    optionsPage_ = std::make_unique<OptionsPage>(host);
    // The options page's first control, not its panel, takes the focus when the page is chosen.
    tabs_->SetControls(PageOptions, {optionsPage_->Panel()}, optionsPage_->FirstControl());
    usagePage_ = std::make_unique<UsagePageView>(host, IdUsagePage);
    tabs_->SetControls(PageUsage, {usagePage_->Handle()}, usagePage_->List());
}

void MainWindow::Layout() {
    // SetMenu in CreateControls can send WM_SIZE before statusBar_ exists, so an early call
    // returns without doing anything.
    if (window_ == nullptr || statusBar_ == nullptr) {
        return;
    }
    RECT client{};
    GetClientRect(window_, &client);
    // The status bar reports its height, and the tabs fill what is left; a 20-pixel client with a
    // 22-pixel bar gives height max(0, -2) = 0.
    const int barHeight = statusBar_->Layout();
    MoveWindow(tabs_->Handle(), 0, 0, client.right, std::max<int>(0, client.bottom - barHeight),
               TRUE);
    // Area is the page region inside the tab control; every page is placed within it.
    const RECT page = tabs_->Area();

    const int toolBarHeight = toolBar_->Height();
    toolBar_->Place(page.left, page.top, page.right - page.left);
    // The connection page starts below the toolbar, so its list does not cover it.
    connectionPage_->Layout(page, page.top + toolBarHeight);
    // The four table pages' lists each fill the whole page area.
    for (ShellList list :
         {ShellList::Arp, ShellList::Addresses, ShellList::Adapters, ShellList::Routes}) {
        View(list).Place(page);
    }
    statisticsPage_->Layout(page);
    optionsPage_->Layout(page);
    usagePage_->Layout(page);
}

}  // namespace konnexa
