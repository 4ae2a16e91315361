/*
 * Builds the tavern and formation page: a tavern choice with drink buttons, a six-position hero
 * grid of three front and three back places, the main general's skills, the saved formations held
 * in formations_, and the default formation. FillPage loads the "duijiu" and "buzhen" settings and
 * the heroes under "data"/"10_7" from the document, fills every combo and list, and shows the
 * lineup the cached heroes have now. The filling_ flag is raised while code sets widgets, so the
 * change handlers skip their checks. Formations are edited in formations_ only and reach the
 * settings through ReadSettings on save, while the switch and skill buttons act at once through
 * the FormationGroup activity.
 */
#include "gui/pages/CDlgDuiJiu.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "activities/formation/FormationGroup.h"
#include "activities/formation/HeroRoster.h"
#include "gamedata/GameConfig.h"
#include "gui/common/GameData.h"
#include "gui/common/MessageBoxes.h"
#include "gui/common/QtText.h"
#include "gui/pages/PageControls.h"
#include "protocol/Json.h"
#include "session/CMainWz3.h"
#include "session/PlayerFields.h"
#include "session/PlayerState.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"
#include "session/settings/SettingsForm.h"

namespace wz3 {

namespace {

// The index in this order is what "duijiu"."type" stores and what TavernLevelRefusal is asked
// about.
constexpr const char* kTavernNames[] = {"普通酒馆", "高级酒馆(40级)", "豪华酒馆(60级)",
                                        "皇家酒馆(80级)", "至尊酒馆(100级)"};

QPushButton* Button(const char* caption, QWidget* parent) {
    return new QPushButton(QString::fromUtf8(caption), parent);
}

}  // namespace

CDlgDuiJiu::CDlgDuiJiu(const PageServices& services, QWidget* parent)
    : CMyDialog(services, parent),
      tavernLevel_(new QComboBox(this)),
      drinkCount_(new QLineEdit(this)),
      skills_(new QListWidget(this)),
      name_(new QLineEdit(this)),
      saved_(new QListWidget(this)),
      default_(new QComboBox(this)),
      formations_(Json::arrayValue) {
    for (const char* tavern : kTavernNames) tavernLevel_->addItem(QString::fromUtf8(tavern));
    // The validator takes 1 to 99999; an empty field is still possible and is caught by Drink.
    drinkCount_->setValidator(new QIntValidator(1, 99999, drinkCount_));
    drinkCount_->setMaximumWidth(80);
    // Picking a tavern is checked against the player's level straight away.
    connect(tavernLevel_, &QComboBox::currentIndexChanged, this,
            [this](int index) { OnTavernLevelChosen(index); });

    QPushButton* drink = Button("立即对酒", this);
    QPushButton* oneClick = Button("一键对酒(VIP4以上)", this);
    connect(drink, &QPushButton::clicked, this, [this] { Drink(false); });
    connect(oneClick, &QPushButton::clicked, this, [this] { Drink(true); });
    auto* tavernBox = new QGroupBox(QStringLiteral("对酒"), this);
    auto* tavern = new QVBoxLayout(tavernBox);
    tavern->addLayout(ControlRow({Caption(QStringLiteral("选择酒馆:"), tavernBox), tavernLevel_,
                                  Caption(QStringLiteral("对酒次数:"), tavernBox), drinkCount_,
                                  drink, oneClick}));
    tavern->addWidget(Caption(QStringLiteral("注：一次一键对酒等于对酒10次"), tavernBox));

    auto* formationBox = new QGroupBox(QStringLiteral("布阵"), this);
    auto* grid = new QGridLayout;
    for (int column = 1; column <= 3; ++column) grid->setColumnStretch(column, 1);
    grid->addWidget(Caption(QStringLiteral("前军"), formationBox), 0, 0);
    grid->addWidget(Caption(QStringLiteral("后军"), formationBox), 1, 0);
    for (int i = 0; i < 6; ++i) {
        auto* combo = new QComboBox(formationBox);
        combo->setMinimumContentsLength(10);
        // Position i sits in row i / 3 and column 1 + i % 3, so 0 to 2 are the front row and 3 to
        // 5 the back row; e.g. position 4 is the back row's middle. Position i is also
        // kGridPositions[i] in the formation data.
        positions_[size_t(i)] = combo;
        grid->addWidget(combo, i / 3, 1 + i % 3);
        connect(combo, &QComboBox::currentIndexChanged, this, [this, i] { OnPositionChosen(i); });
    }
    QPushButton* put = Button("添加/修改布阵", formationBox);
    QPushButton* remove = Button("删除选中的布阵", formationBox);
    QPushButton* switchNow = Button("立即切换布阵", formationBox);
    QPushButton* skillNow = Button("立即切换技能", formationBox);
    connect(put, &QPushButton::clicked, this, [this] { AddOrChangeFormation(); });
    connect(remove, &QPushButton::clicked, this, [this] { DeleteSelectedFormation(); });
    connect(switchNow, &QPushButton::clicked, this, [this] { SwitchNow(); });
    connect(skillNow, &QPushButton::clicked, this, [this] { SelectSkillNow(); });
    connect(saved_, &QListWidget::currentRowChanged, this,
            [this](int row) { ShowSavedFormation(row); });

    auto* skillColumn = new QVBoxLayout;
    skillColumn->addWidget(Caption(QStringLiteral("主将技能:"), formationBox));
    skillColumn->addWidget(skills_, 1);
    skillColumn->addWidget(skillNow);
    auto* savedColumn = new QVBoxLayout;
    savedColumn->addWidget(Caption(QStringLiteral("已保存的布阵:"), formationBox));
    savedColumn->addWidget(saved_, 1);
    savedColumn->addWidget(remove);
    auto* lists = new QHBoxLayout;
    lists->addLayout(skillColumn, 1);
    lists->addLayout(savedColumn, 1);

    auto* formation = new QVBoxLayout(formationBox);
    formation->addLayout(grid);
    formation->addLayout(
        ControlRow({Caption(QStringLiteral("布阵名:"), formationBox), name_, put}));
    formation->addLayout(lists, 1);
    formation->addLayout(
        ControlRow({Caption(QStringLiteral("默认布阵:"), formationBox), default_, switchNow}));

    auto* page = new QVBoxLayout(this);
    page->addWidget(tavernBox);
    page->addWidget(formationBox, 1);
    auto* save = new QHBoxLayout;
    save->addStretch(1);
    save->addWidget(MakeSaveButton());
    page->addLayout(save);
}

int CDlgDuiJiu::PlayerLevel() const {
    int level = 0;
    // Level read from the document; 0 when WithDocument does not run.
    WithDocument(
        [&](Json::Value& document) { level = AsInt(PlayerFieldValue(document, field::kLevel)); });
    return level;
}

void CDlgDuiJiu::FillPage() {
    // Held for the whole fill, so setting the tavern, positions and lists by code raises no
    // refusal notice and clears no position.
    filling_ = true;
    Json::Value heros;
    Json::Value skillList;
    int skillIndex = -1;
    std::string defaultName;
    // Reset before reading, so without a document the page falls back to the first tavern and no
    // formations.
    savedTavernLevel_ = 0;
    formations_ = Json::Value(Json::arrayValue);
    WithDocument([&](Json::Value& document) {
        savedTavernLevel_ = SettingInt(document, "duijiu", "type");
        const Json::Value& list = Setting(document, "buzhen", "list");
        // A list setting that is not an array leaves formations_ empty.
        if (list.isArray()) formations_ = list;
        defaultName = SettingText(document, "buzhen", "def");
        heros = FindPath(document, {"data", "10_7", "content", "heros"});
    });
    // A saved tavern index out of range shows the first tavern.
    tavernLevel_->setCurrentIndex(
        savedTavernLevel_ >= 0 && savedTavernLevel_ < tavernLevel_->count() ? savedTavernLevel_
                                                                            : 0);

    heroes_.clear();
    // Without a game config there are no hero choices and each position combo holds only the blank
    // entry.
    if (services_.config) heroes_ = HeroChoices(heros, *services_.config);
    for (QComboBox* combo : positions_) {
        combo->clear();
        for (const HeroChoice& hero : heroes_) combo->addItem(ToQt(hero.caption));
        // The trailing blank item means no hero; its index count() - 1 is what SetChosen and
        // OnPositionChosen set for an empty place, and Chosen maps it to nullptr.
        combo->addItem(QString());
        combo->setCurrentIndex(combo->count() - 1);
    }

    skills_->clear();
    skillCount_ = 0;
    const MainGeneralSkills skills = MainSkills(heros);
    if (skills.list.isArray()) {
        for (const Json::Value& skill : skills.list) {
            std::string name = services_.config ? services_.config->SkillName(TextOf(skill)) : "";
            skills_->addItem(ToQt(name.empty() ? TextOf(skill) : name));
        }
        skillIndex = skills.CurrentIndex();
        skillCount_ = skills_->count();
        // After the skills: a skill's place in the list is its index.
        if (const GameDataState data = GameData();
            skills_->count() > 0 && data != GameDataState::Loaded)
            AddReasonRow(skills_, GameDataReason(data, QStringLiteral("技能名")));
    }
    // A reason row lies past skillCount_, so it is never taken as a skill; an index at or past
    // skillCount_ selects nothing.
    skills_->setCurrentRow(skillIndex < skillCount_ ? skillIndex : -1);

    FillFormationLists();
    // The default is matched by name; a saved name no longer among the formations gives -1, no
    // selection.
    default_->setCurrentIndex(default_->findText(ToQt(defaultName)));
    // The formation the game has now, as far as the cached heroes tell.
    for (const Json::Value& hero : heros) {
        const Json::Value& point = MemberOf(hero, "point");
        if (!point.isString()) continue;
        // Only heroes with a string point and either a "current" value or the main general mark
        // are placed; a point equal to kGridPositions[i] puts the hero in position i.
        const bool inLineup = !TextOf(MemberOf(hero, "current")).empty() || IsMainGeneral(hero);
        for (size_t i = 0; i < kGridPositions.size(); ++i) {
            if (inLineup && point.asString() == kGridPositions[i])
                SetChosen(int(i), MemberOf(hero, "baseId"));
        }
    }
    filling_ = false;
}

void CDlgDuiJiu::FillFormationLists() {
    // The shown default is kept by name across the rebuild, so deleting another formation keeps
    // it, while deleting the default itself leaves nothing chosen.
    const QString shownDefault = default_->currentText();
    saved_->clear();
    default_->clear();
    for (const Json::Value& formation : formations_) {
        const QString name = ToQt(TextOf(MemberOf(formation, "name")));
        saved_->addItem(name);
        default_->addItem(name);
    }
    default_->setCurrentIndex(default_->findText(shownDefault));
}

const HeroChoice* CDlgDuiJiu::Chosen(int position) const {
    const int index = positions_[size_t(position)]->currentIndex();
    // The blank last item and -1 both give nullptr.
    return index >= 0 && index < int(heroes_.size()) ? &heroes_[size_t(index)] : nullptr;
}

void CDlgDuiJiu::SetChosen(int position, const Json::Value& baseId) {
    QComboBox* combo = positions_[size_t(position)];
    // Starts at the blank item; if no hero's baseId matches, e.g. a hero no longer owned, the
    // position stays blank, and with several matches the last one wins.
    int index = combo->count() - 1;
    for (size_t i = 0; i < heroes_.size(); ++i) {
        if (SameId(heroes_[i].baseId, baseId)) index = int(i);
    }
    combo->setCurrentIndex(index);
}

void CDlgDuiJiu::OnTavernLevelChosen(int index) {
    // A negative index comes from the combo being cleared.
    if (filling_ || index < 0) return;
    if (std::optional<std::string> refusal = TavernLevelRefusal(index, PlayerLevel())) {
        services_.messages->Notice(*refusal);
        // Signals are blocked while going back to savedTavernLevel_, the last read or saved
        // choice, so the restore is not checked again.
        const QSignalBlocker quiet(tavernLevel_);
        tavernLevel_->setCurrentIndex(savedTavernLevel_);
    }
}

void CDlgDuiJiu::OnPositionChosen(int position) {
    if (filling_) return;
    const HeroChoice* hero = Chosen(position);
    if (!hero) return;
    QComboBox* combo = positions_[size_t(position)];
    // Back-row positions are checked against the hero right in front (position - 3), which is
    // nullptr when that place is blank.
    if (position >= 3) {
        if (std::optional<std::string> refusal = BackRowRefusal(Chosen(position - 3), *hero)) {
            services_.messages->Notice(*refusal);
            const QSignalBlocker quiet(combo);
            combo->setCurrentIndex(combo->count() - 1);
            return;
        }
    }
    // A hero stands in one position only.
    for (int other = 0; other < 6; ++other) {
        // The same combo index means the same hero, since all six combos list heroes_ in one
        // order; the other place is blanked with its signals blocked so its handler does not run.
        if (other == position || positions_[size_t(other)]->currentIndex() != combo->currentIndex())
            continue;
        QComboBox* taken = positions_[size_t(other)];
        const QSignalBlocker quiet(taken);
        taken->setCurrentIndex(taken->count() - 1);
    }
}

void CDlgDuiJiu::ShowSavedFormation(int row) {
    // filling_ is raised while the name, grid and skill are set, so the grid changes run no
    // back-row checks.
    if (filling_ || row < 0 || row >= int(formations_.size())) return;
    const Json::Value& formation = formations_[Json::ArrayIndex(row)];
    filling_ = true;
    name_->setText(ToQt(TextOf(MemberOf(formation, "name"))));
    const Json::Value& point = MemberOf(formation, "point");
    for (size_t i = 0; i < kGridPositions.size(); ++i)
        SetChosen(int(i), MemberOf(point, kGridPositions[i]));
    const int skill = AsInt(MemberOf(formation, "skillId"));
    // A skill index outside the listed skills leaves the current skill row as it was.
    if (skill >= 0 && skill < skillCount_) skills_->setCurrentRow(skill);
    filling_ = false;
}

void CDlgDuiJiu::Drink(bool oneClick) {
    if (drinkCount_->text().trimmed().isEmpty()) {
        services_.messages->Notice("请输入对酒次数");
        return;
    }
    FormationGroup* group = FindActivity<FormationGroup>();
    if (!group) return;
    // The count is the text's integer value; the one-click flag is passed on as it is.
    const int count = drinkCount_->text().toInt();
    WithDocument([&](Json::Value&) { group->Drinks().StartDrinking(count, oneClick); });
}

void CDlgDuiJiu::AddOrChangeFormation() {
    const std::string name = FromQt(name_->text().trimmed());
    if (name.empty()) {
        services_.messages->Notice("请先给布阵起个名！");
        return;
    }
    std::string mainPosition;
    std::array<Json::Value, 6> positions;
    // Blank positions stay null; the main general counts only in a front position (0 to 2), so a
    // main general placed only in the back row is refused.
    for (int i = 0; i < 6; ++i) {
        const HeroChoice* hero = Chosen(i);
        if (!hero) continue;
        positions[size_t(i)] = hero->baseId;
        if (hero->mainGeneral && i < 3) mainPosition = kGridPositions[size_t(i)];
    }
    if (mainPosition.empty()) {
        services_.messages->Notice("没有设置主将出战！");
        return;
    }
    // The formation goes into formations_ only; nothing reaches the settings until the save button
    // runs ReadSettings. The skill row is -1 when no skill is chosen.
    PutFormation(formations_, SavedFormation(name, positions, mainPosition, skills_->currentRow()));
    // The lists are rebuilt under filling_, so row changes during the rebuild do not load a
    // formation into the grid.
    filling_ = true;
    FillFormationLists();
    filling_ = false;
}

void CDlgDuiJiu::DeleteSelectedFormation() {
    const int row = saved_->currentRow();
    if (row < 0 || row >= int(formations_.size())) return;
    Json::Value removed;
    // removeIndex shifts later formations down one place; the removed copy is not used.
    formations_.removeIndex(Json::ArrayIndex(row), &removed);
    filling_ = true;
    FillFormationLists();
    filling_ = false;
}

void CDlgDuiJiu::SwitchNow() {
    const QString chosen = default_->currentText();
    if (default_->currentIndex() < 0 || chosen.isEmpty()) {
        services_.messages->Notice("请在上面的布阵下拉框中选择一个布阵！");
        return;
    }
    FormationGroup* group = FindActivity<FormationGroup>();
    if (!group) return;
    // The name comes from the combo, which lists formations_ including ones not yet saved.
    WithDocument([&](Json::Value&) { group->Lineup().SwitchFormation(FromQt(chosen)); });
}

void CDlgDuiJiu::SelectSkillNow() {
    const int skill = skills_->currentRow();
    // A row at or past skillCount_ is the reason row, not a skill, and is refused like no
    // selection.
    if (skill < 0 || skill >= skillCount_) {
        services_.messages->Notice("请在左边选择一个技能！");
        return;
    }
    FormationGroup* group = FindActivity<FormationGroup>();
    if (!group) return;
    // The list row is passed as the skill index, which holds because the skills are added first in
    // FillPage.
    WithDocument([&](Json::Value&) { group->Lineup().SelectSkill(skill, false); });
}

void CDlgDuiJiu::ReadSettings(SettingsForm& form) {
    form.ChoiceIndex("duijiu", "type", tavernLevel_->currentIndex());
    form.List("buzhen", "list", formations_);
    form.Text("buzhen", "def", FromQt(default_->currentText()));
    // After writing, savedTavernLevel_ follows the saved choice, so a later refused pick returns
    // to it.
    savedTavernLevel_ = tavernLevel_->currentIndex();
}

}  // namespace wz3
