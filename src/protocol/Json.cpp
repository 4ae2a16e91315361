/*
 * Reads integers from JSON leniently, builds readers with the program's depth limit, parses text
 * into values and writes values compact or indented. AsInt and AsInt64 share the clamping of reals
 * and tell the thread's JsonReadWatch, when one is installed, of a value of the wrong kind.
 */
#include "protocol/Json.h"

#include <json/reader.h>
#include <json/writer.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include "protocol/JsonReadWatch.h"

namespace wz3 {

namespace {

template <typename Int>
Int ClampReal(double d) {
    // NaN compares false with every bound, so it is caught first and gives 0.
    if (std::isnan(d)) return 0;
    if (d <= double(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
    // The bounds are compared as doubles: int64 max rounds up to 2^63, so 1e19 stops at max
    // instead of overflowing the cast.
    if (d >= double(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
    return Int(d);  // truncates toward zero
}

std::string Write(const Json::Value& v, const char* indentation) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = indentation;
    builder["emitUTF8"] = true;
    return Json::writeString(builder, v);
}

}  // namespace

int64_t AsInt64(const Json::Value& v) {
    switch (v.type()) {
        case Json::intValue:
            return v.asInt64();
        case Json::uintValue:
            // An unsigned value above int64 max, such as 2^63, stops at int64 max.
            return v.asUInt64() > uint64_t(std::numeric_limits<int64_t>::max())
                       ? std::numeric_limits<int64_t>::max()
                       : int64_t(v.asUInt64());
        case Json::realValue:
            return ClampReal<int64_t>(v.asDouble());
        case Json::booleanValue:
            return v.asBool() ? 1 : 0;
        case Json::nullValue:
            // A missing member is told by the read that missed it.
            return 0;
        // Strings, arrays and objects land here.
        default:
            if (JsonReadWatch* watch = JsonReadWatch::Current()) watch->WrongType(v, Json::intValue);
            return 0;
    }
}

int32_t AsInt(const Json::Value& v) {
    // Reals clamp straight to int32's range: 3e9 gives 2147483647.
    if (v.type() == Json::realValue) return ClampReal<int32_t>(v.asDouble());
    int64_t wide = AsInt64(v);
    if (wide < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (wide > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return int32_t(wide);
}

std::unique_ptr<Json::CharReader> NewJsonReader() {
    Json::CharReaderBuilder builder;
    // The depth limit goes in as the reader's stack limit.
    builder["stackLimit"] = kJsonDepthLimit;
    return std::unique_ptr<Json::CharReader>(builder.newCharReader());
}

Json::Value ParseJson(std::string_view text) {
    // Building a reader costs more than parsing a short reply; every pump
    // thread keeps one.
    thread_local std::unique_ptr<Json::CharReader> reader(NewJsonReader());
    Json::Value root;
    std::string errors;
    try {
        // A parse failure gives the null value, as a throw does below.
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) return {};
    } catch (const std::exception&) {
        return {};  // the reader throws past its nesting limit: outside text, not a fault of ours
    }
    return root;
}

std::string JsonCompact(const Json::Value& v) {
    return Write(v, "");
}

std::string JsonStyled(const Json::Value& v) {
    return Write(v, "    ");
}

}  // namespace wz3
