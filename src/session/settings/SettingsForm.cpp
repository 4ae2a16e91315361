/*
 * Collects a feature page's values as group, key and value fields, with each setter turning one
 * kind of control into a JSON value. WriteTo replays them into "set" in the order they were added,
 * and SavePageSettings does this under the shown account's lock.
 */
#include "session/settings/SettingsForm.h"

#include "session/settings/AccountDocument.h"

namespace wz3 {

void SettingsForm::Put(std::string_view group, std::string_view key, Json::Value value) {
    fields_.push_back({std::string(group), std::string(key), std::move(value)});
}

void SettingsForm::CheckBox(std::string_view group, std::string_view key, bool checked) {
    // Stored as the integer 1 or 0, not as a JSON boolean.
    Put(group, key, Json::Value(checked ? 1 : 0));
}

void SettingsForm::Number(std::string_view group, std::string_view key, uint32_t value) {
    Put(group, key, Json::Value(Json::UInt(value)));
}

void SettingsForm::ChoiceIndex(std::string_view group, std::string_view key, int32_t index) {
    Put(group, key, Json::Value(Json::Int(index)));
}

void SettingsForm::Text(std::string_view group, std::string_view key, std::string_view text) {
    Put(group, key, Json::Value(std::string(text)));
}

void SettingsForm::IdList(std::string_view group, std::string_view key,
                          const std::vector<int32_t>& ids) {
    Json::Value array(Json::arrayValue);
    for (int32_t id : ids) array.append(Json::Int(id));
    Put(group, key, std::move(array));
}

void SettingsForm::List(std::string_view group, std::string_view key, Json::Value array) {
    // Anything but an array, null included, is stored as an empty array, which clears the stored
    // list.
    if (!array.isArray()) array = Json::Value(Json::arrayValue);
    Put(group, key, std::move(array));
}

void SettingsForm::Record(std::string_view group, std::string_view key, Json::Value object) {
    // In the same way, anything but an object is stored as an empty object.
    if (!object.isObject()) object = Json::Value(Json::objectValue);
    Put(group, key, std::move(object));
}

void SettingsForm::WriteTo(Json::Value& document) const {
    for (const Field& field : fields_) {
        // An empty group writes a plain key of "set", as "set".<key>.
        if (field.group.empty())
            MakePath(document, {"set", field.key}) = field.value;
        else
            MakePath(document, {"set", field.group, field.key}) = field.value;
    }
}

bool SavePageSettings(const SettingsForm& form, AccountDocumentOwner* shownAccount) {
    if (!shownAccount) return false;
    // WriteTo runs inside the owner's callback and never touches the owner, as the callback rule
    // requires.
    shownAccount->WithAccountDocument([&](Json::Value& document) { form.WriteTo(document); });
    return true;
}

}  // namespace wz3
