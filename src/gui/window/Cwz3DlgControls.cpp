// The main window's controls and how they are laid out: the account tabs
// over two panels that a splitter divides, the shown account's status block,
// log and notice box on the left (the log and the notice box divided again),
// the account buttons, the page list and the feature pages on the right.

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include "gui/common/MessageBoxes.h"
#include "gui/common/QtText.h"
#include "gui/pages/FeaturePages.h"
#include "gui/window/AccountTabs.h"
#include "gui/window/Cwz3Dlg.h"
#include "gui/window/ProgramTitle.h"
#include "session/CMainWz3.h"

namespace wz3 {

namespace {

// The button is parented to the panel, so Qt deletes it with the panel.
QPushButton* Button(const char* caption, QWidget* parent) {
    return new QPushButton(QString::fromUtf8(caption), parent);
}

// Room for the status block's eight lines of 25 pixels and one of the window's own.
constexpr int kStatusRowHeight = 25;
constexpr int kLeftPanelWidth = 460;
constexpr int kNoticeBoxLines = 6;
constexpr int kLogHeight = 420;
constexpr int kPageListWidth = 100;

}  // namespace

// resize comes before setSizes so that width() is already the final width when the splitter is
// divided.
void Cwz3Dlg::BuildControls() {
    tabs_ = new AccountTabs(this);
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        // Index -1 means no tab is current, and no account is shown then.
        if (index >= 0) ShowAccount(index);
    });
    connect(tabs_, &AccountTabs::rightClicked, this, [this] { MoveSelectedAccountToFront(); });

    panels_ = new QSplitter(Qt::Horizontal, this);
    // Neither panel can be dragged down to nothing.
    panels_->setChildrenCollapsible(false);
    panels_->addWidget(BuildAccountPanel());
    panels_->addWidget(BuildPagePanel());
    // When the window grows, only the page panel gets wider and the account panel keeps its width.
    panels_->setStretchFactor(0, 0);
    panels_->setStretchFactor(1, 1);

    // Across the window while the game data is missing: it must not scroll
    // away as the notice box's lines do.
    gameDataBanner_ = new QLabel(this);
    gameDataBanner_->setWordWrap(true);
    gameDataBanner_->setStyleSheet(
        QStringLiteral("QLabel { color: rgb(180, 0, 0); background: rgb(255, 248, 220);"
                       " border: 1px solid rgb(220, 180, 120); padding: 6px; }"));
    gameDataBanner_->hide();

    // setMenuBar places the menu above the tabs. Only the splitter has stretch, so extra height
    // goes to the panels while the tabs and banner keep their natural height.
    auto* window = new QVBoxLayout(this);
    window->setMenuBar(BuildMenuBar());
    window->addWidget(tabs_);
    window->addWidget(gameDataBanner_);
    window->addWidget(panels_, 1);
    resize(1200, 760);
    // At 1200 pixels wide this gives 460 to the account panel and 740 to the page panel.
    panels_->setSizes({kLeftPanelWidth, width() - kLeftPanelWidth});
}

QWidget* Cwz3Dlg::BuildAccountPanel() {
    auto* panel = new QWidget(this);
    status_ = new QListWidget(panel);
    // Uniform 25-pixel rows make the height set in FitStatusHeight match the rows exactly.
    status_->setUniformItemSizes(true);
    status_->setStyleSheet(
        QStringLiteral("QListWidget::item { height: %1px; }").arg(kStatusRowHeight));
    // Called while the list is still empty, so the height comes from kStatusLineCount rows.
    FitStatusHeight();

    // A log line is shown whole: wrapped at the panel's width, and in full
    // under the mouse.
    log_ = new QListWidget(panel);
    log_->setWordWrap(true);
    // With no horizontal scroll bar, wrapping follows the panel's width. Adjust lays the items out
    // again on each resize, and scrolling by pixel suits wrapped items of unequal height.
    log_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    log_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    log_->setResizeMode(QListView::Adjust);
    log_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(log_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // A null menu means there is nothing to offer at that point. exec blocks until the menu
        // closes, and the unique_ptr then deletes the menu.
        if (std::unique_ptr<QMenu> menu = LogMenu(pos)) menu->exec(log_->mapToGlobal(pos));
    });

    saveKey_ = new QCheckBox(QStringLiteral("保存登录key"), panel);
    saveLog_ = new QCheckBox(QStringLiteral("输出文本日志"), panel);
    // Registered so that Control can find these by id.
    RegisterControl(kSaveKeyId, saveKey_);
    RegisterControl(kSaveLogId, saveLog_);
    // clicked fires only when the user clicks, not on setChecked, so setting the boxes when
    // another account is shown does not write back to a session. The click is ignored when no
    // session is shown.
    connect(saveKey_, &QCheckBox::clicked, this, [this](bool on) {
        if (CMainWz3* session = ShownSession()) session->SetSaveKey(on);
    });
    connect(saveLog_, &QCheckBox::clicked, this, [this](bool on) {
        if (CMainWz3* session = ShownSession()) session->SetSaveLog(on);
    });

    notices_ = new QTextBrowser(panel);
    notices_->setStyleSheet(QStringLiteral("QTextBrowser { color: rgb(180, 0, 0); }"));
    runTime_ = new QLabel(ToQt(RunTimeText(0)), panel);

    logSplitter_ = new QSplitter(Qt::Vertical, panel);
    logSplitter_->setChildrenCollapsible(false);
    logSplitter_->addWidget(log_);
    logSplitter_->addWidget(notices_);
    logSplitter_->setStretchFactor(0, 1);
    // Only the log grows with the panel, and the notice box keeps its height.
    logSplitter_->setStretchFactor(1, 0);
    // Whole lines, so that the newest line at the bottom leaves no half line
    // at the top.
    const int noticeHeight = kNoticeBoxLines * notices_->fontMetrics().lineSpacing() +
                             2 * int(notices_->document()->documentMargin()) +
                             2 * notices_->frameWidth();
    // With a 17-pixel line spacing, a 4-pixel document margin and a 1-pixel frame, the notice box
    // gets 6×17+8+2 = 112 pixels and the log 420. The splitter scales both in proportion when its
    // real height differs.
    logSplitter_->setSizes({kLogHeight, noticeHeight});

    auto* switches = new QHBoxLayout;
    switches->addWidget(saveKey_);
    switches->addWidget(saveLog_);
    switches->addStretch(1);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(status_);
    column->addLayout(switches);
    // The log and notice splitter takes all the spare height of the column.
    column->addWidget(logSplitter_, 1);
    column->addWidget(runTime_);
    return panel;
}

QWidget* Cwz3Dlg::BuildPagePanel() {
    auto* panel = new QWidget(this);
    QPushButton* loginNew = Button("登录新帐号", panel);
    // Only the login button is also kept as a member. The other buttons are reached through
    // Control and their ids.
    loginButton_ = Button("登录帐号", panel);
    QPushButton* start = Button("启动挂机", panel);
    QPushButton* loginAll = Button("全部登录挂机", panel);
    QPushButton* remove = Button("删除当前帐号", panel);
    QPushButton* captions = Button("切换显示", panel);
    RegisterControl(kLoginNewId, loginNew);
    RegisterControl(kLoginId, loginButton_);
    RegisterControl(kStartId, start);
    RegisterControl(kLoginAllId, loginAll);
    RegisterControl(kDeleteId, remove);
    RegisterControl(kSwitchCaptionsId, captions);
    connect(loginNew, &QPushButton::clicked, this, [this] { LoginNewAccount(); });
    connect(loginButton_, &QPushButton::clicked, this, [this] { LogInOrOut(); });
    connect(start, &QPushButton::clicked, this, [this] { StartAutomation(); });
    connect(loginAll, &QPushButton::clicked, this, [this] { LogInAll(); });
    connect(remove, &QPushButton::clicked, this, [this] { DeleteShownAccount(); });
    connect(captions, &QPushButton::clicked, this, [this] { SwitchCaptions(); });

    pages_ = new FeaturePages(pageServices_, panel);
    pageList_ = new QListWidget(panel);
    pageList_->setFixedWidth(kPageListWidth);
    pageList_->setStyleSheet(
        QStringLiteral("QListWidget::item { height: 28px; padding-left: 6px; }"));
    // The page list is handed to the pages object, which ties its entries to the pages.
    pages_->AttachPageList(pageList_);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {loginNew, loginButton_, start, loginAll, remove, captions})
        buttons->addWidget(button);
    // The stretch keeps the buttons packed to the left.
    buttons->addStretch(1);
    auto* pageRow = new QHBoxLayout;
    pageRow->addWidget(pageList_);
    pageRow->addWidget(pages_, 1);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(buttons);
    column->addLayout(pageRow, 1);
    return panel;
}

QMenuBar* Cwz3Dlg::BuildMenuBar() {
    auto* bar = new QMenuBar(this);
    systemMenu_ = bar->addMenu(QStringLiteral("系统(&S)"));
    connect(systemMenu_->addAction(QStringLiteral("退出软件")), &QAction::triggered, this,
            [this] { ConfirmExit(); });
    systemMenu_->addSeparator();
    connect(systemMenu_->addAction(QStringLiteral("关于 wz3(&A)...")), &QAction::triggered, this,
            [this] { ShowAbout(); });
    return bar;
}

void Cwz3Dlg::ShowAbout() {
    services_.messages->Show(AboutText(), "关于 wz3");
}

// The list never shrinks below kStatusLineCount rows and grows with extra items. With eight rows
// and a 1-pixel frame the height is 8×25+2+2 = 204.
void Cwz3Dlg::FitStatusHeight() {
    const int rows = std::max(status_->count(), int(kStatusLineCount));
    status_->setFixedHeight(rows * kStatusRowHeight + 2 * status_->frameWidth() + 2);
}

void Cwz3Dlg::RegisterControl(int controlId, QWidget* control) {
    // Registering an id again replaces the earlier control.
    controls_[controlId] = control;
}

QWidget* Cwz3Dlg::Control(int controlId) const {
    auto found = controls_.find(controlId);
    // Null for an id that was never registered.
    return found == controls_.end() ? nullptr : found->second;
}

}  // namespace wz3
