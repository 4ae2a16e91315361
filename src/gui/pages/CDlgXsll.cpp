/*
 * Runs the corps page: the beast-cage schedule and formation, the daily donation and shop
 * purchase, and sharing warehouse articles among members. Most controls are created and registered
 * by id in the constructor and fetched back through CheckBox, SpinBox and Choice, and the
 * kSwitches table drives the five checkboxes through registration, FillPage and ReadSettings.
 * FillPage reads settings and builds both lists inside WithDocument, then RefreshLive updates the
 * two status labels. The buttons act through the Corps activity inside WithDocument; Distribute
 * first writes the ticked rows into the document's "set" lists.
 */
#include "gui/pages/CDlgXsll.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "activities/common/TextFormat.h"
#include "activities/corps/Corps.h"
#include "gamedata/GameConfig.h"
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

constexpr const char* kGroup = "xsll";

// One checkbox setting: its control id, settings group, key and caption. Two of the five live in
// the "other" group rather than kGroup.
struct Switch {
    int id;
    const char* group;
    const char* key;
    const char* caption;
};
// Adding a row here registers, fills and saves the checkbox, but it appears on the page only once
// its id is placed in a ControlRow below.
constexpr Switch kSwitches[] = {
    {CDlgXsll::kAutoId, kGroup, "auto", "定时在"},
    {CDlgXsll::kCheck2Id, kGroup, "check2", "自动参战"},
    {CDlgXsll::kCheckBuZhenId, kGroup, "checkBuZhen", "选择布阵:"},
    {CDlgXsll::kDonateId, "other", "JX", "每天自动给军团捐献"},
    {CDlgXsll::kBuyId, "other", "buyCorp", "每天自动军团商店购买1件"},
};

QLabel* PlainLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    // Plain text, so the status and counts from the game are never read as rich text markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

CDlgXsll::CDlgXsll(const PageServices& services, QWidget* parent)
    : CMyDialog(services, parent),
      warehouse_(new QTreeWidget(this)),
      members_(new QTreeWidget(this)),
      cageStatus_(PlainLabel(this)),
      donated_(PlainLabel(this)) {
    for (const Switch& s : kSwitches)
        RegisterControl(s.id, new QCheckBox(QString::fromUtf8(s.caption), this));
    RegisterControl(kAtTimeId, NumberField(this, 23));
    RegisterControl(kDonateCountId, NumberField(this));
    RegisterControl(kQuantityId, NumberField(this, 9999));
    for (int id : {kSelectId, kPosStarId, kSelectBuZhenId, kBuyPosId})
        RegisterControl(id, new QComboBox(this));
    RegisterControl(kWarehouseId, warehouse_);
    RegisterControl(kMembersId, members_);
    RegisterControl(kCageStatusId, cageStatus_);
    for (const char* star : {"1星", "2星", "3星"}) Choice(kPosStarId)->addItem(ToQt(star));
    for (const char* article : {"神马鞭", "寻宝符", "一级宝石盒子"})
        Choice(kBuyPosId)->addItem(ToQt(article));
    Choice(kSelectBuZhenId)->setMinimumContentsLength(10);
    Choice(kSelectId)->setMinimumContentsLength(8);
    SpinBox(kQuantityId)->setValue(1);
    SetListColumns(warehouse_, "物品名,120;库存,60");
    SetListColumns(members_, "团员,110;等级,40;在线,40;今日捐献,70");

    // Each click first calls DisableFor on the button's own id with kButtonPauseMs, then the
    // member function.
    auto button = [this](int id, const char* caption, void (CDlgXsll::*act)()) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        RegisterControl(id, b);
        connect(b, &QPushButton::clicked, this, [this, id, act] {
            DisableFor(id, kButtonPauseMs);
            (this->*act)();
        });
        return b;
    };

    auto* cage = new QGroupBox(QStringLiteral("凶兽牢笼"), this);
    auto* cageRows = new QVBoxLayout(cage);
    cageRows->addWidget(cageStatus_);
    cageRows->addLayout(ControlRow(
        {CheckBox(kAutoId), SpinBox(kAtTimeId), Caption(QStringLiteral("点召唤凶兽:"), this),
         Choice(kSelectId), Caption(QStringLiteral("选择星数:"), this), Choice(kPosStarId),
         button(kSummonId, "立即召唤", &CDlgXsll::Summon)}));
    cageRows->addLayout(ControlRow({CheckBox(kCheck2Id), CheckBox(kCheckBuZhenId),
                                    Choice(kSelectBuZhenId),
                                    button(kSwitchFormationId, "立即切换布阵",
                                           &CDlgXsll::SwitchFormation)}));

    auto* daily = new QGroupBox(QStringLiteral("捐献与商店"), this);
    auto* dailyRows = new QVBoxLayout(daily);
    dailyRows->addLayout(ControlRow({CheckBox(kDonateId), SpinBox(kDonateCountId),
                                     Caption(QStringLiteral("银两"), this), donated_}));
    dailyRows->addLayout(ControlRow({CheckBox(kBuyId), Choice(kBuyPosId)}));

    auto* share = new QGroupBox(QStringLiteral("军团分配"), this);
    auto* shareRows = new QVBoxLayout(share);
    auto* shareLists = new QHBoxLayout;
    shareLists->addWidget(warehouse_, 1);
    shareLists->addWidget(members_, 1);
    shareRows->addLayout(shareLists, 1);
    shareRows->addLayout(ControlRow({Caption(QStringLiteral("每人数量:"), this),
                                     SpinBox(kQuantityId),
                                     button(kDistributeId, "立即分配", &CDlgXsll::Distribute)}));
    shareRows->addWidget(Caption(
        QStringLiteral("注:军团分配每天有次数限制，日志显示分配成功不代表对方一定收到。"), this));

    auto* save = new QHBoxLayout;
    save->addStretch(1);
    save->addWidget(MakeSaveButton());

    auto* page = new QVBoxLayout(this);
    page->addWidget(cage);
    page->addWidget(daily);
    page->addWidget(share, 1);
    page->addLayout(save);
}

QComboBox* CDlgXsll::Choice(int controlId) const {
    // Only valid for ids registered as QComboBox; the cast is unchecked.
    return static_cast<QComboBox*>(Control(controlId));
}

void CDlgXsll::FillPage() {
    QComboBox* beasts = Choice(kSelectId);
    QComboBox* formations = Choice(kSelectBuZhenId);
    beasts->clear();
    formations->clear();
    if (services_.config) {
        // The beast choices are the boss names from the game data; without config the list starts
        // empty.
        for (const Json::Value& row : services_.config->CorpsBossTable())
            beasts->addItem(ToQt(TextOf(MemberOf(row, "name"))));
    }
    WithDocument([&](Json::Value& document) {
        for (const Switch& s : kSwitches)
            CheckBox(s.id)->setChecked(SettingOn(document, s.group, s.key));
        SpinBox(kAtTimeId)->setValue(SettingInt(document, kGroup, "attime"));
        SpinBox(kDonateCountId)->setValue(SettingInt(document, "other", "JxCount"));
        Choice(kPosStarId)->setCurrentIndex(SettingInt(document, kGroup, "posStar"));
        // buyCorp_pos is stored counting from 1: a saved 1 selects index 0, "神马鞭"; ReadSettings
        // adds the 1 back.
        Choice(kBuyPosId)->setCurrentIndex(SettingInt(document, "other", "buyCorp_pos") - 1);
        const std::string chosen = SettingText(document, kGroup, "select");
        // A saved beast missing from the table is added as its own entry, so the saved choice is
        // kept and saved again unchanged.
        if (beasts->findText(ToQt(chosen)) < 0) beasts->addItem(ToQt(chosen));
        beasts->setCurrentIndex(beasts->findText(ToQt(chosen)));
        FillFormationChoice(*formations, document, kGroup);
        FillLists(document);
    });
    // Sets the cage status and donation labels right away rather than waiting for the next live
    // refresh.
    RefreshLive();
}

void CDlgXsll::FillLists(const Json::Value& document) {
    warehouse_->clear();
    members_->clear();
    Corps* corps = FindActivity<Corps>();
    // Without the Corps activity both lists stay empty.
    if (!corps) return;
    for (const Json::Value& article : corps->Warehouse()) {
        const std::string id = IdOf(MemberOf(article, "articleId"));
        // The name falls back to the id both without game config and when the config has no name
        // for it.
        const std::string name = services_.config ? services_.config->ItemName(id) : id;
        // The row keeps only articleId and count, which TickedArticles later sends with a
        // quantity.
        Json::Value row(Json::objectValue);
        row["articleId"] = MemberOf(article, "articleId");
        row["count"] = MemberOf(article, "count");
        AddListRow(warehouse_, (name.empty() ? id : name) + "-|" + TextOf(row["count"]) + "-|",
                   row, true);
    }
    for (const Json::Value& member : corps->Members()) {
        const Json::Value& player = MemberOf(member, "player");
        Json::Value row(Json::objectValue);
        row["id"] = MemberOf(player, "id");
        row["name"] = MemberOf(player, "name");
        AddListRow(members_,
                   TextOf(row["name"]) + "-|" + TextOf(MemberOf(player, "level")) + "-|" +
                       (IsOn(MemberOf(member, "online")) ? "在线" : "离线") + "-|" +
                       TextOf(MemberOf(member, "donate")) + "-|",
                   row, true);
    }
    // Turns a saved list of row objects into the bare ids, e.g. [{"id":7,...}] into [7], for
    // ticking the rows whose JSON has the same id.
    auto ids = [&](const char* key, const char* member) {
        Json::Value list(Json::arrayValue);
        const Json::Value& saved = Setting(document, kGroup, key);
        if (saved.isArray())
            for (const Json::Value& entry : saved) list.append(MemberOf(entry, member));
        return list;
    };
    TickRowsWithIds(warehouse_, ids("ilist", "articleId"), "articleId");
    TickRowsWithIds(members_, ids("clist", "id"), "id");
    FitListColumns(warehouse_);
    FitListColumns(members_);
}

void CDlgXsll::RefreshLive() {
    std::string status;
    int32_t donated = 0;
    WithDocument([&](Json::Value& document) {
        if (Corps* corps = FindActivity<Corps>()) status = corps->CageStatus();
        donated = SettingInt(document, "other", "JxCount_ed");
    });
    // An empty status is shown as not open; setText runs only when the text differs, so an
    // unchanged label is not reset on each refresh.
    const QString shown = status.empty() ? QStringLiteral("【凶兽牢笼】【未开启】") : ToQt(status);
    if (cageStatus_->text() != shown) cageStatus_->setText(shown);
    const QString today = QStringLiteral("今天已捐献:%1").arg(donated);
    if (donated_->text() != today) donated_->setText(today);
}

Json::Value CDlgXsll::TickedArticles() const {
    Json::Value list(Json::arrayValue);
    for (int i = 0; i < warehouse_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = warehouse_->topLevelItem(i);
        if (!RowTicked(item)) continue;
        Json::Value entry = RowJson(item);
        // Every ticked article gets the same quantity: with two ticked and 5 set, both entries
        // carry quantity 5.
        entry["quantity"] = SpinBox(kQuantityId)->value();
        list.append(entry);
    }
    return list;
}

Json::Value CDlgXsll::TickedMembers() const {
    Json::Value list(Json::arrayValue);
    for (int i = 0; i < members_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = members_->topLevelItem(i);
        if (RowTicked(item)) list.append(RowJson(item));
    }
    return list;
}

void CDlgXsll::ReadSettings(SettingsForm& form) {
    for (const Switch& s : kSwitches) form.CheckBox(s.group, s.key, CheckBox(s.id)->isChecked());
    form.Number(kGroup, "attime", uint32_t(SpinBox(kAtTimeId)->value()));
    form.Text(kGroup, "select", FromQt(Choice(kSelectId)->currentText()));
    // A combo with no selection reports -1; max stores it as index 0, and buyCorp_pos as 1.
    form.ChoiceIndex(kGroup, "posStar", std::max(0, Choice(kPosStarId)->currentIndex()));
    form.Text(kGroup, "selectBuZhen", FromQt(Choice(kSelectBuZhenId)->currentText()));
    form.Number("other", "JxCount", uint32_t(SpinBox(kDonateCountId)->value()));
    form.Number("other", "buyCorp_pos", uint32_t(std::max(0, Choice(kBuyPosId)->currentIndex()) + 1));
    // The ticked rows are saved whole, so FillLists can tick them again by articleId and id.
    form.List(kGroup, "ilist", TickedArticles());
    form.List(kGroup, "clist", TickedMembers());
}

void CDlgXsll::Summon() {
    WithDocument([&](Json::Value&) {
        // Nothing happens, and no message is shown, when the Corps activity is absent.
        if (Corps* corps = FindActivity<Corps>()) corps->SummonBeast();
    });
}

void CDlgXsll::SwitchFormation() {
    WithDocument([&](Json::Value&) {
        if (Corps* corps = FindActivity<Corps>()) corps->SwitchToCageFormation();
    });
}

void CDlgXsll::Distribute() {
    const Json::Value articles = TickedArticles();
    const Json::Value members = TickedMembers();
    bool sent = false;
    WithDocument([&](Json::Value& document) {
        Corps* corps = FindActivity<Corps>();
        if (!corps) return;
        // The current ticks are written straight into the document's settings before the call, so
        // they are used, and stay in the document, even if the page is never saved.
        MakePath(document, {"set", kGroup, "ilist"}) = articles;
        MakePath(document, {"set", kGroup, "clist"}) = members;
        sent = corps->Distribute();
    });
    // Also shown when there is no Corps activity, since sent stays false; with no account nothing
    // is shown.
    if (!sent && Account()) services_.messages->Notice("请先勾选要分配的物品和团员！");
}

}  // namespace wz3
