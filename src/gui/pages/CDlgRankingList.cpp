/*
 * Builds the ranking page: one button per entry of kLists, the ranking table, and a paging row
 * with the account's own place, first/previous/next/last buttons, a page-number field and a
 * page/pages label. Each button or paging action goes through Ask, which asks the Rankings
 * activity for a page and, once the request is sent, records the shown list and page. Redraw draws
 * the table from the reply stored in the account document under the list's key, and RefreshLive
 * redraws only when that stored reply differs from the one last drawn. kLists ties each list to
 * its button id, stored key, entries path, paging, columns and cell formatter.
 */
#include "gui/pages/CDlgRankingList.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <ctime>
#include <string>

#include "activities/common/TextFormat.h"
#include "gamedata/GameConfig.h"
#include "gui/common/QtText.h"
#include "gui/pages/ListConventions.h"
#include "gui/pages/PageControls.h"
#include "protocol/Format.h"
#include "protocol/Json.h"
#include "session/PlayerFields.h"
#include "session/PlayerState.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

using Entry = const Json::Value&;

std::string Number(Entry e, const char* member) {
    return std::to_string(AsInt64(MemberOf(e, member)));
}
std::string Text(Entry e, const char* member) {
    return TextOf(MemberOf(e, member));
}
std::string Country(Entry e) {
    return TextOf(FindPath(e, {"country", "name"}));
}
// A record time of the game (ms since 1970) as "%Y-%m-%d %H:%M".
std::string RecordTime(Entry e, const char* member) {
    // Game times are milliseconds, so dividing by 1000 gives time_t seconds, e.g. 90500 -> 90.
    const std::time_t t = std::time_t(AsInt64(FindPath(e, {member, "time"})) / 1000);
    std::tm local{};
    if (!localtime_r(&t, &local)) return "";
    char text[32];
    // strftime returns 0 when the text does not fit, and the cell is then empty; a failed
    // localtime_r also gives an empty cell.
    return std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) ? text : "";
}

// One list of the page: its button, the reply it is drawn from, where that
// reply holds the entries, its columns after "排名" and the cells of one entry.
struct ListLayout {
    RankingList list;
    int buttonId;
    const char* caption;
    // The key under "data" in the document that Redraw reads the reply from; the lists that share
    // "28_1" all draw whatever reply sits under that one key.
    const char* stored;
    // The member path from the reply to the entries array, walked one step at a time by EntriesOf.
    std::initializer_list<std::string_view> entries;
    // Unpaged lists ignore GoTo and show a single page that covers all their entries.
    bool paged;
    const char* columns;
    // Gives the cells after the rank, each ended by "-|"; the config may be null.
    std::string (*cells)(Entry e, const GameConfig* config);
};

// This order is the button order, four to a row; LayoutOf falls back to the first entry.
const ListLayout kLists[] = {
    {RankingList::Level,
     1228,
     "等级榜",
     "28_1",
     {"content", "ranks"},
     true,
     "角色名,100;等级,60;战力,100;国家,50;军团名,100",
     [](Entry e, const GameConfig*) {
         return Text(e, "name") + "-|" + Number(e, "level") + "-|" + Number(e, "score") + "-|" +
                Country(e) + "-|" + Text(e, "corpsName") + "-|";
     }},
    {RankingList::Fight,
     1234,
     "战力榜",
     "28_1",
     {"content", "ranks"},
     true,
     "角色名,100;等级,60;战力,100;国家,50;军团名,100",
     [](Entry e, const GameConfig*) {
         return Text(e, "name") + "-|" + Number(e, "level") + "-|" + Number(e, "score") + "-|" +
                Country(e) + "-|" + Text(e, "corpsName") + "-|";
     }},
    {RankingList::Corps,
     1046,
     "军团榜",
     "28_1",
     {"content", "ranks"},
     true,
     "军团名,100;军团等级,100;总建筑等级,120;国家,50;成员数,100",
     [](Entry e, const GameConfig*) {
         return Text(e, "corpsName") + "-|" + Number(e, "corpsLevel") + "-|" +
                Number(e, "buildLevel") + "-|" + Country(e) + "-|" + Number(e, "corpsCount") + "-|";
     }},
    {RankingList::Guard,
     1047,
     "一夫当关榜",
     "28_1",
     {"content", "ranks"},
     true,
     "玩家名,100;守关关卡,100;突破波数,120;记录时间,100",
     [](Entry e, const GameConfig* config) {
         // Without a game config the checkpoint cell stays empty.
         const std::string guard = config ? config->GuardName(IdOf(MemberOf(e, "guardId"))) : "";
         return Text(e, "name") + "-|" + guard + "-|" + Number(e, "wave") + "-|" +
                RecordTime(e, "guardTime") + "-|";
     }},
    {RankingList::KillHero,
     1048,
     "经典战役榜",
     "28_1",
     {"content", "ranks"},
     true,
     "玩家名,100;记录时间,120",
     [](Entry e, const GameConfig*) {
         return Text(e, "name") + "-|" + RecordTime(e, "killHeroTime") + "-|";
     }},
    {RankingList::DemonMerit,
     1049,
     "魔神战功榜",
     "68_4",
     {"content", "page", "result"},
     true,
     "角色名,100;等级,50;战功,100;魔神等级,100;国家,60",
     [](Entry e, const GameConfig*) {
         return Text(e, "name") + "-|" + Number(e, "playerLevel") + "-|" + Number(e, "score") +
                "-|" + Number(e, "devilLevel") + "-|" + Country(e) + "-|";
     }},
    {RankingList::Vip,
     1050,
     "VIP榜",
     "24_6",
     {"content", "records"},
     false,
     "角色名,100;等级,50;VIP等级,100;军团名,100",
     [](Entry e, const GameConfig*) {
         // The VIP cell joins the prefix with the level, e.g. vip 5 -> "VIP5".
         return Text(e, "name") + "-|" + Number(e, "level") + "-|" + "VIP" + Number(e, "vip") +
                "-|" + Text(e, "corps") + "-|";
     }},
    {RankingList::Artifact,
     1051,
     "神器榜",
     "66_5",
     {"content", "ranks"},
     false,
     "角色名,100;等级,50;神器等级,100;国家,50;军团名,100",
     [](Entry e, const GameConfig*) {
         // E.g. afLevel 3 and star 2 give "3阶2星".
         return Text(e, "name") + "-|" + Number(e, "level") + "-|" +
                Format("%d阶%d星", AsInt(MemberOf(e, "afLevel")), AsInt(MemberOf(e, "star"))) +
                "-|" + Country(e) + "-|" + Text(e, "corpsName") + "-|";
     }},
};

// A linear search; a list not in kLists gets the first layout, 等级榜.
const ListLayout& LayoutOf(RankingList list) {
    for (const ListLayout& layout : kLists)
        if (layout.list == list) return layout;
    return kLists[0];
}

const Json::Value& EntriesOf(const Json::Value& reply, const ListLayout& layout) {
    const Json::Value* node = &reply;
    // E.g. {"content", "page", "result"} walks reply -> content -> page -> result.
    for (std::string_view member : layout.entries) node = &FindPath(*node, {member});
    return *node;
}

// The account's place: the ranking's own member where the game sends one,
// else the position of the entry that bears the player's name.
int32_t OwnPlace(const Json::Value& document, const ListLayout& layout, const Json::Value& reply) {
    // Every "28_1" list takes its place from "28_2".content in the document: its "rank", or
    // "fight" when "rank" is null.
    if (std::string_view(layout.stored) == "28_1") {
        const Json::Value& own = FindPath(document, {"data", "28_2", "content"});
        const Json::Value& rank = MemberOf(own, "rank");
        return AsInt(rank.isNull() ? MemberOf(own, "fight") : rank);
    }
    if (std::string_view(layout.stored) == "68_4")
        return AsInt(FindPath(reply, {"content", "rank"}));
    // Other lists search the reply's entries for the player's name, e.g. a match at index 2 gives
    // place 3; with no array, no string name or no match the place is 0, shown as "未上榜".
    const Json::Value& entries = EntriesOf(reply, layout);
    const Json::Value& name = PlayerFieldValue(document, field::kName);
    if (!entries.isArray() || !name.isString()) return 0;
    for (Json::ArrayIndex i = 0; i < entries.size(); ++i)
        if (MemberOf(entries[i], "name") == name) return int32_t(i) + 1;
    return 0;
}

}  // namespace

int CDlgRankingList::ButtonId(RankingList list) {
    // Returns the id from kLists, which for a list not found there is the level list's button.
    return LayoutOf(list).buttonId;
}

CDlgRankingList::CDlgRankingList(const PageServices& services, QWidget* parent)
    : CMyDialog(services, parent),
      list_(new QTreeWidget(this)),
      pages_(new QLabel(this)),
      ownPlace_(new QLabel(this)),
      pageNumber_(NumberField(this, 100000)) {
    // Two rows of four, so that the page stays as narrow as the others.
    auto* buttons = new QGridLayout;
    // Button i goes to row i / 4 and column i % 4, e.g. the sixth button (i = 5) lands at row 1,
    // column 1; the stretch on column 4 keeps the buttons packed to the left.
    constexpr int kPerRow = 4;
    int placed = 0;
    for (const ListLayout& layout : kLists) {
        auto* button = new QPushButton(QString::fromUtf8(layout.caption), this);
        RegisterControl(layout.buttonId, button);
        connect(button, &QPushButton::clicked, this, [this, list = layout.list] { Ask(list, 0); });
        buttons->addWidget(button, placed / kPerRow, placed % kPerRow);
        ++placed;
    }
    buttons->setColumnStretch(kPerRow, 1);

    struct Paging {
        int id;
        const char* caption;
    };
    const Paging paging[] = {{kFirstPageId, "首页"},
                             {kPreviousPageId, "上一页"},
                             {kNextPageId, "下一页"},
                             {kLastPageId, "尾页"}};
    auto* pagingRow = new QHBoxLayout;
    pagingRow->addWidget(ownPlace_);
    pagingRow->addStretch(1);
    for (const Paging& p : paging) {
        auto* button = new QPushButton(QString::fromUtf8(p.caption), this);
        RegisterControl(p.id, button);
        // Previous from page 0 and last with no pages both pass -1, which GoTo refuses; next is
        // passed on without a check against pageCount_.
        connect(button, &QPushButton::clicked, this, [this, id = p.id] {
            if (id == kFirstPageId) GoTo(0);
            if (id == kPreviousPageId) GoTo(page_ - 1);
            if (id == kNextPageId) GoTo(page_ + 1);
            if (id == kLastPageId) GoTo(pageCount_ - 1);
        });
        pagingRow->addWidget(button);
    }
    RegisterControl(kPageNumberId, pageNumber_);
    // The field counts pages from 1 while page_ counts from 0, hence the -1 here and the +1 in
    // Redraw.
    pageNumber_->setMinimum(1);
    connect(pageNumber_, &QSpinBox::editingFinished, this,
            [this] { GoTo(pageNumber_->value() - 1); });
    pagingRow->addWidget(pageNumber_);
    pagingRow->addWidget(pages_);

    auto* page = new QVBoxLayout(this);
    page->addLayout(buttons);
    page->addWidget(list_, 1);
    page->addLayout(pagingRow);
    // Draws the default level list's headers, and any reply already stored, before anything is
    // asked.
    Redraw(true);
}

// Nothing changes when there is no Rankings activity or the request was not sent; otherwise shown_
// and page_ follow the request before its reply arrives.
void CDlgRankingList::Ask(RankingList list, int32_t page) {
    Rankings* rankings = FindActivity<Rankings>();
    if (!rankings) return;
    bool asked = false;
    WithDocument([&](Json::Value&) { asked = rankings->RequestRanking(list, page); });
    if (!asked) return;
    const bool other = list != shown_;
    shown_ = list;
    page_ = page;
    // Switching list redraws at once, because lists sharing a stored key would otherwise see an
    // unchanged reply and keep the old headers.
    if (other) Redraw(true);
}

void CDlgRankingList::GoTo(int32_t page) {
    // Unpaged lists and negative pages are ignored.
    if (!LayoutOf(shown_).paged || page < 0) return;
    Ask(shown_, page);
}

void CDlgRankingList::FillPage() {
    Redraw(true);
}

void CDlgRankingList::RefreshLive() {
    Redraw(false);
}

void CDlgRankingList::Redraw(bool always) {
    const ListLayout& layout = LayoutOf(shown_);
    Json::Value reply;
    int32_t own = 0;
    WithDocument([&](Json::Value& document) {
        reply = FindPath(document, {"data", layout.stored});
        own = OwnPlace(document, layout, reply);
    });
    // drawn_ holds the last reply drawn, so a live refresh with the same reply skips the rebuild.
    if (!always && reply == drawn_) return;
    drawn_ = reply;
    list_->clear();
    // The headers are set on every redraw because each list has its own columns.
    SetListColumns(list_, std::string("排名,40;") + layout.columns);
    const Json::Value& entries = EntriesOf(reply, layout);
    if (entries.isArray()) {
        for (Json::ArrayIndex i = 0; i < entries.size(); ++i) {
            const Json::Value& e = entries[i];
            // The VIP ranking is ranked by position; the others carry their rank.
            const std::string rank =
                layout.list == RankingList::Vip ? std::to_string(i + 1) : Number(e, "rank");
            AddListRow(list_, rank + "-|" + layout.cells(e, services_.config), e);
        }
    }
    FitListColumns(list_);
    // Paged lists take the total from content.count, unpaged ones count their entries.
    const int64_t count = layout.paged ? AsInt64(FindPath(reply, {"content", "count"}))
                                     : int64_t(entries.isArray() ? entries.size() : 0);
    // Ceiling division: with a count of 25 and a page size of 10, (25 + 9) / 10 = 3 pages.
    pageCount_ = layout.paged ? int32_t((count + Rankings::kPageSize - 1) / Rankings::kPageSize)
                            : (count > 0 ? 1 : 0);
    // Unpaged lists always show page 1.
    pages_->setText(ToQt(Format("%d/%d", layout.paged ? page_ + 1 : 1, pageCount_)));
    pageNumber_->setValue(page_ + 1);
    ownPlace_->setText(own > 0 ? ToQt(Format("我的排名:%d", own)) : QStringLiteral("未上榜"));
}

}  // namespace wz3
