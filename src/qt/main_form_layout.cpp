// The window's page control with the table pages, its menus, status bar and tray icon.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <span>
#include <string>
#include <vector>

#include "qt/connection_page.h"
#include "qt/iconless_menu_style.h"
#include "qt/main_form.h"
#include "qt/options_page.h"
#include "qt/report_model.h"
#include "qt/statistics_page.h"
#include "qt/texts.h"
#include "qt/usage_page_view.h"
#include "shell/page_layout.h"
#include "shell/window_layout.h"

// Resources of a static library are registered by hand, outside any namespace.
static void InitKonnexaResources() {
    Q_INIT_RESOURCE(konnexa);
}

namespace konnexa {

void TMainForm::LoadImages() {
    InitKonnexaResources();
    const auto load = [](const QString& file) {
        return QIcon(QStringLiteral(":/icons/") + file + QStringLiteral(".svg"));
    };
    for (const char* name :
         {"tbr_0_save", "tbr_1_refresh", "tbr_2_document", "tbr_3_all_endpoints",
          "tbr_4_close_connection", "tbr_5_names", "tbr_6_udp", "tbr_7_open", "tbr_8_exit"}) {
        tbrImages_.append(load(QString::fromLatin1(name)));
    }
    for (const char* name : {"list_0_local", "list_1_adapter", "list_2_sort_descending",
                             "list_3_sort_ascending", "list_4_remote"}) {
        listViewImages_.append(load(QString::fromLatin1(name)));
    }
}

void TMainForm::CreatePages() {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    setCentralWidget(PageControl1);

    connectionPage_ =
        std::make_unique<ConnectionPage>(*PageControl1, shell_, lists_, acl_, listViewImages_);

    TabSheet2 = AddPage(*PageControl1, "TabSheet2", FromUtf8(kPageCaptions[PageArp]));
    lvARP = lists_.Create(TabSheet2, "lvARP", shell_.List(ShellList::Arp));
    FillLayout(TabSheet2)->addWidget(lvARP);

    TabSheet3 = AddPage(*PageControl1, "TabSheet3", FromUtf8(kPageCaptions[PageAddresses]));
    lvIPAdress = lists_.Create(TabSheet3, "lvIPAdress", shell_.List(ShellList::Addresses));
    FillLayout(TabSheet3)->addWidget(lvIPAdress);

    TabSheet4 = AddPage(*PageControl1, "TabSheet4", FromUtf8(kPageCaptions[PageAdapters]));
    lvNIC = lists_.Create(TabSheet4, "lvNIC", shell_.List(ShellList::Adapters));
    ModelOf(lvNIC).SetImages(listViewImages_);
    FillLayout(TabSheet4)->addWidget(lvNIC);

    TabSheet5 = AddPage(*PageControl1, "TabSheet5", FromUtf8(kPageCaptions[PageRoutes]));
    lvRouting = lists_.Create(TabSheet5, "lvRouting", shell_.List(ShellList::Routes));
    FillLayout(TabSheet5)->addWidget(lvRouting);

    statisticsPage_ = std::make_unique<StatisticsPage>(*PageControl1, shell_, lists_);
    optionsPage_ = std::make_unique<OptionsPage>(*PageControl1, shell_, acl_);
    // After the options page, so that the pages' numbers stored before it keep their meaning.
    usagePage_ = std::make_unique<UsagePageView>(*PageControl1, shell_, listViewImages_);

    for (QTableView* list : {connectionPage_->List(), lvNIC, lvRouting}) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this,
                [this, list](QPoint at) { PopupMenu1->popup(list->viewport()->mapToGlobal(at)); });
    }

    SetVisiblePageQuietly(6);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (!pageChangeDetached_) {
            Guarded([this] { PageControl1Change(); });
        }
    });
}

void TMainForm::CreateMenus() {
    const auto fill = [this](QMenu* owner, std::span<const MenuEntry> entries) {
        owner->setSeparatorsCollapsible(false);
        for (const MenuEntry& entry : entries) {
            if (entry) {
                owner->addAction(Command(*entry));
            } else {
                owner->addSeparator();
            }
        }
    };
    for (const MenuLayout& layout : MainMenuLayout()) {
        QMenu* menu = menuBar()->addMenu(FromUtf8(layout.title));
        fill(menu, layout.entries);
        connect(menu, &QMenu::aboutToShow, this, [this] { Guarded([this] { ACLUpdate(); }); });
    }
    // The exit entry's picture is the menu's, not the command's.
    actExit->setIcon(tbrImages_[MenuImageIndex(shell_.Commands(), CommandId::Exit)]);

    // The popup menu of the connection, adapter and routing lists brings the commands up to
    // date through its own handler.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    connect(PopupMenu1, &QMenu::aboutToShow, this,
            [this] { Guarded([this] { PopupMenu1Popup(); }); });
    fill(PopupMenu1, ListPopupMenuLayout());
    // It shows no images. The style is made after the menu, so that the window, which owns
    // both, lets the menu go first.
    auto* plainItems = new IconlessMenuStyle();
    plainItems->setParent(this);
    PopupMenu1->setStyle(plainItems);

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    connect(PopupMenu3, &QMenu::aboutToShow, this, [this] { Guarded([this] { ACLUpdate(); }); });
    fill(PopupMenu3, TrayPopupMenuLayout());
    QAction* defaultEntry = Command(kTrayDefaultCommand);
    PopupMenu3->setDefaultAction(defaultEntry);
    QFont bold = defaultEntry->font();
    bold.setBold(true);
    defaultEntry->setFont(bold);
}

void TMainForm::CreateStatusBar() {
    sb = statusBar();
    sb->setObjectName(QStringLiteral("sb"));
    for (int panel = 0; panel < kStatusPanelCount; ++panel) {
        const QString designed = FromUtf8(kStatusPanels[panel].designedText);
        auto* label = new QLabel(sb);
        label->setObjectName(QStringLiteral("sbPanel%1").arg(panel));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        // Measured in the panel itself, so that its frame and margins count.
        std::vector<int> needed;
        for (const std::string& text : StatusPanelLongestTexts(panel, shell_.Commands())) {
            label->setText(FromUtf8(text));
            needed.push_back(label->sizeHint().width());
        }
        const int width = StatusPanelWidth(panel, needed);
        label->setText(designed);
        label->setMinimumWidth(width);
        const bool takesRest = kStatusPanels[panel].takesRest;
        if (!takesRest) {
            label->setMaximumWidth(width);
        }
        sb->addWidget(label, takesRest ? 1 : 0);
        sbPanels[panel] = label;
    }
}

void TMainForm::CreateTray() {
    // By its themed name where the icon is installed, so that a panel drawing icons in its own
    // process finds it; the built-in picture otherwise.
    TrayIcon1 = new QSystemTrayIcon(
        QIcon::fromTheme(QStringLiteral("konnexa"), QIcon(QStringLiteral(":/konnexa.svg"))), this);
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    TrayIcon1->setToolTip(texts::ApplicationTitle());
    TrayIcon1->setContextMenu(PopupMenu3);
    connect(TrayIcon1, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger) {
                    Guarded([this] { shell_.TrayClicked(); });
                }
            });
}

}  // namespace konnexa
