/*
 * Drives the debug page: the send button passes the typed text to the shown account's session, the
 * test button replays captured bytes through it, and the trace box writes straight into a flag
 * shared through the page services. The drift list is rebuilt on construction, on FillPage and on
 * every live refresh, but only when the drift store's version differs from driftShown_, so an
 * unchanged list is not cleared and refilled. Each session outcome maps to one message box or
 * none.
 */
#include "gui/pages/CDlgTest.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "gui/common/MessageBoxes.h"
#include "gui/common/QtText.h"
#include "gui/pages/ListConventions.h"
#include "session/CMainWz3.h"
#include "session/drift/ProtocolDrift.h"

namespace wz3 {

namespace {

constexpr const char* kLogInFirst = "请先登录";

// A cell of a list row; the server's names may hold the cell separator.
std::string Cell(std::string text) {
    // Every "-|" inside the text becomes "-/" so it cannot split the row: "a-|b" becomes "a-/b-|".
    // The search resumes two characters on, past the changed pair.
    for (size_t at = text.find("-|"); at != std::string::npos; at = text.find("-|", at + 2))
        text[at + 1] = '/';
    return text + "-|";
}

}  // namespace

CDlgTest::CDlgTest(const PageServices& services, QWidget* parent)
    : CMyDialog(services, parent),
      edit_(new QPlainTextEdit(this)),
      autoClear_(new QCheckBox(QStringLiteral("自动清空"), this)),
      trace_(new QCheckBox(QStringLiteral("保存消息"), this)),
      driftList_(new QTreeWidget(this)) {
    auto* send = new QPushButton(QStringLiteral("发送"), this);
    auto* replay = new QPushButton(QStringLiteral("测试"), this);
    edit_->setPlaceholderText(QStringLiteral("发送:1 [22_1] [] 01-05 10:00:00\n{...}"));
    RegisterControl(kEditId, edit_);
    RegisterControl(kSendButtonId, send);
    RegisterControl(kReplayButtonId, replay);
    RegisterControl(kAutoClearId, autoClear_);
    RegisterControl(kTraceId, trace_);
    // The box starts from the shared flag's current value, and toggling it stores back into that
    // flag.
    if (services_.traceEnabled) trace_->setChecked(services_.traceEnabled->load());
    SetListColumns(driftList_, kDriftHeading);

    connect(send, &QPushButton::clicked, this, [this] { SendTyped(); });
    connect(replay, &QPushButton::clicked, this, [this] { ReplayHex(); });
    connect(trace_, &QCheckBox::toggled, this, [this](bool on) {
        if (services_.traceEnabled) services_.traceEnabled->store(on);
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(send);
    buttons->addWidget(replay);
    buttons->addWidget(autoClear_);
    buttons->addWidget(trace_);
    buttons->addStretch(1);
    auto* page = new QVBoxLayout(this);
    page->addWidget(edit_, 1);
    page->addLayout(buttons);
    page->addWidget(new QLabel(QStringLiteral("协议变化(所有帐号):"), this));
    page->addWidget(driftList_, 1);
    // Filled once here as well as in FillPage and RefreshLive.
    FillDriftList();
}

void CDlgTest::FillPage() {
    FillDriftList();
}

void CDlgTest::RefreshLive() {
    FillDriftList();
}

void CDlgTest::FillDriftList() {
    // driftShown_ starts at all ones, so the first call rebuilds unless the version happens to
    // equal that value.
    if (!services_.drift || services_.drift->Version() == driftShown_) return;
    driftShown_ = services_.drift->Version();
    driftList_->clear();
    for (const DriftEntry& entry : services_.drift->Entries()) {
        // Six cells, one per column of kDriftHeading; every cell goes through Cell so text from
        // the server cannot add columns.
        const std::string row = Cell(entry.code) + Cell(DescribeFinding(entry.finding)) +
                                Cell(std::to_string(entry.count)) + Cell(entry.firstSeen) +
                                Cell(entry.lastSeen) + Cell(entry.firstAccount);
        AddListRow(driftList_, row, Json::Value());
    }
    // Entries the store could not keep are only counted; a nonzero count adds one summary row of
    // three cells.
    if (const uint64_t overflow = services_.drift->Overflow()) {
        AddListRow(driftList_,
                   Cell("…") + Cell("列表已满,未列出的新形态") + Cell(std::to_string(overflow)),
                   Json::Value());
    }
    FitListColumns(driftList_);
}

void CDlgTest::SendTyped() {
    CMainWz3* session = Account().session;
    if (!session) {
        services_.messages->Show(kLogInFirst, "");
        return;
    }
    // The switch has no default, so each outcome is handled explicitly; only Sent falls through to
    // the auto-clear step, leaving the text in place after a refusal.
    switch (session->SendTypedRequest(FromQt(edit_->toPlainText()))) {
        case TypedRequestOutcome::NotLoggedIn:
            services_.messages->Show(kLogInFirst, "");
            return;
        case TypedRequestOutcome::NoCode:
            // Nothing would tell which request to send: say so instead of
            // sending a request of module 0.
            services_.messages->Notice("第一行的[ ]中要写上消息代码，如 [22_1]");
            return;
        case TypedRequestOutcome::Sent:
            break;
    }
    if (autoClear_->isChecked()) edit_->clear();
}

void CDlgTest::ReplayHex() {
    CMainWz3* session = Account().session;
    if (!session) {
        services_.messages->Show(kLogInFirst, "");
        return;
    }
    // Only the failures give a notice; a successful replay is silent.
    switch (session->ReplayCapturedBytes()) {
        case ReplayOutcome::NoFile:
            services_.messages->Notice("没有找到文件 hex.txt");
            break;
        case ReplayOutcome::NoConnection:
            services_.messages->Notice("该帐号没有游戏连接");
            break;
        case ReplayOutcome::Replayed:
            break;
    }
}

}  // namespace wz3
