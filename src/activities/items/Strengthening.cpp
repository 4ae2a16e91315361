/*
 * Strengthens equipment one step per tick and seals equipment on its own timer. Rows gathers every
 * worn and bagged equipment piece from the cached player content. Step picks one piece with
 * Choose, sends the strengthen request and re-arms. OnStrengthened logs the result, copies the new
 * level into the cached document and re-arms with the server's cooldown. enhanceRuns_, set through
 * RequestRuns for a pass-the-gates task, keeps Step working even with the automatic switch off,
 * and widens the choice to unlisted pieces until it counts down to zero.
 */
#include "activities/items/Strengthening.h"

#include <algorithm>

#include "activities/common/PlayerData.h"
#include "activities/common/Reply.h"
#include "activities/common/TextFormat.h"
#include "activities/formation/HeroRoster.h"
#include "activities/items/Bag.h"
#include "activities/items/ItemKinds.h"
#include "gamedata/GameConfig.h"
#include "gamedata/RewardText.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/PlayerFields.h"
#include "session/SettingValue.h"
#include "session/TimerJobTable.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

// Module-20 actions routed by Handle; the sealing reply is action 17.
constexpr int32_t kStrengthen = 1;
constexpr int32_t kSealReply = 17;
// Holder name given to rows that come from the bag.
constexpr const char* kBag = "背包";

// The level the list asks for an item: its entry's "lv" (0 or none: as far
// as the player's level allows); -1 when the item is not listed.
int32_t ListedLevel(const Json::Value& list, double id) {
    if (!list.isArray()) return -1;
    for (const Json::Value& entry : list) {
        const Json::Value& listed = MemberOf(entry, "id");
        // Entries match by numeric value, so 10011 and "10011" both match; an entry whose id text
        // is empty is skipped.
        if (NumberOf(listed) == id && !IdOf(listed).empty()) return AsInt(MemberOf(entry, "lv"));
    }
    return -1;
}

}  // namespace

int32_t EquipmentRow::Enhance() const {
    return AsInt(MemberOf(item, "enhance"));
}

Strengthening::Strengthening(ActivityContext context) : context_(context) {}

std::vector<EquipmentRow> Strengthening::Rows() const {
    std::vector<EquipmentRow> rows;
    const Json::Value& equips = PlayerContent(context_.host, "equips");
    if (equips.isObject()) {
        // Worn pieces come from "equips", an object keyed by hero id and then by slot; pieces
        // without a numeric id are skipped.
        for (const std::string& heroId : equips.getMemberNames()) {
            const Json::Value& worn = equips[heroId];
            if (!worn.isObject()) continue;
            const std::string holder = HeroName(Json::Value(heroId));
            for (const std::string& slot : worn.getMemberNames()) {
                const Json::Value& item = worn[slot];
                if (!MemberOf(item, "id").isNumeric()) continue;
                rows.push_back({item["id"].asDouble(), holder, true, item});
            }
        }
    }
    const Json::Value& items = PlayerContent(context_.host, "items");
    if (items.isArray()) {
        for (const Json::Value& item : items) {
            // Bag items count only when their config type is an equipment slot.
            if (!MemberOf(item, "id").isNumeric() ||
                !IsEquipmentKind(ItemKind(context_.config, item)))
                continue;
            rows.push_back({item["id"].asDouble(), kBag, false, item});
        }
    }
    return rows;
}

void Strengthening::RequestRuns(int32_t runs) {
    // Negative run counts become 0; the timer is armed with no delay so Step takes up the runs.
    enhanceRuns_ = std::max(0, runs);
    context_.host.ArmTimer(timer::kStrengthening, 0);
}

void Strengthening::Step() {
    ActivityHost& host = context_.host;
    // With the switch off and no runs owed, Step only re-arms slowly.
    if (!SettingOn(host.Document(), "qianghua", "auto") && enhanceRuns_ == 0) {
        host.ArmTimer(timer::kStrengthening, kOffMs);
        return;
    }
    const std::vector<EquipmentRow> rows = Rows();
    const EquipmentRow* choice = Choose(rows, true);
    // Only owed runs fall back to unlisted rows, so listed pieces still come first.
    if (!choice && enhanceRuns_ > 0) choice = Choose(rows, false);
    if (choice) {
        // Worn pieces are addressed as HERO with ordinal 1, bag pieces as PACK with ordinal 0.
        const char* type = choice->worn ? R"({"name":"HERO","ordinal":1})"
                                        : R"({"name":"PACK","ordinal":0})";
        host.SendRequest("20_1", Format(R"({"content":null,"equip":null,"id":%2.0f,"type":%s})",
                                        choice->id, type));
    }
    // Re-armed even when nothing was chosen; a successful reply arms the same timer again with the
    // cooldown.
    host.ArmTimer(timer::kStrengthening, kPassMs);
}

// The listed row (or, with `listedOnly` false, any row) with the lowest
// level that is still below its target and whose next step the silver pays.
const EquipmentRow* Strengthening::Choose(const std::vector<EquipmentRow>& rows,
                                          bool listedOnly) const {
    ActivityHost& host = context_.host;
    const int32_t playerLevel = PlayerLevel(host);
    const int64_t silver = AsInt64(host.PlayerField(field::kSilver));
    const Json::Value& list = Setting(host.Document(), "qianghua", "list");
    const EquipmentRow* best = nullptr;
    for (const EquipmentRow& row : rows) {
        // With player level 60 and a list level of 40, the target is 40; a list level of 0 leaves
        // it at 60.
        int32_t target = playerLevel;
        if (listedOnly) {
            const int32_t listed = ListedLevel(list, row.id);
            if (listed < 0) continue;
            if (listed > 0) target = std::min(target, listed);
        }
        const int32_t level = row.Enhance();
        if (level >= target) continue;
        const int32_t cost =
            context_.config.EnhanceCost(IdOf(MemberOf(row.item, "baseId")), level + 1);
        // The silver must exceed the cost: with 500 silver, a step costing 500 is skipped.
        if (cost >= silver) continue;
        // On a tie the first row found is kept, so a worn piece wins over a bag piece of the same
        // level.
        if (!best || level < best->Enhance()) best = &row;
    }
    return best;
}

void Strengthening::Seal() {
    ActivityHost& host = context_.host;
    // Sealing runs only with "other"."FL" on, one request per tick.
    if (SettingOn(host.Document(), "other", "FL")) {
        host.SendRequest("20_17", "");
        host.ArmTimer(timer::kEquipmentSeal, kSealAgainMs);
    } else {
        host.ArmTimer(timer::kEquipmentSeal, kSealOffMs);
    }
}

void Strengthening::Handle(const RECVSTRCT& message) {
    if (message.action == kStrengthen) OnStrengthened(message);
    if (message.action == kSealReply) OnSealed(message);
}

void Strengthening::OnStrengthened(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    const Reply reply = ReadReply(message);
    if (reply.code < 0) {
        host.AddLog(Format("【强化出错(code:%d)】", reply.code));
        host.ArmTimer(timer::kStrengthening, kFailedMs);
        return;
    }
    const int32_t cooldown = AsInt(MemberOf(reply.Content("coolTime"), "time"));
    const std::string costs = context_.rewards.FormatCosts(reply.Content("cost"));
    const Json::Value& worn = MemberOf(reply.Content("equip"), "equip");
    // A worn piece comes back under equip.equip with its hero id; otherwise the bag item comes
    // back as "item".
    if (worn.isObject()) {
        const Json::Value& level = MemberOf(worn, "enhance");
        host.AddLog(Format("【强化'%s'身上的'%s'到%d级】【花费:%s】【冷却:%d秒】",
                           HeroName(MemberOf(worn, "heroId")).c_str(),
                           ItemNameOf(context_.config, worn).c_str(), AsInt(level), costs.c_str(),
                           cooldown));
        StoreLevel(MemberOf(worn, "id"), level);
    } else {
        const Json::Value& item = reply.Content("item");
        const Json::Value& level = MemberOf(item, "enhance");
        host.AddLog(Format("【强化'背包'上的%s'到%s级】【花费:%s】【冷却:%d秒】",
                           ItemNameOf(context_.config, item).c_str(),
                           std::to_string(AsInt(level)).c_str(), costs.c_str(), cooldown));
        StoreLevel(MemberOf(item, "id"), level);
    }
    // Each success uses up one owed run, and the count never drops below 0.
    if (enhanceRuns_ > 0) --enhanceRuns_;
    // The cooldown is in seconds: 12 becomes a 12000 ms re-arm, and a negative value is clamped to
    // 0.
    host.ArmTimer(timer::kStrengthening, int64_t(std::max(cooldown, 0)) * 1000);
}

void Strengthening::OnSealed(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    const Reply reply = ReadReply(message);
    if (reply.code < 0) return;
    host.AddLog(Format("【自动封灵 花费:%s 封灵级别:%d】",
                       context_.rewards.FormatCosts(reply.Content("cost")).c_str(),
                       AsInt(MemberOf(reply.Content("current"), "level"))));
    // Records the seal's server time in seconds under set.other.FL_TIME.
    MakePath(host.Document(), {"set", "other", "FL_TIME"}) = Json::Int64(host.Server().ServerNowSec());
}

std::string Strengthening::HeroName(const Json::Value& heroId) const {
    const Json::Value* hero =
        FindHeroById(PlayerContent(context_.host, "heros"), Json::Value(NumberOf(heroId)));
    // Falls back from the hero's own name to the config name of its base id, and to the id's text
    // when the hero is not cached.
    if (!hero) return IdOf(heroId);
    const Json::Value& name = MemberOf(*hero, "name");
    if (name.isString() && !name.asString().empty()) return name.asString();
    return context_.config.HeroName(IdOf(MemberOf(*hero, "baseId")));
}

void Strengthening::StoreLevel(const Json::Value& id, const Json::Value& level) {
    // Writes the level into every cached copy with the same numeric id in data.10_7.content, worn
    // or in the bag; a non-numeric id or a null level leaves the cache unchanged.
    if (!id.isNumeric() || level.isNull()) return;
    Json::Value& content = MakePath(context_.host.Document(), {"data", "10_7", "content"});
    auto update = [&](Json::Value& item) {
        if (item.isObject() && MemberOf(item, "id").isNumeric() &&
            item["id"].asDouble() == id.asDouble())
            item["enhance"] = level;
    };
    if (content["equips"].isObject())
        for (const std::string& hero : content["equips"].getMemberNames())
            if (content["equips"][hero].isObject())
                for (const std::string& slot : content["equips"][hero].getMemberNames())
                    update(content["equips"][hero][slot]);
    if (content["items"].isArray())
        for (Json::Value& item : content["items"]) update(item);
}

}  // namespace wz3
