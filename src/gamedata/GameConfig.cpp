#include "gamedata/GameConfig.h"

#include <zlib.h>

#include <climits>
#include <memory>
#include <span>

#include "gamedata/ConfigQueries.h"
#include "gamedata/ConfigTables.h"
#include "protocol/FileRead.h"
#include "protocol/Json.h"

namespace wz3 {

namespace {

// The whole of local.o, or why not. The file is only read: the load needs
// no more, and a local.o the user made read-only loads all the same. A pipe
// or device in its place is not read.
std::string ReadLocalData(const std::filesystem::path& path, std::string& bytes) {
    const std::string name = path.filename().string();
    FileRead read = ReadRegularFile(path, size_t(INT32_MAX));
    switch (read.outcome) {
        case FileReadOutcome::Read:
            if (read.bytes.empty()) return name + " is empty";
            bytes = std::move(read.bytes);
            return {};
        case FileReadOutcome::Missing:
            return name + " is missing";
        case FileReadOutcome::NotAFile:
            return name + " is not a regular file";
        case FileReadOutcome::TooLarge:
            return name + " is too large";
        case FileReadOutcome::Failed:
            break;
    }
    return read.error;
}

// Inflates the zlib stream into text followed by the padding the fast
// reader needs. Nothing when the stream is broken, cut short or would
// inflate beyond the largest text a data resource may carry.
std::optional<std::string> Inflate(std::span<const uint8_t> input) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return std::nullopt;
    std::unique_ptr<z_stream, decltype(&inflateEnd)> guard(&stream, inflateEnd);
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = uInt(input.size());

    std::string text;
    size_t capacity =
        std::min(GameConfig::kMaxTextBytes, std::max<size_t>(input.size() * 8, 1 << 16));
    text.resize(capacity);
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef*>(text.data()) + stream.total_out;
        stream.avail_out = uInt(capacity - stream.total_out);
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END) break;
        if (result != Z_OK && result != Z_BUF_ERROR) return std::nullopt;
        if (stream.avail_out > 0) return std::nullopt;  // the input ended inside the stream
        if (capacity == GameConfig::kMaxTextBytes) return std::nullopt;
        capacity = std::min(GameConfig::kMaxTextBytes, capacity * 2);
        text.resize(capacity);
    }
    const size_t length = stream.total_out;
    text.resize(length);
    if (text.capacity() < length + kConfigTextPadding) text.reserve(length + kConfigTextPadding);
    return text;
}

}  // namespace

GameConfig::GameConfig(std::filesystem::path dataFolder) : dataFolder_(std::move(dataFolder)) {}

GameConfig::~GameConfig() = default;

void GameConfig::SetLoadedHandler(std::function<void()> handler) {
    std::lock_guard lock(handlerLock_);
    loadedHandler_ = std::move(handler);
}

std::shared_ptr<const ConfigData> GameConfig::Snapshot() const {
    std::lock_guard lock(lock_);
    return data_;
}

bool GameConfig::LoadGameConfig(std::string* problem) {
    std::shared_ptr<const ConfigData> fresh;
    {
        auto fail = [problem](std::string why) {
            if (problem) *problem = std::move(why);
            return false;
        };
        std::string file;
        if (std::string why = ReadLocalData(dataFolder_ / kLocalDataFile, file); !why.empty())
            return fail(std::move(why));
        std::optional<std::string> text = Inflate(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(file.data()), file.size()));
        if (!text)
            return fail(std::string(kLocalDataFile) +
                        " does not inflate (no zlib stream, cut short or beyond " +
                        std::to_string(kMaxTextBytes >> 20) + " MB)");
        // The tables are built in full before anything is replaced, so a text
        // that does not parse leaves the previous configuration in place.
        bool tooDeep = false;
        std::unique_ptr<ConfigData> built = BuildConfigFast(*text, &tooDeep);
        if (!built && !tooDeep) built = BuildConfigFromJson(ParseJson(*text));
        if (!built && tooDeep)
            return fail(std::string(kLocalDataFile) + " nests deeper than " +
                        std::to_string(kJsonDepthLimit) + " levels");
        if (!built) return fail(std::string(kLocalDataFile) + " holds no JSON object");
        fresh = std::move(built);
    }
    {
        std::lock_guard lock(lock_);
        data_.swap(fresh);
        loaded_ = true;
    }
    fresh.reset();  // the previous tables go outside the lock, or with their last reader
    std::function<void()> handler;
    {
        std::lock_guard lock(handlerLock_);
        handler = loadedHandler_;
    }
    if (handler) handler();
    return true;
}

std::string GameConfig::ConfigText(std::string_view table, const ConfigId& id,
                                   std::string_view keyMember, std::string_view valueMember) const {
    const auto data = Snapshot();
    return query::Text(data.get(), table, id.Text(), keyMember.empty() ? "id" : keyMember,
                       valueMember.empty() ? "name" : valueMember);
}

Json::Value GameConfig::ConfigRow(std::string_view table, const ConfigId& id,
                                  std::string_view keyMember) const {
    const auto data = Snapshot();
    return query::RowOrFirst(data.get(), table, id.Text(), keyMember.empty() ? "id" : keyMember);
}

size_t GameConfig::KeptTextBytes() const {
    const auto data = Snapshot();
    return data ? data->TextBytes() : 0;
}

size_t GameConfig::MemoryBytes() const {
    const auto data = Snapshot();
    return data ? data->MemoryBytes() : 0;
}

}  // namespace wz3
