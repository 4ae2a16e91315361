#include "gamedata/GameConfig.h"

#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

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

// Inflated text in a block of its own, followed by the padding the fast
// reader needs. Growing it never zero-fills what the inflater is about to
// write over: at the full data size that was a fifth of the load.
class InflatedText {
  public:
    bool Reserve(size_t bytes) {
        void* grown = std::realloc(block_.get(), bytes);
        if (!grown) return false;
        (void)block_.release();
        block_.reset(static_cast<char*>(grown));
        capacity_ = bytes;
        return true;
    }
    char* data() { return block_.get(); }
    size_t capacity() const { return capacity_; }
    void SetLength(size_t length) { length_ = length; }
    std::string_view View() const { return {block_.get(), length_}; }

  private:
    std::unique_ptr<char, decltype(&std::free)> block_{nullptr, &std::free};
    size_t capacity_ = 0;
    size_t length_ = 0;
};

// Inflates the zlib stream. Nothing when the stream is broken, cut short or
// would inflate beyond the largest text a data resource may carry.
std::optional<InflatedText> Inflate(std::span<const uint8_t> input) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return std::nullopt;
    std::unique_ptr<z_stream, decltype(&inflateEnd)> guard(&stream, inflateEnd);
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = uInt(input.size());

    InflatedText text;
    size_t capacity =
        std::min(GameConfig::kMaxTextBytes, std::max<size_t>(input.size() * 8, 1 << 16));
    if (!text.Reserve(capacity + kConfigTextPadding)) return std::nullopt;
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef*>(text.data()) + stream.total_out;
        stream.avail_out = uInt(capacity - stream.total_out);
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END) break;
        if (result != Z_OK && result != Z_BUF_ERROR) return std::nullopt;
        if (stream.avail_out > 0) return std::nullopt;  // the input ended inside the stream
        if (capacity == GameConfig::kMaxTextBytes) return std::nullopt;
        capacity = std::min(GameConfig::kMaxTextBytes, capacity * 2);
        if (!text.Reserve(capacity + kConfigTextPadding)) return std::nullopt;
    }
    text.SetLength(stream.total_out);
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
        std::optional<InflatedText> text;
        {
            // The file's bytes go as soon as they are inflated, before the
            // tables are built beside the text.
            std::string file;
            if (std::string why = ReadLocalData(dataFolder_ / kLocalDataFile, file); !why.empty())
                return fail(std::move(why));
            text = Inflate(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(file.data()),
                                                    file.size()));
        }
        if (!text)
            return fail(std::string(kLocalDataFile) +
                        " does not inflate (no zlib stream, cut short or beyond " +
                        std::to_string(kMaxTextBytes >> 20) + " MB)");
        // The tables are built in full before anything is replaced, so a text
        // that does not parse leaves the previous configuration in place.
        bool tooDeep = false;
        std::unique_ptr<ConfigData> built = BuildConfigFast(text->View(), &tooDeep);
        if (!built && !tooDeep) built = BuildConfigFromJson(ParseJson(text->View()));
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
