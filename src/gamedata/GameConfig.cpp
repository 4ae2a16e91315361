#include "gamedata/GameConfig.h"

#include <zlib.h>

#include <cstdio>
#include <memory>
#include <span>

#include "gamedata/ConfigQueries.h"
#include "gamedata/ConfigTables.h"
#include "protocol/ByteArray.h"
#include "protocol/Json.h"

namespace wz3 {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Reads the whole of local.o into `buffer`. The file is opened for reading
// and writing, created when missing and never truncated, as the resource
// swap expects to find it.
bool ReadLocalData(const std::filesystem::path& path, ByteArray& buffer) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "a+b"));
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return false;
    const long size = std::ftell(file.get());
    if (size < 0 || size > INT32_MAX || std::fseek(file.get(), 0, SEEK_SET) != 0) return false;
    // A file larger than the reservation grows the buffer to its size.
    if (size > buffer.allocated() && !buffer.grow(uint32_t(size - buffer.allocated())))
        return false;
    const size_t read = std::fread(buffer.data(), 1, size_t(size), file.get());
    if (read != size_t(size)) return false;
    buffer.setLength(int32_t(size));
    return true;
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

bool GameConfig::LoadGameConfig() {
    std::shared_ptr<const ConfigData> fresh;
    {
        ByteArray file(kLocalDataReserve);
        if (!ReadLocalData(dataFolder_ / kLocalDataFile, file)) return false;
        std::optional<std::string> text =
            Inflate(std::span<const uint8_t>(file.data(), size_t(file.length())));
        if (!text) return false;
        // The tables are built in full before anything is replaced, so a text
        // that does not parse leaves the previous configuration in place.
        std::unique_ptr<ConfigData> built = BuildConfigFast(*text);
        if (!built) built = BuildConfigFromJson(ParseJson(*text));
        if (!built) return false;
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
