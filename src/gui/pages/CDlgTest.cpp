#include "gui/pages/CDlgTest.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/common/MessageBoxes.h"
#include "gui/common/QtText.h"
#include "session/CMainWz3.h"

namespace wz3 {

namespace {
constexpr const char* kLogInFirst = "请先登录";
}

CDlgTest::CDlgTest(const PageServices& services, QWidget* parent)
    : CMyDialog(services, parent),
      edit_(new QPlainTextEdit(this)),
      autoClear_(new QCheckBox(QStringLiteral("自动清空"), this)),
      trace_(new QCheckBox(QStringLiteral("保存消息"), this)) {
    auto* send = new QPushButton(QStringLiteral("发送"), this);
    auto* replay = new QPushButton(QStringLiteral("测试"), this);
    edit_->setPlaceholderText(QStringLiteral("发送:1 [22_1] [] 01-05 10:00:00\n{...}"));
    RegisterControl(kEditId, edit_);
    RegisterControl(kSendButtonId, send);
    RegisterControl(kReplayButtonId, replay);
    RegisterControl(kAutoClearId, autoClear_);
    RegisterControl(kTraceId, trace_);
    if (services_.traceEnabled) trace_->setChecked(services_.traceEnabled->load());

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
}

void CDlgTest::SendTyped() {
    CMainWz3* session = Account().session;
    if (!session) {
        services_.messages->Show(kLogInFirst, "");
        return;
    }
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
