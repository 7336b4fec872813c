// The window's pages, lists, toolbar, menus, status bar, options page and tray icon.
#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/connection_columns.h"
#include "monitor/connection_monitor.h"
#include "platform/platform.h"
#include "qt/command_tool_button.h"
#include "qt/connection_extras.h"
#include "qt/iconless_menu_style.h"
#include "qt/main_form.h"
#include "qt/report_model.h"
#include "qt/report_view.h"
#include "qt/texts.h"
#include "qt/throughput_graph_widget.h"
#include "shell/page_layout.h"
#include "shell/window_layout.h"
#include "tables/statistics_fillers.h"
#include "texts/options_page.h"

// Resources of a static library are registered by hand, outside any namespace.
static void InitKonnexaResources() {
    Q_INIT_RESOURCE(konnexa);
}

namespace konnexa {

namespace {

QWidget* Page(QTabWidget* pages, const char* name, const QString& caption) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    pages->addTab(page, caption);
    return page;
}

QVBoxLayout* FillLayout(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// Places a control of the options panel; one without a size of its own takes its text's.
template <typename Widget>
Widget* Place(Widget* widget, const char* name, const WindowRect& place) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->adjustSize();
    widget->move(place.left, place.top);
    if (place.width > 0 && place.height > 0) {
        // Never smaller than the text needs in the desktop's font.
        const QSize needed = widget->sizeHint();
        widget->resize(std::max(place.width, needed.width()),
                       std::max(place.height, needed.height()));
    }
    return widget;
}

// The width the caption column of a statistics list needs to show its longest caption whole.
template <std::size_t N>
int CaptionColumnWidth(QTableView& list, const std::array<std::string_view, N>& captions) {
    constexpr int kCellPadding = 12;
    int caption = list.fontMetrics().horizontalAdvance(
        list.model()->headerData(0, Qt::Horizontal).toString());
    for (const std::string_view text : captions) {
        caption = std::max(caption, list.fontMetrics().horizontalAdvance(QString::fromUtf8(
                                        text.data(), static_cast<qsizetype>(text.size()))));
    }
    return caption + kCellPadding;
}

// The width a statistics list needs to show its longest caption whole beside its value columns.
template <std::size_t N>
int NeededWidth(QTableView& view, const ReportList& list,
                const std::array<std::string_view, N>& captions) {
    // The lists show all their rows at the designed size, so no scroll bar takes room.
    return StatisticsListWidth(list, CaptionColumnWidth(view, captions), 2 * view.frameWidth());
}

// The captions stay whole also beside the IPv6 columns: where the list is too narrow for all
// its columns, the number columns are scrolled to.
template <std::size_t N>
void KeepCaptionsWhole(QTableView* list, const std::array<std::string_view, N>& captions) {
    static_cast<ReportTableView*>(list)->SetLeastFillWidth(CaptionColumnWidth(*list, captions));
}

// The height a list needs to show its header and rows without scrolling.
int NeededHeight(const QTableView& list, std::size_t rows) {
    return list.horizontalHeader()->sizeHint().height() +
           static_cast<int>(rows) * list.verticalHeader()->defaultSectionSize() +
           2 * list.frameWidth();
}

}  // namespace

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

QTableView* TMainForm::CreateList(QWidget* parent, const char* name, ReportList& list) {
    auto* view = new ReportTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    auto model = std::make_unique<ReportModel>(list);
    ConfigureReportView(*view, *model);
    models_.emplace_back(view, std::move(model));
    return view;
}

void TMainForm::CreatePages() {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    setCentralWidget(PageControl1);

    TabSheet1 = CreateConnectionPage();

    TabSheet2 = Page(PageControl1, "TabSheet2", FromUtf8(kPageCaptions[PageArp]));
    lvARP = CreateList(TabSheet2, "lvARP", shell_.List(ShellList::Arp));
    FillLayout(TabSheet2)->addWidget(lvARP);

    TabSheet3 = Page(PageControl1, "TabSheet3", FromUtf8(kPageCaptions[PageAddresses]));
    lvIPAdress = CreateList(TabSheet3, "lvIPAdress", shell_.List(ShellList::Addresses));
    FillLayout(TabSheet3)->addWidget(lvIPAdress);

    TabSheet4 = Page(PageControl1, "TabSheet4", FromUtf8(kPageCaptions[PageAdapters]));
    lvNIC = CreateList(TabSheet4, "lvNIC", shell_.List(ShellList::Adapters));
    ModelOf(lvNIC).SetImages(listViewImages_);
    FillLayout(TabSheet4)->addWidget(lvNIC);

    TabSheet5 = Page(PageControl1, "TabSheet5", FromUtf8(kPageCaptions[PageRoutes]));
    lvRouting = CreateList(TabSheet5, "lvRouting", shell_.List(ShellList::Routes));
    FillLayout(TabSheet5)->addWidget(lvRouting);

    TabSheet6 = CreateStatisticsPage();
    TabSheet8 = CreateOptionsPage();

    for (QTableView* list : {ListView, lvNIC, lvRouting}) {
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

QWidget* TMainForm::CreateConnectionPage() {
    QWidget* page = Page(PageControl1, "TabSheet1", FromUtf8(kPageCaptions[PageConnections]));
    QVBoxLayout* layout = FillLayout(page);

    ToolBar1 = new QToolBar(page);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(kImageSize, kImageSize));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The toolbar's own layout leaves the small margin around the buttons.
    ToolBar1->setContentsMargins(0, 0, 0, 0);
    for (const ToolButtonLayout& button : ToolBarLayout()) {
        ToolBar1->addAction(new CommandButtonAction(Command(button.command), button.checkButton,
                                                    FromUtf8(button.hint), ToolBar1));
    }
    // The buttons stand close together, so that all six fit the designed width.
    ToolBar1->layout()->setSpacing(0);
    layout->addWidget(ToolBar1);

    ListView = CreateList(page, "ListView", shell_.List(ShellList::Connections));
    ReportModel& model = ModelOf(ListView);
    model.SetImages(listViewImages_);
    model.SetHighlightImageIndex(4);
    // A long path keeps its program's name in sight, and the whole path is the cell's hint.
    ListView->setTextElideMode(Qt::ElideMiddle);
    ListView->setMouseTracking(true);
    model.SetHintColumn(kProcessColumn);
    // Before the selection is watched: the extras put their filter between view and model.
    extras_ = std::make_unique<ConnectionExtras>(*ListView, model, shell_);
    // The field leaves the window's shortcuts to the window.
    extras_->SetWindowShortcuts(
        [this](const KeyChord& chord) { return shell_.IsWindowShortcut(chord); });
    layout->addWidget(extras_->CreateFilterBar(page));
    // Also after the list changed its model for the grouped lines and back.
    extras_->SetSelectionHandler([this] { Guarded([this] { ListViewSelectItem(); }); });
    ListView->horizontalHeader()->setSectionsClickable(true);
    connect(ListView->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { Guarded([this, column] { ListViewColumnClick(column); }); });
    layout->addWidget(ListView);
    return page;
}

QWidget* TMainForm::CreateStatisticsPage() {
    QWidget* page = Page(PageControl1, "TabSheet6", FromUtf8(kPageCaptions[PageStatistics]));
    // The counters above, the throughput graph below; the graph takes what the window adds.
    auto* counterAndGraph = new QSplitter(Qt::Vertical, page);
    counterAndGraph->setObjectName(QStringLiteral("StatisticsAndGraph"));
    FillLayout(page)->addWidget(counterAndGraph);
    auto* halves = new QSplitter(Qt::Horizontal, counterAndGraph);
    halves->setObjectName(QStringLiteral("StatisticsHalves"));
    ThroughputGraph = new ThroughputGraphWidget(shell_, counterAndGraph);
    counterAndGraph->setStretchFactor(0, 0);
    counterAndGraph->setStretchFactor(1, 1);
    counterAndGraph->setChildrenCollapsible(false);
    counterAndGraph->setHandleWidth(kStatisticsDividerWidth);

    auto* left = new QSplitter(Qt::Vertical, halves);
    lvInt = CreateList(left, "lvInt", shell_.List(ShellList::Interfaces));
    lvIPstat = CreateList(left, "lvIPstat", shell_.List(ShellList::IpStatistics));
    // The lower list takes what the window adds or takes away.
    left->setSizes({kStatisticsTopListHeight, 400});

    auto* right = new QSplitter(Qt::Vertical, halves);
    auto* rightTop = new QSplitter(Qt::Vertical, right);
    lvTCPstat = CreateList(rightTop, "lvTCPstat", shell_.List(ShellList::TcpStatistics));
    lvUDPStat = CreateList(rightTop, "lvUDPStat", shell_.List(ShellList::UdpStatistics));
    // The TCP and ICMP counters show all their rows, also where the desktop's font makes them
    // taller or its bars leave the page shorter than designed: the UDP list, which has room to
    // spare, gives way.
    const int tcpHeight =
        std::max(kStatisticsTopListHeight, NeededHeight(*lvTCPstat, TcpStatLabels.size()));
    const int udpHeight = kStatisticsRightTopHeight - kStatisticsTopListHeight;
    rightTop->setSizes({tcpHeight, udpHeight});
    lvICMPstat = CreateList(right, "lvICMPstat", shell_.List(ShellList::IcmpStatistics));
    // Beside the IPv6 columns the ICMP list may need its horizontal scroll bar too.
    right->setSizes(
        {udpHeight + tcpHeight, NeededHeight(*lvICMPstat, IcmpStatLabels.size()) +
                                    lvICMPstat->horizontalScrollBar()->sizeHint().height()});

    // The captions of the counters show whole at the window's designed size.
    const int leftNeeds[] = {
        NeededWidth(*lvInt, shell_.List(ShellList::Interfaces), InterfaceStatLabels),
        NeededWidth(*lvIPstat, shell_.List(ShellList::IpStatistics), IpStatLabels)};
    const int rightNeeds[] = {
        NeededWidth(*lvTCPstat, shell_.List(ShellList::TcpStatistics), TcpStatLabels),
        NeededWidth(*lvUDPStat, shell_.List(ShellList::UdpStatistics), UdpStatLabels),
        NeededWidth(*lvICMPstat, shell_.List(ShellList::IcmpStatistics), IcmpStatLabels)};
    const StatisticsHalves halfWidths = StatisticsHalfWidths(leftNeeds, rightNeeds);
    halves->setSizes({halfWidths.left, halfWidths.right});
    KeepCaptionsWhole(lvInt, InterfaceStatLabels);
    KeepCaptionsWhole(lvIPstat, IpStatLabels);
    KeepCaptionsWhole(lvTCPstat, TcpStatLabels);
    KeepCaptionsWhole(lvUDPStat, UdpStatLabels);
    KeepCaptionsWhole(lvICMPstat, IcmpStatLabels);
    for (QSplitter* splitter : {halves, left, rightTop}) {
        // The left and upper parts keep their sizes; the other takes what the window adds or
        // takes away.
        splitter->setStretchFactor(0, 0);
        splitter->setStretchFactor(1, 1);
    }
    right->setStretchFactor(0, 1);
    right->setStretchFactor(1, 0);
    for (QSplitter* splitter : {halves, left, right, rightTop}) {
        splitter->setChildrenCollapsible(false);
        splitter->setHandleWidth(kStatisticsDividerWidth);
    }
    return page;
}

QWidget* TMainForm::CreateOptionsPage() {
    // Its resizing reaches the window's application-wide event filter, which centres Panel1.
    QWidget* page = Page(PageControl1, "TabSheet8", FromUtf8(kPageCaptions[PageOptions]));

    Panel1 = new QFrame(page);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Box);
    Panel1->setFrameShadow(QFrame::Plain);
    Panel1->resize(kOptionsPanelWidth, kOptionsPanelHeight);

    Label2 =
        Place(new QLabel(FromUtf8(texts::kIntervalLabel), Panel1), "Label2", kIntervalLabelPlace);
    TrackBar1 = new QSlider(Qt::Horizontal, Panel1);
    TrackBar1->setRange(kShortestIntervalSeconds, kLongestIntervalSeconds);
    TrackBar1->setValue(kShortestIntervalSeconds);
    TrackBar1->setStatusTip(FromUtf8(texts::kIntervalHint));
    Place(TrackBar1, "TrackBar1", kTrackBarPlace);
    connect(TrackBar1, &QSlider::valueChanged, this,
            [this] { Guarded([this] { TrackBar1Change(); }); });
    Label1 = Place(new QLabel(FromUtf8(texts::kDesignedSecondsText), Panel1), "Label1",
                   kSecondsLabelPlace);
    Label1->setMinimumWidth(110);

    CheckBox1 = Place(BindCheckBox(new QCheckBox(Panel1), CommandId::AutoRefresh), "CheckBox1",
                      kAutoRefreshBoxPlace);
    CheckBox3 = Place(BindCheckBox(new QCheckBox(Panel1), CommandId::Autosave), "CheckBox3",
                      kAutosaveBoxPlace);

    Label3 =
        Place(new QLabel(FromUtf8(texts::kLogFileLabel), Panel1), "Label3", kLogFileLabelPlace);
    Edit1 = new QLineEdit(FromUtf8(texts::kDesignedLogFileText), Panel1);
    Edit1->setStatusTip(FromUtf8(texts::kLogFileHint));
    const WindowRect editPlace = LogFileEditPlace(Label3->geometry().right());
    Place(Edit1, "Edit1", editPlace);
    Edit1->resize(editPlace.width, Edit1->height());
    Button1 = Place(new QPushButton(FromUtf8(texts::kChooseLogFileButton), Panel1), "Button1",
                    kLogFileButtonPlace);
    Button1->setFixedSize(kLogFileButtonPlace.width, kLogFileButtonPlace.height);
    CheckBox2 =
        Place(BindCheckBox(new QCheckBox(Panel1), CommandId::Append), "CheckBox2", kAppendBoxPlace);
    // Leaving Edit1 reaches the window's application-wide event filter, which runs Edit1Exit.
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });

    setTabOrder(TrackBar1, CheckBox1);
    setTabOrder(CheckBox1, Edit1);
    setTabOrder(Edit1, Button1);
    setTabOrder(Button1, CheckBox2);
    setTabOrder(CheckBox2, CheckBox3);
    return page;
}

QCheckBox* TMainForm::BindCheckBox(QCheckBox* box, CommandId id) {
    QAction* command = Command(id);
    const auto sync = [box, command] {
        box->setText(command->iconText());
        box->setChecked(command->isChecked());
        box->setEnabled(command->isEnabled());
    };
    sync();
    connect(command, &QAction::changed, box, sync);
    // The command decides its check; the box only shows it.
    connect(box, &QCheckBox::clicked, this, [box, command] {
        box->setChecked(command->isChecked());
        command->trigger();
    });
    return box;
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
