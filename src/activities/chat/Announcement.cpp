/*
 * Turns a system announcement's template into text. Placeholders builds a table of tokens, each
 * paired with a function that reads one part of the announcement content and renders it, mostly
 * through GameConfig name lookups or RewardText. FillAnnouncement walks the template once. At each
 * '%' or '$' it tries the tokens in table order and replaces the first one whose text matches at
 * that spot. Inserted text is never scanned again.
 */
#include "activities/chat/Announcement.h"

#include <functional>

#include "activities/common/TextFormat.h"
#include "gamedata/CountryName.h"
#include "gamedata/GameConfig.h"
#include "gamedata/RewardText.h"
#include "protocol/Json.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

using Fill = std::function<std::string(const Json::Value& content)>;

// An id that may come bare or as a record with an "id".
std::string IdIn(const Json::Value& value) {
    // A record contributes its "id" member; any other value is taken as the id itself.
    return value.isObject() ? IdOf(MemberOf(value, "id")) : IdOf(value);
}

const Json::Value& Element(const Json::Value& list, Json::ArrayIndex index) {
    static const Json::Value kNull;
    // A missing list or an index past its end yields a static null, which every filler renders as
    // empty text.
    return list.isArray() && index < list.size() ? list[index] : kNull;
}

std::string Bracketed(const std::string& text) {
    // An empty name stays empty instead of becoming "[]"; for example, "Wolves" becomes
    // "[Wolves]".
    return text.empty() ? text : "[" + text + "]";
}

std::string NumberIn(const Json::Value& value) {
    // An absent number gives empty text; a present one is bracketed, for example 3 becomes "[3]".
    return value.isNull() ? std::string() : Format("[%d]", AsInt(value));
}

std::string NameOf(const Json::Value& record) {
    return TextOf(MemberOf(record, "name"));
}

struct Placeholder {
    std::string_view token;
    Fill fill;
};

std::vector<Placeholder> Placeholders(const GameConfig& config, RewardText& rewards) {
    // Makes a filler from a GameConfig member function. An empty id skips the lookup and gives
    // empty text.
    auto named = [&](auto lookup) {
        return [&config, lookup](const Json::Value& value) {
            const std::string id = IdIn(value);
            return id.empty() ? std::string() : (config.*lookup)(id);
        };
    };
    auto enemy = named(&GameConfig::EnemyName);
    auto item = named(&GameConfig::ItemName);
    auto guard = named(&GameConfig::GuardName);
    // A null reward entry gives empty text; otherwise the formatted reward is bracketed.
    auto reward = [&rewards](const Json::Value& entries) {
        return entries.isNull() ? std::string()
                                : Bracketed(rewards.FormatRewards(entries, false));
    };
    auto member = [](const char* name) {
        return [name](const Json::Value& c) -> const Json::Value& { return MemberOf(c, name); };
    };
    std::vector<Placeholder> list = {
        {"%player%", [](const Json::Value& c) { return NameOf(MemberOf(c, "player")); }},
        {"$army$", [=](const Json::Value& c) { return enemy(member("army")(c)); }},
        {"$rewards$",
         [=](const Json::Value& c) { return reward(Element(MemberOf(c, "rewards"), 0)); }},
        {"%treasure%", [=](const Json::Value& c) { return item(member("treasure")(c)); }},
        {"$guard$", [=](const Json::Value& c) { return guard(member("guard")(c)); }},
        {"$number$", [](const Json::Value& c) { return NumberIn(MemberOf(c, "number")); }},
        {"$item$", [=](const Json::Value& c) { return item(member("item")(c)); }},
        {"$boss$", [=](const Json::Value& c) { return enemy(member("boss")(c)); }},
        {"$country$",
         [](const Json::Value& c) {
             // The country's "name" is passed through CountryName; a missing name gives empty
             // text.
             const Json::Value& name = MemberOf(MemberOf(c, "country"), "name");
             return name.isNull() ? std::string() : CountryName(TextOf(name));
         }},
        {"$corps$", [](const Json::Value& c) { return Bracketed(NameOf(MemberOf(c, "corp"))); }},
        {"$corp$", [](const Json::Value& c) { return Bracketed(NameOf(MemberOf(c, "corp"))); }},
    };
    // Indexed tokens for the first three entries of "players" and "numbers"; i is captured by
    // value, so each filler keeps its own index.
    for (Json::ArrayIndex i = 0; i < 3; ++i) {
        list.push_back({i == 0   ? "%players_0%"
                        : i == 1 ? "%players_1%"
                                 : "%players_2%",
                        [i](const Json::Value& c) {
                            return NameOf(Element(MemberOf(c, "players"), i));
                        }});
        list.push_back({i == 0   ? "$numbers_0$"
                        : i == 1 ? "$numbers_1$"
                                 : "$numbers_2$",
                        [i](const Json::Value& c) {
                            return NumberIn(Element(MemberOf(c, "numbers"), i));
                        }});
    }
    // Only the first two reward entries have tokens; "$rewards$" above renders the same entry as
    // "$rewards_0$".
    for (Json::ArrayIndex i = 0; i < 2; ++i) {
        list.push_back({i == 0 ? "$rewards_0$" : "$rewards_1$", [=](const Json::Value& c) {
                            return reward(Element(MemberOf(c, "rewards"), i));
                        }});
    }
    return list;
}

}  // namespace

std::string FillAnnouncement(std::string_view templateText, const Json::Value& content,
                             const GameConfig& config, RewardText& rewards) {
    // The table is rebuilt on each call, and its fillers refer to config and rewards only while
    // this call runs.
    const std::vector<Placeholder> placeholders = Placeholders(config, rewards);
    std::string out;
    size_t at = 0;
    while (at < templateText.size()) {
        const char c = templateText[at];
        const Placeholder* found = nullptr;
        // Only these two characters can open a token. Since every token ends with its delimiter,
        // no token is a prefix of another, so the table order never changes which token matches.
        if (c == '%' || c == '$') {
            for (const Placeholder& p : placeholders) {
                // substr clips at the end of the template, so a token cut off by the end simply
                // does not match.
                if (templateText.substr(at, p.token.size()) == p.token) {
                    found = &p;
                    break;
                }
            }
        }
        // Unmatched characters are copied as they are, so a lone "%" or an unknown "$x$" survives.
        // For example, "%player% won $number$" with player name "A" and number 3 gives "A won
        // [3]".
        if (!found) {
            out += c;
            ++at;
            continue;
        }
        // The filled text is appended without rescanning, so a name such as "$boss$" stays
        // literal.
        out += found->fill(content);
        at += found->token.size();
    }
    return out;
}

}  // namespace wz3
