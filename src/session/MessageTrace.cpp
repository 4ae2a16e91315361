/*
 * Builds a trace entry for each sent request and each received message: a header line, then the
 * body, indented when it parses as JSON. Each entry is appended to the role's trace file.
 */
#include "session/MessageTrace.h"

#include <cstdio>
#include <fstream>

#include "protocol/Json.h"
#include "session/SafeFileName.h"

namespace wz3 {

namespace {

std::string ShownBody(std::string_view body) {
    const Json::Value parsed = ParseJson(body);
    // A body whose parse yields null goes in as it came.
    if (parsed.isNull()) return std::string(body);
    return JsonStyled(parsed);
}

}  // namespace

std::string SendTraceEntry(int32_t sequence, std::string_view code, std::string_view serverTime,
                           std::string_view body) {
    return "发送:" + std::to_string(sequence) + " [" + std::string(code) + "] [] " +
           std::string(serverTime) + "\r\n" + ShownBody(body);
}

std::string ReceiveTraceEntry(double seq, std::string_view code, std::string_view serverTime,
                              std::string_view body) {
    char number[64];
    // "%2.0f" pads to two places and drops any fraction: 7 becomes " 7", and 123 stays "123".
    std::snprintf(number, sizeof number, "%2.0f", seq);
    return "接受:" + std::string(number) + " [" + std::string(code) + "] [] " +
           std::string(serverTime) + "\r\n" + ShownBody(body);
}

std::filesystem::path TraceFilePath(const std::filesystem::path& dataDir,
                                    std::string_view roleName) {
    return dataDir / (SafeFileName(roleName) + "_输出.c");
}

bool AppendTraceEntry(const std::filesystem::path& file, const std::string& entry) {
    // Binary mode writes the "\r\n" endings unchanged on every system. Append mode creates the
    // file or extends it.
    std::ofstream out(file, std::ios::binary | std::ios::app);
    if (!out) return false;
    out << entry << "\r\n";
    return bool(out);
}

}  // namespace wz3
