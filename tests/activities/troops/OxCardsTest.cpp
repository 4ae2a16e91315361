// The wooden-ox card rule on hands of its own: which card is given away for
// which wanted resources, with ties, pairs, unwanted cards first and list
// entries that name no resource.

#include <gtest/gtest.h>

#include "activities/troops/OxCards.h"
#include "protocol/Json.h"

namespace wz3::test {
namespace {

TEST(OxCardsTest, TheSingleCardOnTheFewestIsGivenAwayUnwantedFirst) {
    struct Case {
        const char* name;
        std::vector<std::string> hand;
        // wanted is JSON text for the list of resource indices, least is the count a wanted
        // resource needs in the hand, and pos is the expected zero-based hand index or none. The
        // cases read index 2 as WOOD, the third name declared below.
        const char* wanted;
        int least;
        std::optional<int> pos;
    };
    const std::string F = "FORAGE", H = "HORSES", W = "WOOD", A = "WEAPONS", R = "ARMOR",
                      D = "DRUGS";
    // For example, "exactly enough" has WOOD on two cards: least 2 is met, so HORSES, the first
    // single card, at index 2, is given away. With least 3 the same hand gives nothing.
    const Case cases[] = {
        {"no list", {W, W, W, H, A}, "null", 3, std::nullopt},
        {"the first single card on a tie", {W, H, W, A, W}, "[2]", 3, 1},
        {"wanted on too few cards", {W, W, H, A, R}, "[2]", 3, std::nullopt},
        {"exactly enough", {W, W, H, A, R}, "[2]", 2, 2},
        {"pairs are kept", {W, W, W, H, H}, "[2]", 3, std::nullopt},
        {"an unwanted single before a wanted one", {W, W, W, F, D}, "[2,0]", 3, 4},
        {"the fewest unwanted group beats an earlier pair", {W, H, H, W, W, D}, "[2]", 3, 5},
        {"a wanted single once no unwanted group is left", {W, W, W, F, F, D}, "[2,0,1,3,4,5]", 3,
         5},
        {"an unwanted pair leaves nothing, not a wanted single", {W, W, W, H, H, F}, "[2,0]", 3,
         std::nullopt},
        {"the next wanted entry when the first shows too few", {F, W, W, W, D}, "[0,2]", 3, 4},
        {"entries outside 0..5 and texts are skipped", {W, W, W, H, D}, R"([-1,6,"2",2])", 3, 3},
        {"an unknown card counts as a resource of its own", {W, W, W, "GOLD", H, H}, "[2]", 3, 3},
        {"least 0 lets a wanted resource not shown choose", {H, H, A}, "[2]", 0, 2},
        {"an empty hand", {}, "[2]", 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OxCardToExchange(c.hand, ParseJson(c.wanted), c.least), c.pos) << c.name;
}

TEST(OxCardsTest, HandsAreNamedInOrderAndUnknownCardsAddNothing) {
    // Names are joined with commas in hand order, and a card with no known name is left out.
    EXPECT_EQ(OxCardNames(ParseJson(
                  R"([{"name":"FORAGE"},{"name":"DRUGS"},{"name":"GOLD"},{"name":"WOOD"}])")),
              "兵粮,药物,木材");
    EXPECT_EQ(OxCardNames(ParseJson(R"([{"name":"GOLD"}])")), "");
    EXPECT_EQ(OxCardNames(ParseJson("null")), "");
}

}  // namespace
}  // namespace wz3::test
