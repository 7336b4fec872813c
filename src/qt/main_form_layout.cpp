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
#include <string_view>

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
#include "shell/shell_texts.h"
#include "shell/window_layout.h"
#include "tables/statistics_fillers.h"

// Resources of a static library are registered by hand, outside any namespace.
static void InitKonnexaResources() {
    Q_INIT_RESOURCE(konnexa);
}

namespace konnexa {

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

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

template <typename Widget>
Widget* Place(Widget* widget, const char* name, int left, int top, int width = -1,
              int height = -1) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->adjustSize();
    widget->move(left, top);
    if (width > 0 && height > 0) {
        // Never smaller than the text needs in the desktop's font.
        const QSize needed = widget->sizeHint();
        widget->resize(std::max(width, needed.width()), std::max(height, needed.height()));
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

// The width a statistics list needs to show its longest caption whole beside its number
// columns (100 pixels each).
template <std::size_t N>
int NeededWidth(QTableView& list, const std::array<std::string_view, N>& captions,
                int numberColumns) {
    // The lists show all their rows at the designed size, so no scroll bar takes room.
    return CaptionColumnWidth(list, captions) + numberColumns * 100 + 2 * list.frameWidth();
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

QTableView* TMainForm::CreateList(QWidget* parent, const char* name, ReportList& list,
                                  const std::vector<int>& widths) {
    auto* view = new ReportTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    auto model = std::make_unique<ReportModel>(list);
    ConfigureReportView(*view, *model);
    ApplyColumnWidths(*view, widths);
    models_.emplace_back(view, std::move(model));
    return view;
}

void TMainForm::CreatePages() {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    setCentralWidget(PageControl1);

    TabSheet1 = CreateConnectionPage();

    TabSheet2 = Page(PageControl1, "TabSheet2", FromUtf8(kPageCaptions[PageArp]));
    lvARP = CreateList(TabSheet2, "lvARP", shell_.List(ShellList::Arp), {});
    FillLayout(TabSheet2)->addWidget(lvARP);

    TabSheet3 = Page(PageControl1, "TabSheet3", FromUtf8(kPageCaptions[PageAddresses]));
    lvIPAdress = CreateList(TabSheet3, "lvIPAdress", shell_.List(ShellList::Addresses), {});
    FillLayout(TabSheet3)->addWidget(lvIPAdress);

    TabSheet4 = Page(PageControl1, "TabSheet4", FromUtf8(kPageCaptions[PageAdapters]));
    lvNIC = CreateList(TabSheet4, "lvNIC", shell_.List(ShellList::Adapters), {});
    ModelOf(lvNIC).SetImages(listViewImages_);
    FillLayout(TabSheet4)->addWidget(lvNIC);

    TabSheet5 = Page(PageControl1, "TabSheet5", FromUtf8(kPageCaptions[PageRoutes]));
    lvRouting = CreateList(TabSheet5, "lvRouting", shell_.List(ShellList::Routes), {});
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
    ToolBar1->setIconSize(QSize(16, 16));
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

    ListView = CreateList(page, "ListView", shell_.List(ShellList::Connections),
                          {110, 140, 100, 140, 100, 140, 0});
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
    counterAndGraph->setHandleWidth(3);

    auto* left = new QSplitter(Qt::Vertical, halves);
    lvInt = CreateList(left, "lvInt", shell_.List(ShellList::Interfaces), {});
    lvIPstat = CreateList(left, "lvIPstat", shell_.List(ShellList::IpStatistics), {});
    left->setSizes({172, 400});

    auto* right = new QSplitter(Qt::Vertical, halves);
    auto* rightTop = new QSplitter(Qt::Vertical, right);
    lvTCPstat = CreateList(rightTop, "lvTCPstat", shell_.List(ShellList::TcpStatistics), {});
    lvUDPStat = CreateList(rightTop, "lvUDPStat", shell_.List(ShellList::UdpStatistics), {});
    // The TCP and ICMP counters show all their rows, also where the desktop's font makes them
    // taller or its bars leave the page shorter than designed: the UDP list, which has room to
    // spare, gives way.
    const int tcpHeight = std::max(172, NeededHeight(*lvTCPstat, TcpStatLabels.size()));
    rightTop->setSizes({tcpHeight, 133});
    lvICMPstat = CreateList(right, "lvICMPstat", shell_.List(ShellList::IcmpStatistics), {});
    // Beside the IPv6 columns the ICMP list may need its horizontal scroll bar too.
    right->setSizes(
        {305 - 172 + tcpHeight, NeededHeight(*lvICMPstat, IcmpStatLabels.size()) +
                                    lvICMPstat->horizontalScrollBar()->sizeHint().height()});

    // The captions of the counters show whole at the window's designed size: a half of the page
    // grows beyond its designed width where the desktop's font needs it.
    const int leftWidth = std::max({385, NeededWidth(*lvInt, InterfaceStatLabels, 2),
                                    NeededWidth(*lvIPstat, IpStatLabels, 1)});
    const int rightWidth = std::max({397, NeededWidth(*lvTCPstat, TcpStatLabels, 1),
                                     NeededWidth(*lvUDPStat, UdpStatLabels, 1),
                                     NeededWidth(*lvICMPstat, IcmpStatLabels, 2)});
    halves->setSizes({leftWidth, rightWidth});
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
        splitter->setHandleWidth(3);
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

    Label2 = Place(new QLabel(FromUtf8(shell_texts::kIntervalLabel), Panel1), "Label2", 49, 49);
    TrackBar1 = new QSlider(Qt::Horizontal, Panel1);
    TrackBar1->setRange(1, 200);
    TrackBar1->setValue(1);
    TrackBar1->setStatusTip(FromUtf8(shell_texts::kIntervalHint));
    Place(TrackBar1, "TrackBar1", 173, 67, 359, 30);
    connect(TrackBar1, &QSlider::valueChanged, this,
            [this] { Guarded([this] { TrackBar1Change(); }); });
    Label1 =
        Place(new QLabel(FromUtf8(shell_texts::kDesignedSecondsText), Panel1), "Label1", 49, 74);
    Label1->setMinimumWidth(110);

    CheckBox1 = Place(BindCheckBox(new QCheckBox(Panel1), CommandId::AutoRefresh), "CheckBox1", 49,
                      109, 158, 17);
    CheckBox3 = Place(BindCheckBox(new QCheckBox(Panel1), CommandId::Autosave), "CheckBox3", 49,
                      134, 336, 17);

    Label3 = Place(new QLabel(FromUtf8(shell_texts::kLogFileLabel), Panel1), "Label3", 49, 192);
    Edit1 = new QLineEdit(FromUtf8(shell_texts::kDesignedLogFileText), Panel1);
    Edit1->setStatusTip(FromUtf8(shell_texts::kLogFileHint));
    // The field starts after its label where the desktop's font makes the label wider, and
    // keeps its right edge beside the button.
    const int editLeft = std::max(260, Label3->geometry().right() + 8);
    Place(Edit1, "Edit1", editLeft, 189, 260 + 326 - editLeft, 21);
    Edit1->resize(260 + 326 - editLeft, Edit1->height());
    Button1 = Place(new QPushButton(FromUtf8(shell_texts::kChooseLogFileButton), Panel1), "Button1",
                    589, 187);
    Button1->setFixedSize(25, 25);
    CheckBox2 = Place(BindCheckBox(new QCheckBox(Panel1), CommandId::Append), "CheckBox2", 49, 246,
                      243, 17);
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
    QString designed[kStatusPanelCount];
    for (int panel = 0; panel < kStatusPanelCount; ++panel) {
        designed[panel] = FromUtf8(kStatusPanels[panel].designedText);
    }
    // The longest texts each panel shows; where the desktop's font needs more room than the
    // designed width, the panel grows so that they are never cut.
    const QStringList longest[] = {
        {designed[0], QString::fromStdString(RefreshCountText(9999999))},
        {designed[1], QString::fromStdString(AutoRefreshStatusText(true))},
        {actConnections->statusTip(), actARP->statusTip(), actIPAddress->statusTip(),
         actNIC->statusTip(), actRoute->statusTip(), actInterface->statusTip()},
        {designed[3]}};
    for (int panel = 0; panel < kStatusPanelCount; ++panel) {
        auto* label = new QLabel(designed[panel], sb);
        label->setObjectName(QStringLiteral("sbPanel%1").arg(panel));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        int width = kStatusPanels[panel].width;
        for (const QString& text : longest[panel]) {
            label->setText(text);
            width = std::max(width, label->sizeHint().width());
        }
        label->setText(designed[panel]);
        label->setMinimumWidth(width);
        if (panel < 3) {
            label->setMaximumWidth(width);
        }
        // The last panel takes the rest of the bar, so that long hints fit.
        sb->addWidget(label, panel == 3 ? 1 : 0);
        sbPanels[panel] = label;
    }
}

void TMainForm::CreateTray() {
    TrayIcon1 = new QSystemTrayIcon(QIcon(QStringLiteral(":/konnexa.svg")), this);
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
