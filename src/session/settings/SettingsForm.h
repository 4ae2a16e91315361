#pragma once

#include "session/settings/AccountDocumentOwner.h"

#include <json/value.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wz3 {

// The values one feature page holds for the account it shows, in the form its
// "保存设置" writes them into "set".<group>.<key>: a check box as 0 or 1, a
// number field as an unsigned integer, a drop-down as its index or its text,
// a list as a JSON array rebuilt from the page's rows. A page fills the form
// from its controls; the form knows no controls.
class SettingsForm {
  public:
    struct Field {
        std::string group;
        std::string key;
        Json::Value value;
    };

    void CheckBox(std::string_view group, std::string_view key, bool checked);
    void Number(std::string_view group, std::string_view key, uint32_t value);
    void ChoiceIndex(std::string_view group, std::string_view key, int32_t index);
    void Text(std::string_view group, std::string_view key, std::string_view text);
    // The ticked rows' ids of a list view.
    void IdList(std::string_view group, std::string_view key, const std::vector<int32_t>& ids);
    // A list of records ({"id", "lv"}, {"articleId", "count"}, ...), replacing
    // the stored array whole.
    void List(std::string_view group, std::string_view key, Json::Value array);
    // An object of values by key (the lucky house's wanted cards, id -> bool),
    // replacing the stored object whole.
    void Record(std::string_view group, std::string_view key, Json::Value object);

    // Writes every field into the document; keys the page does not own stay
    // as they are. A later field of the same key wins.
    void WriteTo(Json::Value& document) const;

    const std::vector<Field>& Fields() const { return fields_; }

  private:
    void Put(std::string_view group, std::string_view key, Json::Value value);

    std::vector<Field> fields_;
};

// The feature pages' common "保存设置" button and how long it stays disabled
// after a save (a window timer with the button's id enables it again).
inline constexpr int kSaveSettingsButtonId = 1086;
inline constexpr int kSaveSettingsReenableMs = 500;

// The page-save step: writes the form into the shown account's document
// under its owner's lock. Returns false, writing nothing, when no account is
// shown. Saving a page never writes the store file; the next store save does.
bool SavePageSettings(const SettingsForm& form, AccountDocumentOwner* shownAccount);

}  // namespace wz3
