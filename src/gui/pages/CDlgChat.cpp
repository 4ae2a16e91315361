/*
 * Builds the chat page: the friend list, the live chat log, a send row with a channel choice and
 * an editable box of earlier sent texts, and the "chat" settings for the team-room auto text and
 * the log limit. FillPage reads the settings and the Chat activity's friends inside WithDocument
 * and then fills the widgets. FillLog redraws the log only when the Chat's entries differ from
 * shownLog_, and RefreshLive calls it on every kLogRefreshEvery-th refresh. Send posts through
 * Chat::SendChat and then refreshes the sent-text box and the log; ReadSettings asks before
 * raising the log limit above savedMaxCount_, the value last read or saved.
 */
#include "gui/pages/CDlgChat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "activities/chat/Chat.h"
#include "activities/chat/ChatLog.h"
#include "gui/common/MessageBoxes.h"
#include "gui/common/QtText.h"
#include "gui/pages/ListConventions.h"
#include "gui/pages/PageControls.h"
#include "protocol/Json.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"
#include "session/settings/SettingsForm.h"

namespace wz3 {

namespace {

// Asked by ReadSettings only when the new maximum is above savedMaxCount_.
constexpr const char* kTooManyQuestion =
    "设置保存太多的聊天记录会花费更多的内存，可能会造成软件的不稳定！是否真的要设置？";

// A cell of the log: the row text's separator inside a message must not cut
// it into cells, so the cells are set one by one.
void AddLogRow(QTreeWidget* list, const Json::Value& entry) {
    // Four cells in the log's column order TYPE, NAME, CONTENT, TIME; the type becomes a channel
    // name through chat::ChannelName, the rest are shown as they are.
    const std::string cells[] = {chat::ChannelName(MemberOf(entry, "type")),
                                 TextOf(MemberOf(entry, "name")),
                                 TextOf(MemberOf(entry, "content")),
                                 TextOf(MemberOf(entry, "time"))};
    auto* item = new QTreeWidgetItem(list);
    // The bound 4 matches both the cells array and the four columns the constructor sets on the
    // log.
    for (int i = 0; i < 4; ++i) item->setText(i, ToQt(cells[i]));
}

}  // namespace

CDlgChat::CDlgChat(const PageServices& services, QWidget* parent)
    : CMyDialog(services, parent),
      friends_(new QTreeWidget(this)),
      log_(new QTreeWidget(this)),
      channel_(new QComboBox(this)),
      text_(new QComboBox(this)),
      autoSend_(new QCheckBox(QStringLiteral("自动在组队频道发送指定消息:"), this)),
      roomText_(new QLineEdit(this)),
      maxCount_(NumberField(this, 100000)) {
    RegisterControl(kFriendListId, friends_);
    RegisterControl(kLogListId, log_);
    RegisterControl(kChannelId, channel_);
    RegisterControl(kTextId, text_);
    RegisterControl(kAutoSendId, autoSend_);
    RegisterControl(kRoomTextId, roomText_);
    RegisterControl(kMaxCountId, maxCount_);
    SetListColumns(friends_, "好友,100;等级,40;在线,40;军团,90");
    SetListColumns(log_, "TYPE,50;NAME,110;CONTENT,330;TIME,110");
    // The item order must match chat::kPageChannels, which Send indexes with the current index;
    // index 1 ("世界") is the default.
    for (const char* name : {"私聊", "世界", "军团", "组队"}) channel_->addItem(ToQt(name));
    channel_->setCurrentIndex(1);
    text_->setEditable(true);
    // NoInsert keeps Enter from adding the typed text as an item; the items come only from the
    // document's sent texts through FillSentTexts.
    text_->setInsertPolicy(QComboBox::NoInsert);
    text_->setMinimumContentsLength(30);

    auto* send = new QPushButton(QStringLiteral("发送"), this);
    auto* clear = new QPushButton(QStringLiteral("清空保存的记录"), this);
    RegisterControl(kSendId, send);
    RegisterControl(kClearSentId, clear);
    connect(send, &QPushButton::clicked, this, [this] { Send(); });
    connect(clear, &QPushButton::clicked, this, [this] { ClearSent(); });

    auto* lists = new QHBoxLayout;
    lists->addWidget(friends_, 2);
    lists->addWidget(log_, 5);

    auto* sendRow = new QHBoxLayout;
    sendRow->addWidget(channel_);
    sendRow->addWidget(text_, 1);
    sendRow->addWidget(send);
    sendRow->addWidget(clear);

    auto* settings = new QGroupBox(QStringLiteral("聊天设置"), this);
    auto* rows = new QVBoxLayout(settings);
    auto* roomRow = new QHBoxLayout;
    roomRow->addWidget(autoSend_);
    roomRow->addWidget(roomText_, 1);
    rows->addLayout(roomRow);
    rows->addLayout(
        ControlRow({Caption(QStringLiteral("最多保存聊天记录数量:"), this), maxCount_}));

    auto* save = new QHBoxLayout;
    save->addStretch(1);
    save->addWidget(MakeSaveButton());

    auto* page = new QVBoxLayout(this);
    page->addLayout(lists, 1);
    page->addLayout(sendRow);
    page->addWidget(settings);
    page->addLayout(save);
}

void CDlgChat::FillPage() {
    friends_->clear();
    Json::Value friends(Json::arrayValue);
    int namePos = -1;
    WithDocument([&](Json::Value& document) {
        if (Chat* chat = FindActivity<Chat>()) friends = chat->Friends();
        autoSend_->setChecked(SettingOn(document, "chat", "autoSend"));
        roomText_->setText(ToQt(SettingText(document, "chat", "content")));
        savedMaxCount_ = ChatLogLimit(document);
        // name_pos is the row of the friend last chosen; a missing setting gives -1, so no friend
        // is selected.
        namePos = Setting(document, "YFDG", "name_pos").isNull()
                      ? -1
                      : SettingInt(document, "YFDG", "name_pos");
    });
    // Set outside WithDocument from savedMaxCount_, the value ReadSettings later compares the spin
    // box against.
    maxCount_->setValue(savedMaxCount_);
    for (const Json::Value& f : friends) {
        AddListRow(friends_,
                   TextOf(MemberOf(f, "name")) + "-|" + TextOf(MemberOf(f, "level")) + "-|" +
                       (IsOn(MemberOf(f, "online")) ? "在线" : "离线") + "-|" +
                       TextOf(MemberOf(f, "corpsName")) + "-|",
                   f);
    }
    // A saved row past the end of the current friend list, e.g. name_pos 5 with three friends,
    // selects nothing.
    if (namePos >= 0 && namePos < friends_->topLevelItemCount())
        friends_->setCurrentItem(friends_->topLevelItem(namePos));
    FitListColumns(friends_);
    FillSentTexts();
    // Resetting shownLog_ forces FillLog to redraw even when the entries are unchanged.
    shownLog_ = Json::Value();
    FillLog();
}

void CDlgChat::RefreshLive() {
    // With kLogRefreshEvery at 3 the log is checked on refreshes 3, 6, 9 and so on; between them
    // nothing is read.
    if (++refreshes_ % kLogRefreshEvery == 0) FillLog();
}

void CDlgChat::FillLog() {
    Json::Value entries(Json::arrayValue);
    WithDocument([&](Json::Value&) {
        if (const Chat* chat = FindActivity<Chat>()) entries = chat->Entries();
    });
    // Equal entries leave the list and its scroll position untouched; a change rebuilds every row
    // and scrolls to the newest at the bottom.
    if (entries == shownLog_) return;
    shownLog_ = entries;
    log_->clear();
    for (const Json::Value& entry : entries) AddLogRow(log_, entry);
    FitListColumns(log_);
    log_->scrollToBottom();
}

void CDlgChat::FillSentTexts() {
    // The typed text is put back after the items are rebuilt from the document.
    const QString typed = text_->currentText();
    text_->clear();
    WithDocument([&](Json::Value& document) {
        for (const Json::Value& sent : SentTexts(document)) text_->addItem(ToQt(TextOf(sent)));
    });
    text_->setEditText(typed);
}

void CDlgChat::Send() {
    const std::string text = FromQt(text_->currentText());
    // Empty text or no account sends nothing and shows no message.
    if (text.empty() || !Account()) return;
    const int index = channel_->currentIndex();
    // A -1 index, with no channel chosen, falls back to index 1, the "世界" default.
    const int32_t channel = chat::kPageChannels[index < 0 ? 1 : index];
    std::string friendName;
    // Only a private message needs a friend; the name comes from the row JSON of the friend list's
    // current item.
    if (channel == chat::kPrivate) {
        QTreeWidgetItem* chosen = friends_->currentItem();
        if (!chosen) {
            services_.messages->Notice("私聊请在左边选择好友");
            return;
        }
        friendName = TextOf(MemberOf(RowJson(chosen), "name"));
    }
    WithDocument([&](Json::Value&) {
        if (Chat* chat = FindActivity<Chat>()) chat->SendChat(channel, text, friendName);
    });
    // After sending, the box is refilled from the document, its edit text cleared, and the log
    // redrawn at once rather than at the next third refresh.
    FillSentTexts();
    text_->setEditText(QString());
    FillLog();
}

void CDlgChat::ClearSent() {
    // The typed text survives, since FillSentTexts restores it after the rebuild.
    WithDocument([](Json::Value& document) { ClearSentTexts(document); });
    FillSentTexts();
}

void CDlgChat::ReadSettings(SettingsForm& form) {
    form.CheckBox("chat", "autoSend", autoSend_->isChecked());
    form.Text("chat", "content", FromQt(roomText_->text()));
    int maxCount = maxCount_->value();
    // Raising the limit needs a yes; on a no the spin box goes back to the saved value and that
    // value is written. Lowering or keeping it asks nothing.
    if (maxCount > savedMaxCount_ &&
        !services_.messages->Ask(kTooManyQuestion, kNoticeCaption)) {
        maxCount = savedMaxCount_;
        maxCount_->setValue(maxCount);
    }
    // At least 1 is written: a 0 in the spin box is stored as 1, while savedMaxCount_ keeps the 0.
    form.Number("chat", "max_count", uint32_t(std::max(1, maxCount)));
    savedMaxCount_ = maxCount;
    // name_pos is written only when a friend is current; with none selected no name_pos goes into
    // the form.
    if (QTreeWidgetItem* chosen = friends_->currentItem())
        form.Number("YFDG", "name_pos", uint32_t(friends_->indexOfTopLevelItem(chosen)));
}

}  // namespace wz3
