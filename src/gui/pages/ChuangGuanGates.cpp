/*
 * Shows the "闯关" switches and a status line. The five check boxes are built from one key table and
 * indexed in parallel with it, so Switch, ShowSession and Save all find a box by its table
 * position. ShowBoard reads the account document's "10_7" content and shows today's dice count and
 * the current task.
 */
#include "gui/pages/ChuangGuanGates.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include "gamedata/GameConfig.h"
#include "gui/common/QtText.h"
#include "protocol/Format.h"
#include "protocol/Json.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"
#include "session/settings/SettingsForm.h"

namespace wz3 {

namespace {

constexpr const char* kGroup = "CG";
constexpr int kRollsPerDay = 9;

struct SwitchRow {
    const char* key;
    const char* caption;
};
constexpr SwitchRow kSwitches[] = {
    {"auto", "自动执行闯关"}, {"autoHelp", "自动帮助团员摇骰"}, {"doubleReward", "三倍领取奖励"},
    {"abandon1", "放弃对酒"}, {"abandon2", "放弃强化"},
};
// Keeps the table at five rows, since switches_ is indexed in parallel with it.
static_assert(std::size(kSwitches) == 5);

}  // namespace

ChuangGuanGates::ChuangGuanGates(QWidget* parent)
    : QGroupBox(QStringLiteral("闯关"), parent), board_(new QLabel(this)) {
    auto* rows = new QVBoxLayout(this);
    for (size_t i = 0; i < std::size(kSwitches); ++i) {
        switches_[i] = new QCheckBox(QString::fromUtf8(kSwitches[i].caption), this);
        rows->addWidget(switches_[i]);
    }
    rows->addWidget(board_);
    rows->addStretch(1);
}

// A linear search over the table; an unknown key gives null.
QCheckBox* ChuangGuanGates::Switch(std::string_view key) const {
    for (size_t i = 0; i < std::size(kSwitches); ++i)
        if (key == kSwitches[i].key) return switches_[i];
    return nullptr;
}

// Reads from the document the caller passes in, so holding the account's lock is the caller's
// part.
void ChuangGuanGates::ShowSession(const Json::Value& document) {
    for (size_t i = 0; i < std::size(kSwitches); ++i)
        switches_[i]->setChecked(SettingOn(document, kGroup, kSwitches[i].key));
}

void ChuangGuanGates::ShowBoard(const Json::Value& document, const GameConfig* config) {
    const Json::Value& content = FindPath(document, {"data", "10_7", "content"});
    std::string text =
        Format("今日摇骰:%d/%d", AsInt(FindPath(content, {"dailyLog", "goTimes"})), kRollsPerDay);
    const Json::Value& currents = FindPath(content, {"currentInfoVo", "currents"});
    // A missing or non-array "currents" walks the null value, which has no elements.
    for (const Json::Value& task : currents.isArray() ? currents : Json::Value::nullSingleton()) {
        const std::string id = TextOf(MemberOf(task, "taskId"));
        // Only the first task whose id starts with "F" is shown; the others are skipped.
        if (!id.starts_with("F")) continue;
        const Json::Value& progress = MemberOf(task, "content");
        // "TATOL" is the key as the document spells it. Without a configuration, the raw task id
        // is shown instead of its name.
        text += Format("  当前任务:%s %d/%d", config ? config->TaskName(id) : id,
                       AsInt(MemberOf(progress, "COUNT")), AsInt(MemberOf(progress, "TATOL")));
        break;
    }
    board_->setText(ToQt(text));
}

void ChuangGuanGates::Save(SettingsForm& form) const {
    for (size_t i = 0; i < std::size(kSwitches); ++i)
        form.CheckBox(kGroup, kSwitches[i].key, switches_[i]->isChecked());
}

}  // namespace wz3
