// The full reader: simdjson's on-demand reader indexes the whole text (the
// fastest code the processor runs), then the text is walked once from the
// front, writing the kept tables and checking everything else as it passes.
// It keeps no document: at the full data size a document was three times
// the text and most of the load.
#include "gamedata/FullReader.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>

#include "gamedata/RowScan.h"
#include "gamedata/RowText.h"
#include "protocol/Json.h"

namespace wz3 {

namespace {

namespace od = simdjson::ondemand;
using simdjson::error_code;

template <typename Number>
void AppendNumber(std::string& out, Number n) {
    char digits[32];
    auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end);
}

using rowscan::IsBlank;

using rowscan::SkipBlanks;

error_code RestIsBlank(std::string_view s, size_t i) {
    return SkipBlanks(s, i) == s.size() ? simdjson::SUCCESS : simdjson::TAPE_ERROR;
}

// A scalar's own text: the reader's token runs on to the next comma or
// bracket, blanks included.
std::string_view Token(od::value& value) {
    std::string_view token = value.raw_json_token();
    while (!token.empty() && IsBlank(token.back())) token.remove_suffix(1);
    return token;
}

// An integer the number reader would give back digit for digit: no sign
// other than '-', no leading zero, no "-0" (which it reads as 0), and well
// inside 64 bits.
bool IsCanonicalInteger(std::string_view token) {
    const size_t sign = token.starts_with('-') ? 1 : 0;
    const size_t digits = token.size() - sign;
    if (digits == 0 || digits > 18 || token[sign] == '0') return token == "0";
    for (size_t i = sign; i < token.size(); ++i)
        if (token[i] < '0' || token[i] > '9') return false;
    return true;
}

// The body of a string whose opening quote stands just before `body`, and
// whether it holds escapes. The text was checked to close every string.
std::string_view StringBody(const char* body, bool& escaped) {
    escaped = false;
    const char* at = body;
    while (*at != '"') {
        if (*at == '\\') {
            escaped = true;
            ++at;
        }
        ++at;
    }
    return {body, size_t(at - body)};
}

// Walks one value, written as compact JSON text that the JSON library reads
// back as the value it would have read from the game data itself (integers
// as integers, reals as reals with the shortest digits that give the same
// number, texts with only the escapes JSON requires) when `out` is given,
// and checked as closely as when it is written when `out` is null: a row
// the load keeps and the values it drops are held to the same JSON. Values
// without escapes or odd numbers are copied as they stand. `depth` counts
// the arrays and objects around the value, as the JSON reader's limit does.
class ValueWalk {
  public:
    // The text of the string just walked, unescaped, and where it stands
    // verbatim in `out` (kNone when escapes were written, or nothing was).
    std::string_view lastString;
    uint32_t lastStringAt = ConfigTable::kNone;

    error_code Walk(od::value value, int depth, std::string* out) {
        od::json_type type;
        if (error_code error = value.type().get(type)) return error;
        switch (type) {
            case od::json_type::object:
                return WalkObject(value, depth + 1, out);
            case od::json_type::array:
                return WalkArray(value, depth + 1, out);
            case od::json_type::string:
                return WalkString(value, out);
            case od::json_type::number:
                return WalkNumber(value, out);
            case od::json_type::boolean: {
                bool truth = false;
                if (error_code error = value.get_bool().get(truth)) return error;
                if (out) *out += truth ? "true" : "false";
                return simdjson::SUCCESS;
            }
            case od::json_type::null:
                if (Token(value) != "null") return simdjson::N_ATOM_ERROR;
                if (out) *out += "null";
                return simdjson::SUCCESS;
        }
        return simdjson::TAPE_ERROR;
    }

    // A member's name, as written and as its text.
    error_code Key(od::field& field, std::string_view& written, std::string_view& text) {
        bool escaped = false;
        written = StringBody(field.key().raw(), escaped);
        if (!escaped) {
            text = written;
            return simdjson::SUCCESS;
        }
        return field.unescaped_key().get(text);
    }

    static void AppendKey(std::string& out, std::string_view written, std::string_view text) {
        if (written.size() == text.size()) {  // no escapes: every escape is longer than its text
            out += '"';
            out += written;
            out += '"';
        } else {
            rowtext::AppendQuoted(out, text);
        }
    }

    static error_code CheckDepth(int depth) {
        return depth >= int(kJsonDepthLimit) ? simdjson::DEPTH_ERROR : simdjson::SUCCESS;
    }

  private:
    error_code WalkObject(od::value value, int depth, std::string* out) {
        if (error_code error = CheckDepth(depth)) return error;
        od::object object;
        if (error_code error = value.get_object().get(object)) return error;
        if (out) *out += '{';
        bool first = true;
        for (auto member : object) {
            od::field field;
            if (error_code error = std::move(member).get(field)) return error;
            std::string_view written, text;
            if (error_code error = Key(field, written, text)) return error;
            if (out) {
                if (!first) *out += ',';
                AppendKey(*out, written, text);
                *out += ':';
            }
            first = false;
            if (error_code error = Walk(field.value(), depth, out)) return error;
        }
        if (out) *out += '}';
        return simdjson::SUCCESS;
    }

    error_code WalkArray(od::value value, int depth, std::string* out) {
        if (error_code error = CheckDepth(depth)) return error;
        od::array array;
        if (error_code error = value.get_array().get(array)) return error;
        if (out) *out += '[';
        bool first = true;
        for (auto item : array) {
            od::value element;
            if (error_code error = std::move(item).get(element)) return error;
            if (out && !first) *out += ',';
            first = false;
            if (error_code error = Walk(element, depth, out)) return error;
        }
        if (out) *out += ']';
        return simdjson::SUCCESS;
    }

    error_code WalkString(od::value& value, std::string* out) {
        const std::string_view token = Token(value);
        if (token.size() < 2 || token.back() != '"') return simdjson::STRING_ERROR;
        lastStringAt = ConfigTable::kNone;
        if (token.find('\\') == std::string_view::npos) {
            // Checked already: closed, valid UTF-8, no raw control characters.
            lastString = token.substr(1, token.size() - 2);
            if (out) {
                lastStringAt = uint32_t(out->size() + 1);
                *out += token;
            }
            return simdjson::SUCCESS;
        }
        if (error_code error = value.get_string().get(lastString)) return error;
        if (out) {
            const size_t start = out->size();
            rowtext::AppendQuoted(*out, lastString);
            if (out->size() - start == lastString.size() + 2) lastStringAt = uint32_t(start + 1);
        }
        return simdjson::SUCCESS;
    }

    error_code WalkNumber(od::value& value, std::string* out) {
        const std::string_view token = Token(value);
        if (IsCanonicalInteger(token)) {
            if (out) *out += token;
            return simdjson::SUCCESS;
        }
        od::number number;
        if (error_code error = value.get_number().get(number)) return error;
        if (!out) return simdjson::SUCCESS;
        switch (number.get_number_type()) {
            case od::number_type::signed_integer:
                AppendNumber(*out, number.get_int64());
                break;
            case od::number_type::unsigned_integer:
                AppendNumber(*out, number.get_uint64());
                break;
            case od::number_type::floating_point_number: {
                const size_t start = out->size();
                AppendNumber(*out, number.get_double());
                if (out->find_first_of(".eEn", start) == std::string::npos) *out += ".0";
                break;
            }
        }
        return simdjson::SUCCESS;
    }
};

// A row at `depth` 3 (inside the root object and the table's array),
// written at the end of its table's text.
error_code WriteRow(ValueWalk& walk, od::value value, const TableRules& rules,
                    std::vector<ConfigTable::RowKey>& keys) {
    std::string& row = rules.table->TextToAppendTo();
    keys.assign(rules.keyMembers.size(), {});
    od::json_type type;
    if (error_code error = value.type().get(type)) return error;
    // A row that is not an object keeps no members, but is checked all the same.
    if (type != od::json_type::object) {
        row += "{}";
        return walk.Walk(value, 2, nullptr);
    }
    if (error_code error = ValueWalk::CheckDepth(3)) return error;
    od::object object;
    if (error_code error = value.get_object().get(object)) return error;
    row += '{';
    bool first = true;
    for (auto member : object) {
        od::field field;
        if (error_code error = std::move(member).get(field)) return error;
        std::string_view written, name;
        if (error_code error = walk.Key(field, written, name)) return error;
        if (rules.Drops(name)) {
            if (error_code error = walk.Walk(field.value(), 3, nullptr)) return error;
            continue;
        }
        if (!first) row += ',';
        first = false;
        ValueWalk::AppendKey(row, written, name);
        row += ':';
        od::value memberValue = field.value();
        const auto keyAt = std::find(rules.keyMembers.begin(), rules.keyMembers.end(), name);
        od::json_type memberType = od::json_type::null;
        if (keyAt != rules.keyMembers.end())
            if (error_code error = memberValue.type().get(memberType)) return error;
        if (error_code error = walk.Walk(memberValue, 3, &row)) return error;
        if (keyAt == rules.keyMembers.end()) continue;
        // The last member of a name counts, as it does for the JSON reader.
        ConfigTable::RowKey& key = keys[size_t(keyAt - rules.keyMembers.begin())];
        key = {};
        if (memberType == od::json_type::string) key = {true, walk.lastString, walk.lastStringAt};
    }
    row += '}';
    return simdjson::SUCCESS;
}

// Rows the quick scan leaves to the full reader, each read on its own: the
// row is wrapped in brackets, so that a row that is no object reads as well.
class OddRows {
  public:
    error_code Write(std::string_view rowText, const TableRules& rules,
                     std::vector<ConfigTable::RowKey>& keys) {
        wrapped_.assign(1, '[');
        wrapped_ += rowText;
        wrapped_ += ']';
        const size_t length = wrapped_.size();
        wrapped_.resize(length + kConfigTextPadding, ' ');
        if (parser_.capacity() < length)
            if (error_code error =
                    parser_.allocate(std::max<size_t>(length, 1 << 12), size_t(kJsonDepthLimit)))
                return error;
        od::document document;
        if (error_code error =
                parser_.iterate(wrapped_.data(), length, wrapped_.size()).get(document))
            return error;
        od::array items;
        if (error_code error = document.get_array().get(items)) return error;
        size_t count = 0;
        for (auto item : items) {
            od::value row;
            if (error_code error = std::move(item).get(row)) return error;
            if (++count > 1) return simdjson::TAPE_ERROR;
            if (error_code error = WriteRow(walk_, row, rules, keys)) return error;
        }
        if (count != 1 || !document.current_location().error()) return simdjson::TAPE_ERROR;
        return simdjson::SUCCESS;
    }

  private:
    od::parser parser_;
    ValueWalk walk_;
    std::string wrapped_;
};

error_code WriteTable(ValueWalk& walk, od::value value, const TableRules& rules, OddRows& odd) {
    rules.table->Clear();  // a table named twice keeps its last rows
    od::json_type type;
    if (error_code error = value.type().get(type)) return error;
    // A table that is not an array holds no rows.
    if (type != od::json_type::array) return walk.Walk(value, 1, nullptr);
    if (error_code error = ValueWalk::CheckDepth(2)) return error;
    od::array rows;
    if (error_code error = value.get_array().get(rows)) return error;
    std::string_view text;
    if (error_code error = rows.raw_json().get(text)) return error;
    error_code error = simdjson::SUCCESS;
    const size_t end = WriteRows(text, 0, rules, [&](std::string_view row, auto& keys) {
        error = odd.Write(row, rules, keys);
        return !error;
    });
    if (error) return error;
    return end == std::string_view::npos ? simdjson::TAPE_ERROR : RestIsBlank(text, end);
}

error_code Walk(od::parser& parser, std::string_view text, const std::vector<TableRules>& rules) {
    od::document document;
    if (error_code error =
            parser.iterate(text.data(), text.size(), text.size() + kConfigTextPadding)
                .get(document))
        return error;
    od::object tables;
    if (error_code error = document.get_object().get(tables)) return error;
    ValueWalk walk;
    OddRows odd;
    for (auto member : tables) {
        od::field field;
        if (error_code error = std::move(member).get(field)) return error;
        std::string_view written, name;
        if (error_code error = walk.Key(field, written, name)) return error;
        auto rule = std::find_if(rules.begin(), rules.end(),
                                 [&](const TableRules& r) { return r.table->Name() == name; });
        error_code error = rule != rules.end() ? WriteTable(walk, field.value(), *rule, odd)
                                               : walk.Walk(field.value(), 1, nullptr);
        if (error) return error;
    }
    // Anything after the root object is not JSON.
    if (!document.current_location().error()) return simdjson::TRAILING_CONTENT;
    return simdjson::SUCCESS;
}

}  // namespace

bool ReadTablesFully(std::string_view text, const std::vector<TableRules>& rules, bool& tooDeep) {
    od::parser parser;
    error_code error = parser.allocate(std::max<size_t>(text.size(), 64), size_t(kJsonDepthLimit));
    if (!error) error = Walk(parser, text, rules);
    tooDeep = error == simdjson::DEPTH_ERROR;
    return !error;
}

}  // namespace wz3
