#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace wz3 {

// The message trace: with "保存消息" on, every request handed to the bridge
// and every message dispatched is appended to "<role name>_输出.c". Bodies that
// parse as JSON are shown indented.

// "发送:%d [%s] [%s] %s\r\n%s": the number the request will carry, the code,
// an empty text, the server time "%m-%d %H:%M:%S", the body.
std::string SendTraceEntry(int32_t sequence, std::string_view code, std::string_view serverTime,
                           std::string_view body);
// "接受:%2.0f [%s] [%s] %s\r\n%s" with the message's sequence number.
std::string ReceiveTraceEntry(double seq, std::string_view code, std::string_view serverTime,
                              std::string_view body);

// The trace file of a role in the data folder (the name made safe).
std::filesystem::path TraceFilePath(const std::filesystem::path& dataDir,
                                    std::string_view roleName);
// Appends `entry` and a line break; the file is created when missing and never
// truncated. False when it cannot be written.
bool AppendTraceEntry(const std::filesystem::path& file, const std::string& entry);

}  // namespace wz3
