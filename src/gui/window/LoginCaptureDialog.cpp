/*
 * Dialog that picks where a login capture reads from and lists what it found. Three exclusive
 * radio buttons choose the source, and UpdateEnabled enables the port box, address field and page
 * text to match the choice. StartCapture checks the input, passes Source() to actions_.capture and
 * disables the start button. The button stays disabled until ShowOutcome fills the result list and
 * enables it again. The import button only forwards to actions_.importFile.
 */
#include "gui/window/LoginCaptureDialog.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "gui/common/QtText.h"

namespace wz3 {

namespace {

// Shown under the port row, and selectable so the example command can be copied.
constexpr const char* kBrowserHint =
    "浏览器要带远程调试端口启动，例如：\n"
    "    chromium --remote-debugging-port=9222\n"
    "在其中登录游戏后按“开始读取”。只读取本机（127.0.0.1）的浏览器。";

}  // namespace

LoginCaptureDialog::LoginCaptureDialog(uint16_t browserPort, Actions actions, QWidget* parent)
    : QDialog(parent), actions_(std::move(actions)) {
    setWindowTitle(QStringLiteral("登录新帐号"));
    auto* layout = new QVBoxLayout(this);

    browser_ = new QRadioButton(QStringLiteral("从浏览器读取已登录的游戏页面"), this);
    browser_->setChecked(true);
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(new QLabel(QStringLiteral("远程调试端口:"), this));
    port_ = new QSpinBox(this);
    // The range matches the uint16_t port that Source reads back, with 0 excluded.
    port_->setRange(1, 65535);
    port_->setValue(browserPort);
    portRow->addWidget(port_);
    portRow->addStretch();
    auto* hint = new QLabel(QString::fromUtf8(kBrowserHint), this);
    hint->setTextInteractionFlags(Qt::TextSelectableByMouse);

    address_ = new QRadioButton(QStringLiteral("打开游戏页面地址"), this);
    pasted_ = new QRadioButton(QStringLiteral("粘贴游戏页面的源码"), this);
    auto* group = new QButtonGroup(this);
    // A QButtonGroup is exclusive by default, so checking one choice unchecks the other two.
    for (QRadioButton* choice : {browser_, address_, pasted_}) group->addButton(choice);
    addressEdit_ = new QLineEdit(this);
    addressEdit_->setPlaceholderText(QStringLiteral("游戏页面的地址，例如 http://…/game/s1/index.html"));
    pageEdit_ = new QPlainTextEdit(this);
    pageEdit_->setPlaceholderText(QStringLiteral("在此粘贴游戏页面的源码（含 FlashVars），上面填它的地址"));

    start_ = new QPushButton(QStringLiteral("开始读取"), this);
    auto* import = new QPushButton(QStringLiteral("从登录信息文件导入..."), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(start_);
    buttons->addWidget(import);
    buttons->addStretch();
    results_ = new QListWidget(this);

    layout->addWidget(browser_);
    layout->addLayout(portRow);
    layout->addWidget(hint);
    layout->addWidget(address_);
    layout->addWidget(pasted_);
    layout->addWidget(new QLabel(QStringLiteral("页面地址:"), this));
    layout->addWidget(addressEdit_);
    layout->addWidget(pageEdit_);
    layout->addLayout(buttons);
    layout->addWidget(new QLabel(QStringLiteral("读取结果:"), this));
    layout->addWidget(results_);

    // buttonToggled fires for both the button that is unchecked and the one that is checked.
    // UpdateEnabled reads only the current state, so running twice is harmless.
    connect(group, &QButtonGroup::buttonToggled, this, [this] { UpdateEnabled(); });
    connect(start_, &QPushButton::clicked, this, [this] { StartCapture(); });
    connect(import, &QPushButton::clicked, this, [this] {
        if (actions_.importFile) actions_.importFile();
    });
    // Called once by hand, because the browser choice was checked before the connection existed.
    // This disables the address and page edits at the start.
    UpdateEnabled();
    resize(520, 560);
}

void LoginCaptureDialog::UpdateEnabled() {
    // Browser enables the port only. Address enables the address field. Pasted enables the address
    // field and the page text, since pasted text also needs its address.
    port_->setEnabled(browser_->isChecked());
    addressEdit_->setEnabled(!browser_->isChecked());
    pageEdit_->setEnabled(pasted_->isChecked());
}

// kind keeps CaptureSource's default unless the address or pasted choice is checked. Port, address
// and text are filled whatever the choice.
CaptureSource LoginCaptureDialog::Source() const {
    CaptureSource source;
    source.port = uint16_t(port_->value());
    if (address_->isChecked()) source.kind = CaptureSource::Kind::Address;
    if (pasted_->isChecked()) source.kind = CaptureSource::Kind::Pasted;
    source.address = addressEdit_->text().trimmed().toStdString();
    source.text = pageEdit_->toPlainText().toStdString();
    return source;
}

void LoginCaptureDialog::StartCapture() {
    const CaptureSource source = Source();
    results_->clear();
    // Both the address and the pasted choices need an address. The list then shows the request and
    // no capture starts.
    if (source.kind != CaptureSource::Kind::Browser && source.address.empty()) {
        results_->addItem(QStringLiteral("请填入游戏页面的地址"));
        return;
    }
    // When no capture action is set, or it reports that none started, the button stays enabled and
    // the list stays empty.
    if (!actions_.capture || !actions_.capture(source)) return;
    // One capture at a time: the button waits for the outcome.
    start_->setEnabled(false);
    results_->addItem(QStringLiteral("正在读取…"));
}

void LoginCaptureDialog::ShowOutcome(const CaptureOutcome& outcome) {
    start_->setEnabled(true);
    results_->clear();
    // captions[i] is read for each account, so captions must hold at least as many entries as
    // accounts.
    for (size_t i = 0; i < outcome.accounts.size(); ++i) {
        const QString caption = ToQt(outcome.captions[i]);
        results_->addItem(outcome.accounts[i].added ? QStringLiteral("新帐号 %1").arg(caption)
                                                    : QStringLiteral("已更新 %1").arg(caption));
    }
    if (outcome.accounts.empty()) results_->addItem(QStringLiteral("没有找到已登录的游戏页面"));
    // Problems are listed after the accounts, or after the "none found" line.
    for (const std::string& problem : outcome.problems) results_->addItem(ToQt(problem));
}

}  // namespace wz3
