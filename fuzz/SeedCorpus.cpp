// wz3-fuzz-seeds DIR: writes the fuzz targets' first inputs into DIR/<target>,
// each made by the program's own builders (frames, encoders, the store's
// writers, the simulated world's login records, the generated game data).
// The selector byte some targets read from the end of an input follows the
// bytes it selects for.

#include <json/value.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "codec/CodecPeer.h"
#include "codec/PayloadCodec.h"
#include "gamedata-gen/GameDataGenerator.h"
#include "protocol/BridgeFrame.h"
#include "protocol/ByteArray.h"
#include "protocol/Clock.h"
#include "protocol/Json.h"
#include "protocol/TextCodec.h"
#include "session/settings/SettingsDefaults.h"
#include "shell/notify/NotifySettings.h"
#include "shell/store/AccountStore.h"
#include "shell/store/CrashRecords.h"
#include "shell/store/DataFile.h"
#include "web/GamePages.h"
#include "world/AccountBook.h"
#include "world/LoginFiles.h"
#include "world/RequestStream.h"
#include "world/SimWorld.h"

using namespace wz3;

namespace {

using Bytes = std::vector<uint8_t>;

// Writes each seed to its own file DIR/<target>/seed-<n>, where n counts the seeds already given
// to that target in this run. The seven seed groups share one writer, so targets fed by several
// groups, such as payload_codec, number their seeds across all of them in call order.
class SeedWriter {
  public:
    explicit SeedWriter(std::filesystem::path dir) : dir_(std::move(dir)) {}

    void Add(const std::string& target, const Bytes& bytes) {
        // The folder is created on every call; create_directories does nothing when it already
        // exists, so the first seed of a target creates it and the rest reuse it.
        const std::filesystem::path folder = dir_ / target;
        std::filesystem::create_directories(folder);
        // The counter is raised before use, so a target's first seed is seed-1. A later run into
        // the same DIR starts again at seed-1 and overwrites those files.
        std::ofstream out(folder / ("seed-" + std::to_string(++count_[target])), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void Add(const std::string& target, const std::string& text) {
        Add(target, Bytes(text.begin(), text.end()));
    }
    // The bytes, then the byte a target's selector reads from the end.
    void AddSelected(const std::string& target, Bytes bytes, uint8_t selector) {
        // The bytes arrive by value, so appending the selector leaves the caller's vector
        // unchanged; the same frame can be passed again with another selector.
        bytes.push_back(selector);
        Add(target, bytes);
    }
    const std::filesystem::path& dir() const { return dir_; }

  private:
    std::filesystem::path dir_;
    // Number of seeds written per target so far; it only grows.
    std::map<std::string, int> count_;
};

// Copies length() bytes from data(), the buffer's content as it stands, so a buffer already passed
// through compress() yields its compressed bytes.
Bytes Of(const ByteArray& b) {
    return Bytes(b.data(), b.data() + b.length());
}

Bytes Of(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Joins the parts in the order given. It is used to append trailing bytes and to grow streams, and
// each call copies everything again.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Builds a 60-element list with ids 1000 to 1059; only the first element lacks a leading comma,
// giving {"list":[{"id":"1000"},{"id":"1001"},...,{"id":"1059"}]}.
std::string LargeBody() {
    std::string body = "{\"list\":[";
    for (int i = 0; i < 60; ++i) body += (i ? ",{\"id\":\"" : "{\"id\":\"") + std::to_string(1000 + i) + "\"}";
    return body + "]}";
}

const std::vector<WireMessage>& Messages() {
    // Built once on first call and shared. ProtocolSeeds takes element 1 as the payload of the
    // game data frame.
    static const std::vector<WireMessage> messages = {
        {0, 1.0, 2, 0, R"({"time":1767225600000})"},
        {0, 2.0, 1, 22, R"({"code":0,"battles":{"1":1},"enterId":0})"},
        {-3, 3.0, -1, 15, R"({"msg":"张辽","channel":1})"},
        {0, 4.0, 7, 10, LargeBody()},
    };
    return messages;
}

void ProtocolSeeds(SeedWriter& seeds) {
    // The byte buffer: a compressed store-like buffer, and typed fields.
    ByteArray packed;
    packed.writeString(LargeBody());
    // Compressing after the write makes this seed the compressed form of a string field.
    packed.compress();
    seeds.Add("byte_array", Of(packed));
    ByteArray fields;
    fields.writeInt(-2);
    fields.writeDouble(1.5);
    fields.writeString("霁峦");
    seeds.Add("byte_array", Of(fields));

    // The peer's replies to every kind of frame the bridge sends.
    std::vector<std::unique_ptr<ByteArray>> frames;
    frames.push_back(BuildGreetingFrame(0x57A3B001, "20260101080000", 1767225600));
    frames.push_back(BuildRequestFrame(0x01020304, 1, 22, "{}"));
    const Bytes game = codec::EncodeMessageFrame(Messages()[1]);
    // The encoded frame minus its first 8 bytes becomes the game data frame's payload; the size
    // passed is reduced by the same 8.
    frames.push_back(BuildGameDataFrame(0x01020304, game.data() + 8, int32_t(game.size() - 8)));
    frames.push_back(BuildResourceFrame(0x3A1D0000, codec::EncodeResource(R"({"item":[]})")));
    for (const auto& frame : frames) {
        const Bytes request = Of(*frame);
        // Each bridge request frame goes whole to payload_codec with selector 4.
        seeds.AddSelected("payload_codec", request, 4);
        // The peer's answer to that frame, followed by two extra bytes, so the bridge_frame target
        // also meets input past the answer's end.
        seeds.Add("bridge_frame", Cat({codec::AnswerBridgeFrame(request), {0x00, 0x10}}));
    }

    // The game stream: frames back to back, with bytes before them.
    Bytes stream = {0x01, 0xFF, 0x00};
    for (const WireMessage& m : Messages()) {
        stream = Cat({stream, codec::EncodeMessageFrame(m)});
        const Bytes frame = codec::EncodeMessageFrame(m);
        // Each message frame, minus its first 8 bytes, also goes alone to payload_codec with
        // selector 0.
        seeds.AddSelected("payload_codec", Bytes(frame.begin() + 8, frame.end()), 0);
    }
    // The two game_stream seeds share the same frames and differ only in their last two bytes.
    seeds.Add("game_stream", Cat({stream, {0x05, 0xDC}}));
    seeds.Add("game_stream", Cat({stream, {0x00, 0x07}}));
    // The resource encoding of the large body, selector 2.
    seeds.AddSelected("payload_codec", codec::EncodeResource(LargeBody()), 2);
}

// Requests a client sends, each a game frame as the codec peer encodes it.
Bytes RequestStream() {
    // Module, action and body of each request; several modules appear more than once with
    // different bodies, and some bodies are bare JSON strings, numbers or literals rather than
    // objects.
    const struct {
        int32_t module, action;
        const char* body;
    } requests[] = {
        {0, 2, ""},
        {10, 4, R"({"account":"demo1.s1"})"},
        {10, 7, R"({"account":"demo1.s1","adult":false,"key":"k","source":0,"timestamp":1})"},
        {10, 8, R"({"name":"张飞"})"},
        {22, 1, ""},
        {22, 2, R"({"battleId":1})"},
        {22, 5, R"({"point":1})"},
        {22, 6, R"({"idx":-1})"},
        {22, 21, R"({"battleId":1,"count":2})"},
        {9, 3, R"({"taskId":"1001"})"},
        {9, 6, R"({"contents":{"a":1},"taskId":"1001"})"},
        {21, 5, R"({"heroId":1,"position":"0,0"})"},
        {21, 37, R"({"spiritLevel":1,"times":1,"type":{"name":"VISIT"}})"},
        {27, 1, R"({"mapId":"1003","points":null,"saveFlag":true})"},
        {41, 2, R"("1")"},
        {41, 5, R"("301")"},
        {28, 1, ""},
        {34, 21, ""},
        {15, 1, R"({"channel":2,"content":"hi \"<b>\"","target":null})"},
        {15, 1, R"({"channel":3,"content":"corps","target":null})"},
        {19, 1, ""},
        {19, 9, R"({"friendId":2,"message":"hello"})"},
        {34, 18, R"({"amount":1000,"type":{"name":"COPPER","ordinal":0}})"},
        {34, 19, R"({"amount":1,"articleId":301})"},
        {34, 20, ""},
        {34, 34, R"({"modelId":"boss1","star":1})"},
        {34, 30, ""},
        {34, 31, ""},
        {34, 33, ""},
        {34, 17, R"({"articles":[{"articleId":"10008","quantity":1}],"playerIds":[1]})"},
        {49, 11, ""},
        {62, 1, ""},
        {12, 3, R"({"amount":1,"itemId":1001})"},
        {12, 7, R"({"amount":2,"itemId":1002})"},
        {20, 1, R"({"content":null,"equip":null,"id":1900,"type":{"name":"HERO","ordinal":1}})"},
        {20, 17, ""},
        {42, 6, R"({"target":0,"times":1})"},
        {42, 5, "1501"},
        {11, 1, ""},
        {16, 2, R"({"giftId":"501"})"},
        {17, 4, R"({"mailId":1,"target":"PLAYER"})"},
        {17, 7, R"({"targets":[1]})"},
        {25, 2, R"({"amount":2,"id":"10012"})"},
        {29, 2, ""},
        {39, 29, R"({"activityId":9057,"index":1})"},
        {39, 36, R"({"activityId":9065,"index":0})"},
        {43, 2, R"("11")"},
        {56, 2, R"(["arena"])"},
        {68, 31, ""},
        {68, 34, ""},
        {68, 33, R"({"devilId": 1,"isFull":true})"},
        {68, 35, R"({"key":"devil-1-0"})"},
        {68, 2, ""},
        {68, 5, R"({"rewardId":"1"})"},
        {68, 4, R"({"pageIndex":0})"},
        {28, 1, R"({"page":3,"rankType":{"name":"CORPS","ordinal":2}})"},
        {28, 2, R"({"page":0,"rankType":{"name":"LEVEL","ordinal":0}})"},
        {66, 5, ""},
        // A general-slaying room with one of the world's other players, its
        // battle and card, then a sworn room filled by an invitation and an
        // announcement, and its battle.
        {30, 21, R"({"type":{"name":"CHOP","ordinal":4})"},
        {30, 5, R"({"password":"","target":null,"type":{"name":"CHOP","ordinal":4}})"},
        {30, 15, R"({"target":"MG300","type":{"name":"CHOP","ordinal":4}})"},
        {30, 4, R"({"memberId":880001})"},
        {30, 17, "true"},
        {51, 1, ""},
        {51, 3, R"("ATTACK0.15")"},
        {51, 4, ""},
        {51, 8, "1"},
        {30, 9, R"({"memberId":880001})"},
        {30, 8, ""},
        {30, 5, R"({"password":"p","target":null,"type":{"name":"SWORN2","ordinal":5}})"},
        {30, 4, R"({"memberId":880001})"},
        {30, 19, R"({"teamId":102})"},
        {55, 1, ""},
        {30, 8, ""},
        {35, 1, ""},
        {35, 2, R"({"guardId":"1","isPass":true})"},
        {35, 3, R"("G001")"},
        {35, 12, R"("300001")"},
        {35, 6, ""},
        {35, 5, ""},
        {35, 10, R"({"idx":-1})"},
        {65, 1, ""},
        {65, 9, R"("s1")"},
        {65, 8, R"({"source":0,"target":1})"},
        {65, 2, R"("s1")"},
        {65, 4, R"({"type":{"name":"SLIVER","ordinal":0}})"},
        {65, 5, ""},
    };
    Bytes stream;
    for (const auto& r : requests) {
        // EncodeRequestFrame takes the action first and the module second; the module is narrowed
        // to a byte, and every module here is at most 68.
        stream = Cat({stream, codec::EncodeRequestFrame(r.action, uint8_t(r.module), r.body)});
    }
    return stream;
}

void SimSeeds(SeedWriter& seeds) {
    const Bytes all = RequestStream();
    seeds.Add("sim_requests", all);
    // Each request on its own too, so that each handler is a short step away.
    for (size_t at = 0; at < all.size();) {
        // CompleteRequestFrame reports the length of the frame starting at the offset. An empty or
        // zero answer ends the walk, so the loop cannot spin in place on a zero length.
        const auto size = codec::CompleteRequestFrame({all.data() + at, all.size() - at});
        if (!size || *size == 0) break;
        const Bytes one(all.begin() + std::ptrdiff_t(at), all.begin() + std::ptrdiff_t(at + *size));
        seeds.Add("sim_requests", one);
        // The same request twice more for payload_codec: without its first 8 bytes under selector
        // 1, and whole under selector 3.
        seeds.AddSelected("payload_codec", Bytes(one.begin() + 8, one.end()), 1);
        seeds.AddSelected("payload_codec", one, 3);
        at += *size;
    }
}

// What the simulated world answers to the requests above, as the session's
// handlers receive it: module, action, body.
void SessionReplySeeds(SeedWriter& seeds) {
    // Receives every answer a handler produces for one request and turns each into two seeds.
    class Recorder final : public sim::SimReplier {
      public:
        Recorder(SeedWriter& seeds, const sim::SimRequest& request) : seeds_(seeds), request_(request) {}
        // A direct reply is filed under the request's own module and action; the second argument
        // is not used.
        void Reply(const std::string& body, int32_t) override {
            Add(request_.module, request_.action, body);
        }
        void Send(const WireMessage& message) override {
            Add(message.module, message.action, message.body);
        }
        // Messages meant for another session are recorded like any other; the recipient is
        // dropped.
        void SendTo(uint32_t, const WireMessage& message) override { Send(message); }

      private:
        void Add(int32_t module, int32_t action, const std::string& body) {
            // Module and action are cut to one byte each and put before the body, e.g. module 22,
            // action 1 gives the bytes 0x16 0x01 then the body text.
            seeds_.Add("session_replies", Cat({{uint8_t(module), uint8_t(action)}, Of(body)}));
            // The world's replies are the shapes the drift list meets.
            seeds_.Add("message_shape", Of(body));
        }
        SeedWriter& seeds_;
        // Held by reference; each Recorder lives only inside the callback, where the request it
        // refers to is still alive.
        const sim::SimRequest& request_;
    };
    ManualClock clock;
    sim::SimWorld world(clock);
    // One demo account, logged in under the same 1 that every SimRequest below carries as its
    // first field, so the handlers see that account.
    sim::AddDemoAccounts(world.accounts(), 1, clock.WallMs() / 1000);
    const sim::SimAccount demo = world.accounts().All().front();
    world.accounts().Login(1, demo.AccountText(), demo.key);
    const Bytes stream = RequestStream();
    // The same request stream as the sim_requests seeds, split into records and passed one at a
    // time to the module's handler; modules without a handler are skipped.
    sim::TakeRequests(std::span<const uint8_t>(stream), [&](codec::RequestRecord r) {
        const sim::SimRequest request{1, r.seq, r.module, r.action, std::move(r.body)};
        const sim::ModuleHandler* handler = world.modules().Find(request.module);
        if (!handler) return;
        Recorder recorder(seeds, request);
        // Any exception from a handler is swallowed so the remaining requests still run; seeds
        // recorded before the throw are kept.
        try {
            (*handler)(request, recorder);
        } catch (...) {
        }
    });
}

// The store's files for two accounts of the simulated world.
void StoreAndLoginSeeds(SeedWriter& seeds) {
    sim::AccountBook book;
    sim::AddDemoAccounts(book, 2, 1767225600);
    std::string error;
    // Writes the book's login records as files into DIR/login_record, the folder that the seeds
    // below go into as well.
    sim::WriteLoginRecords(book, seeds.dir() / "login_record", "127.0.0.1", 8000, error);

    std::vector<std::string> texts;
    for (const sim::SimAccount& account : book.All()) {
        Json::Value wrapped;
        wrapped["info"] = sim::LoginRecord(account, "127.0.0.1", 8000);
        seeds.Add("login_record", JsonCompact(wrapped));
        Json::Value document;
        // The record text is run through the settings defaults to make a full account document,
        // which is then turned into the store's text for one account.
        ApplySettingsDefaults(document, JsonCompact(wrapped), 1);
        texts.push_back(StoredAccountText(document));
        seeds.AddSelected("store_files", Of(texts.back()), 4);
    }
    // Both accounts' texts go into one data file; within store_files the selector picks the kind:
    // 4 account text, 0 data file, 1 its uncompressed content, 2 version file, 3 crash records.
    const std::string dataFile = EncodeDataFile(StoreVersions{}, texts, 1);
    seeds.AddSelected("store_files", Of(dataFile), 0);
    ByteArray content;
    content.writeBytes(dataFile.data(), uint32_t(dataFile.size()));
    // The content seed is added only when the data file's bytes uncompress.
    if (content.uncompress(true)) seeds.AddSelected("store_files", Of(content), 1);
    seeds.AddSelected("store_files", Of(EncodeVersionFile(StoreVersions{1.5, 2.5})), 2);
    seeds.AddSelected("store_files", Of(FormatCrashRecords({{0, 2}, {1, 3}})), 3);
}

// The notification settings: the defaults and one with both channels on.
void NotifySettingsSeeds(SeedWriter& seeds) {
    // The defaults are seeded first; the same object is then changed and seeded again, so the
    // second seed differs from the first in every field set below.
    NotifySettings settings;
    seeds.Add("notify_settings", NotifySettingsJson(settings));
    settings.webhook = {true, "https://hooks.example.com/send?key=k", R"({"t":"{event} {text}"})"};
    settings.mail = {true, "smtps://mail.example.com:465", "u", "p", "u@example.com", "a@b, c@d"};
    settings.disconnectMinutes = 3;
    settings.update = false;
    seeds.Add("notify_settings", NotifySettingsJson(settings));
}

// The simulated world's game pages (as GBK, as served, and as UTF-8), its
// configuration script and a browser's target list naming them.
void GamePageSeeds(SeedWriter& seeds) {
    const sim::GamePageLogin login{"关羽", "s1", "k0123456789012345678901234567890", "1767225600"};
    const std::string frame = sim::GameFrameMarkup(login, "http://127.0.0.1:8000");
    seeds.Add("game_page", frame);
    // The frame page goes in both as built and after conversion with Utf8ToAnsi; the portal page
    // only after conversion.
    seeds.Add("game_page", Utf8ToAnsi(frame));
    seeds.Add("game_page", Utf8ToAnsi(sim::PortalPageMarkup(login)));
    seeds.Add("game_page", sim::ConfigScriptText("127.0.0.1", 8001));
    seeds.Add("game_page",
              std::string(R"([{"type":"page","url":"http://127.0.0.1:8000/game/s1/x.html",)") +
                  R"("webSocketDebuggerUrl":"ws://127.0.0.1:9222/devtools/page/A1"}])");
}

// A few rows of every table of a small generated game data set, one table
// per input.
void GameDataSeeds(SeedWriter& seeds) {
    // A tiny scale keeps the generated tables small, and each table becomes its own seed.
    const Json::Value data = ParseJson(datagen::GenerateGameDataJson({.scale = 0.0005}));
    for (const std::string& table : data.getMemberNames()) {
        Json::Value part(Json::objectValue);
        if (data[table].isArray()) {
            Json::Value& rows = part[table] = Json::Value(Json::arrayValue);
            // Array tables are cut to at most their first three rows; any other table is copied
            // whole.
            for (Json::ArrayIndex i = 0; i < data[table].size() && i < 3; ++i)
                rows.append(data[table][i]);
        } else {
            part[table] = data[table];
        }
        seeds.Add("local_o", JsonCompact(part));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly one argument, the output directory; anything else exits with status 2 before a file
    // is written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: wz3-fuzz-seeds DIR\n");
        return 2;
    }
    SeedWriter seeds(argv[1]);
    ProtocolSeeds(seeds);
    SimSeeds(seeds);
    SessionReplySeeds(seeds);
    StoreAndLoginSeeds(seeds);
    NotifySettingsSeeds(seeds);
    GamePageSeeds(seeds);
    GameDataSeeds(seeds);
    return 0;
}
