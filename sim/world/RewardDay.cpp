/*
 * Derives a day key from the simulated clock and uses it to reset a player's daily rewards and to
 * build the gift list.
 */
#include "world/RewardDay.h"

#include <ctime>

#include "world/SimClock.h"

namespace wz3::sim {

namespace {

constexpr int64_t kDaysPerYearKey = 400;  // more than a year has: a key per day

}  // namespace

int64_t LocalDay(SimClock& clock) {
    const std::tm local = clock.base().LocalTime(std::time_t(clock.NowMs() / 1000));
    // tm_yday is at most 365, so the key grows by one each day and jumps at the new year: tm_year
    // 5 with day 364 gives 2364, and the next day gives 2400.
    return int64_t(local.tm_year) * kDaysPerYearKey + local.tm_yday;
}

void BeginRewardDay(SimPlayer& player, int64_t day) {
    // On the same day nothing is reset and no second mail is sent.
    if (player.today.day == day) return;
    player.today = SimRewardDay{};
    player.today.day = day;
    SimMail mail;
    mail.id = player.NewId();
    mail.silver = kDailyMailSilver;
    player.mails.push_back(mail);
}

Json::Value GiftList(const SimPlayer& player) {
    Json::Value list(Json::arrayValue);
    for (const SimGiftPack& pack : kGiftPacks) {
        Json::Value gift(Json::objectValue);
        gift["id"] = pack.id;
        gift["description"]["name"] = pack.name;
        gift["canShow"] = true;
        // A pack can be drawn only at its VIP level or higher, and only if it was not drawn today.
        gift["canDraw"] = player.vip >= pack.minVip && !player.today.giftsDrawn.contains(pack.id);
        list.append(gift);
    }
    return list;
}

}  // namespace wz3::sim
