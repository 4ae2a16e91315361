/*
 * Checks that a SettingsForm collects page values by group and key and that SavePageSettings
 * writes them into the shown account's locked document. Check boxes become 1 or 0, numbers keep
 * their unsigned type, choices store an index, and lists replace what was stored. Keys the form
 * does not name keep their defaults, and with no shown account nothing is saved. WriteTo also
 * works on a plain document, where an empty id list or a null list becomes an empty array.
 */
#include "session/settings/SettingsForm.h"

#include "protocol/Json.h"
#include "session/settings/AccountDocument.h"
#include "session/settings/SettingsDefaults.h"

#include <gtest/gtest.h>

using namespace wz3;

TEST(SettingsForm, PageSaveWritesCheckBoxesNumbersChoicesAndRebuiltLists) {
    Json::Value stored;
    // Day 1 only feeds the "@today" defaults; no key checked here depends on it.
    ASSERT_TRUE(ApplySettingsDefaults(stored, "", 1));
    stored["set"]["battle"]["autoList"] = ParseJson("[1,2,3,4]");
    stored["set"]["qianghua"]["list"] = ParseJson(R"([{"id":9,"lv":1}])");
    LockedAccountDocument shown(stored);

    SettingsForm form;
    form.CheckBox("battle", "auto", true);
    form.CheckBox("battle", "newest", false);
    // 4000000000 is above the largest 32-bit int (2147483647), so the saved value is checked to be
    // stored as an unsigned value that reads back unchanged.
    form.Number("battle", "count", 4000000000u);
    form.ChoiceIndex("duijiu", "type", 2);
    form.Text("xsll", "select", "穷奇");
    form.IdList("battle", "autoList", {7});
    form.List("qianghua", "list", ParseJson(R"([{"id":3,"lv":10},{"id":4,"lv":12}])"));
    form.CheckBox("", "saveLog", true);
    ASSERT_TRUE(SavePageSettings(form, &shown));

    Json::Value saved = shown.Snapshot();
    // A check box reads back as 1, and as true through the boolean conversion.
    EXPECT_EQ(saved["set"]["battle"]["auto"], Json::Value(1));
    EXPECT_TRUE(saved["set"]["battle"]["auto"].asBool());
    EXPECT_TRUE(SettingOn(saved, "battle", "auto"));
    EXPECT_EQ(saved["set"]["battle"]["newest"], Json::Value(0));
    EXPECT_FALSE(SettingOn(saved, "battle", "newest"));
    EXPECT_EQ(saved["set"]["battle"]["count"].type(), Json::uintValue);
    EXPECT_EQ(saved["set"]["battle"]["count"].asUInt(), 4000000000u);
    EXPECT_EQ(saved["set"]["duijiu"]["type"], Json::Value(2));
    EXPECT_EQ(saved["set"]["xsll"]["select"], Json::Value("穷奇"));
    EXPECT_EQ(saved["set"]["saveLog"], Json::Value(1));
    // Lists replace what was stored, they are not merged into it.
    EXPECT_EQ(JsonCompact(saved["set"]["battle"]["autoList"]), "[7]");
    EXPECT_EQ(JsonCompact(saved["set"]["qianghua"]["list"]),
              R"([{"id":3,"lv":10},{"id":4,"lv":12}])");
    // Keys the page does not own stay.
    EXPECT_EQ(saved["set"]["battle"]["maxDefeat"], Json::Value(3));
    EXPECT_EQ(saved["set"]["other"], stored["set"]["other"]);
}

TEST(SettingsForm, NoShownAccountWritesNothing) {
    SettingsForm form;
    form.CheckBox("battle", "auto", true);
    EXPECT_FALSE(SavePageSettings(form, nullptr));
}

TEST(SettingsForm, EmptyListIsStoredAsAnEmptyArray) {
    // The document starts null; WriteTo creates "set" and both groups itself.
    Json::Value document;
    SettingsForm form;
    form.IdList("battle", "autoList", {});
    form.List("jzld", "check_list", Json::Value());
    form.WriteTo(document);
    EXPECT_EQ(JsonCompact(document),
              R"({"set":{"battle":{"autoList":[]},"jzld":{"check_list":[]}}})");
}
