/*
 * Shows and edits the account's royal challenge, mystic realm and classic campaign settings in the
 * group "other", and reports the day's royal challenges and the newest campaign point. ShowSession
 * reads the stored values inside the session's document access and selects them in the controls.
 * Refresh rewrites the status line from the same document, and ReadSettings hands the controls'
 * values to the settings form. The stage list comes from the game configuration, and the point
 * list is rebuilt from it whenever the chosen stage changes.
 */
#include "gui/pages/OtherContests.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstdlib>

#include "activities/classic/ClassicCampaign.h"
#include "gamedata/GameConfig.h"
#include "gui/common/QtText.h"
#include "gui/pages/PageControls.h"
#include "protocol/Format.h"
#include "protocol/Json.h"
#include "session/CMainWz3.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"
#include "session/settings/SettingsForm.h"

namespace wz3 {

namespace {

constexpr const char* kGroup = "other";
// Campaign stages are numbered from 1 without gaps (the newest stage's
// successor is its number plus one); this bounds the walk over them.
constexpr int kMostStages = 999;

}  // namespace

OtherContests::OtherContests(const GameConfig* config, QWidget* parent)
    : QGroupBox(QStringLiteral("王权争霸/神秘之境/经典战役"), parent),
      config_(config),
      royal_(new QCheckBox(QStringLiteral("自动挑战王权霸者"), this)),
      royalCount_(NumberField(this, kMostRoyalChallenges)),
      tribute_(new QCheckBox(QStringLiteral("自动领取王权争霸贡品/朝拜"), this)),
      mystic_(new QCheckBox(QStringLiteral("神秘之境自动挂机,选择级别:"), this)),
      mysticLevel_(new QComboBox(this)),
      classic_(new QCheckBox(QStringLiteral("自动执行经典战役挂机,选择章节:"), this)),
      stage_(new QComboBox(this)),
      point_(new QComboBox(this)),
      newest_(new QPushButton(QStringLiteral("手动开始/停止挑战最新战役100次"), this)),
      state_(new QLabel(this)) {
    // Item data is the zero-based level stored in "Smzj_lv", shown one higher: level 0 reads "1级".
    for (int level = 0; level < kMysticLevels; ++level)
        mysticLevel_->addItem(ToQt(Format("%d级", level + 1)), level);
    stage_->setMinimumContentsLength(10);
    point_->setMinimumContentsLength(8);
    // Choosing a stage rebuilds the point list; FillStages blocks this signal while it refills.
    connect(stage_, &QComboBox::currentIndexChanged, this, [this] { FillPoints(); });

    auto* rows = new QVBoxLayout(this);
    rows->addLayout(ControlRow(
        {royal_, Caption(QStringLiteral("每天挑战次数:"), this), royalCount_, tribute_}));
    rows->addLayout(ControlRow({mystic_, mysticLevel_}));
    rows->addLayout(ControlRow({classic_, stage_, Caption(QStringLiteral("关卡:"), this), point_}));
    rows->addLayout(ControlRow({newest_, state_}));
}

void OtherContests::ShowSession(const ShownAccount& account) {
    account_ = account;
    FillStages();
    // -1 stands for no stored value, so with no account shown no level, stage or point is
    // selected.
    int64_t stage = -1;
    int64_t point = -1;
    int32_t level = -1;
    if (account_) {
        account_.session->WithAccountDocument([&](Json::Value& document) {
            royal_->setChecked(SettingOn(document, kGroup, "Wqzb"));
            royalCount_->setValue(SettingInt(document, kGroup, "Wqzb_count"));
            tribute_->setChecked(SettingOn(document, kGroup, "GongPing"));
            mystic_->setChecked(SettingOn(document, kGroup, "Smzj"));
            level = SettingInt(document, kGroup, "Smzj_lv");
            classic_->setChecked(SettingOn(document, kGroup, "JDZY"));
            stage = SettingInt(document, kGroup, "JDZY_z");
            point = SettingInt(document, kGroup, "JDZY_g");
        });
    }
    // A stored level outside 0..4 selects nothing rather than a wrong entry; for example, 7 gives
    // index -1.
    mysticLevel_->setCurrentIndex(level >= 0 && level < kMysticLevels ? level : -1);
    Choose(*stage_, stage);
    // Choose emits the change signal only when the index moves, so this call makes the points
    // match the stage even when the signal did not fire.
    FillPoints();
    Choose(*point_, point);
    Refresh();
}

void OtherContests::Refresh() {
    if (!account_) {
        state_->clear();
        return;
    }
    int32_t done = 0;
    int64_t newestStage = 0;
    int64_t newestPoint = 0;
    account_.session->WithAccountDocument([&](Json::Value& document) {
        done = SettingInt(document, kGroup, "Wqzb_count_ed");
        newestStage = SettingInt(document, kGroup, "JDZY_mz");
        newestPoint = SettingInt(document, kGroup, "JDZY_mg");
    });
    std::string newest = "-";
    if (config_) {
        const std::string stage = config_->KillHeroStageName(newestStage);
        const std::string point = config_->KillHeroPointName(newestPoint);
        // Until the game's status has named a point, the stored values are
        // placeholders no campaign holds.
        if (!stage.empty() && !point.empty()) newest = stage + ":" + point;
    }
    // With 3 challenges and no named point, the line reads "今日挑战王权霸者:3次  最新战役:-".
    state_->setText(ToQt(Format("今日挑战王权霸者:%d次  最新战役:%s", done, newest.c_str())));
}

void OtherContests::ReadSettings(SettingsForm& form) const {
    form.CheckBox(kGroup, "Wqzb", royal_->isChecked());
    form.Number(kGroup, "Wqzb_count", uint32_t(royalCount_->value()));
    form.CheckBox(kGroup, "GongPing", tribute_->isChecked());
    form.CheckBox(kGroup, "Smzj", mystic_->isChecked());
    // -1 (no level chosen) leaves the realm alone even when switched on.
    form.ChoiceIndex(kGroup, "Smzj_lv", mysticLevel_->currentIndex());
    form.CheckBox(kGroup, "JDZY", classic_->isChecked());
    const QVariant stage = stage_->currentData();
    const QVariant point = point_->currentData();
    // A stage or point with nothing chosen has no item data and is stored as -1.
    form.ChoiceIndex(kGroup, "JDZY_z", stage.isValid() ? stage.toInt() : -1);
    form.ChoiceIndex(kGroup, "JDZY_g", point.isValid() ? point.toInt() : -1);
}

void OtherContests::FightNewest() {
    ClassicCampaign* classic = account_.FindActivity<ClassicCampaign>();
    if (!classic) return;
    // The toggle runs inside WithAccountDocument, in the same way that ShowSession and Refresh
    // read the document.
    account_.session->WithAccountDocument([&](Json::Value&) { classic->StartOrStopNewest(); });
}

void OtherContests::FillStages() {
    // The blocker keeps clear and addItem from calling FillPoints partway through the refill;
    // ShowSession fills the points afterwards.
    const QSignalBlocker quiet(stage_);
    stage_->clear();
    if (!config_) return;
    for (int stage = 1; stage <= kMostStages; ++stage) {
        const std::string name = config_->KillHeroStageName(stage);
        // The first stage number without a name ends the list, because stages have no gaps.
        if (name.empty()) break;
        stage_->addItem(ToQt(name), stage);
    }
    stage_->setCurrentIndex(-1);
}

void OtherContests::FillPoints() {
    point_->clear();
    const QVariant stage = stage_->currentData();
    if (!config_ || !stage.isValid()) return;
    Json::Value points(Json::arrayValue);
    // Each row's id text goes through atoi, so an id that is not a number becomes 0.
    config_->KillHeroPointsOfStage(stage.toInt(), points);
    // The game data holds ids as texts.
    for (const Json::Value& row : points)
        point_->addItem(ToQt(TextOf(MemberOf(row, "name"))),
                        std::atoi(TextOf(MemberOf(row, "id")).c_str()));
    // Nothing is selected here; ShowSession picks the saved point afterwards.
    point_->setCurrentIndex(-1);
}

void OtherContests::Choose(QComboBox& box, int64_t id) {
    // findData gives -1 when no item carries the id, which clears the selection; the id is
    // narrowed to int because the items were added with int data.
    box.setCurrentIndex(box.findData(int(id)));
}

}  // namespace wz3
