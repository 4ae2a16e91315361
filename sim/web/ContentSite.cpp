/*
 * Serves the game's version scripts and its CDN files, with the published versions held under
 * mutex_. PublishMain and PublishData move the versions on, and the CDN routes answer only the
 * version published now. The main movie is rebuilt at each PublishMain. CurrentData generates the
 * data set once, encodes it for each version and caches the encoded pair in dataFiles_. Every CDN
 * download goes through DownloadFaults::Serve.
 */
#include "web/ContentSite.h"

#include <charconv>

#include "gamedata-gen/GameDataGenerator.h"

namespace wz3::sim {

namespace {

// The main movie as the game would publish it: only its version matters to
// the client, which keeps the file and never opens it.
std::shared_ptr<const std::vector<uint8_t>> MainMovie(const std::string& version) {
    // The version text goes into the head, then filler bytes follow until the vector holds 48 KiB
    // (49152 bytes), so a cut or stall in DownloadFaults stops at byte 24576.
    const std::string head = "CWS\x0b sim main movie " + version + "\n";
    auto bytes = std::make_shared<std::vector<uint8_t>>(head.begin(), head.end());
    for (uint32_t i = 0; bytes->size() < 48 * 1024; ++i) bytes->push_back(uint8_t(i * 131 + 7));
    return bytes;
}

// The data set of a later version: one table more, which the client's
// configuration filter drops, so only the bytes change.
std::string MarkedDataSet(const std::string& json, const std::string& version) {
    // The table goes in before the last '}', which ends the top-level object: {"a":[]} with
    // version 2002 becomes {"a":[],"sim.DataVersion":[{"id":"1","version":"2002"}]}. Text without
    // any '}' comes back unchanged.
    const size_t end = json.rfind('}');
    if (end == std::string::npos) return json;
    return json.substr(0, end) + ",\"sim.DataVersion\":[{\"id\":\"1\",\"version\":\"" + version +
           "\"}]" + json.substr(end);
}

// The version a CDN address asks for: the text after "?".
std::string AskedVersion(const httplib::Request& request) {
    // Main.swf?1002 asks for 1002. Without a '?' the result is empty, which no published version
    // equals, since an empty argument to PublishMain or PublishData becomes the next number.
    const size_t mark = request.target.find('?');
    return mark == std::string::npos ? std::string() : request.target.substr(mark + 1);
}

}  // namespace

ContentSite::ContentSite(double dataScale, DownloadFaults& faults)
    : faults_(faults), dataScale_(dataScale), mainMovie_(MainMovie(kFirstMainVersion)) {}

// Whole decimal text counts up, so 2001 becomes 2002. Text that from_chars cannot read in full,
// such as beta, 12a, an empty string or a number past long long, gets 1 appended instead (beta1).
std::string ContentSite::NextVersion(const std::string& version) {
    long long number = 0;
    const auto [end, ec] = std::from_chars(version.data(), version.data() + version.size(), number);
    if (ec != std::errc() || end != version.data() + version.size()) return version + "1";
    return std::to_string(number + 1);
}

std::string ContentSite::PublishData(std::string version) {
    std::lock_guard lock(mutex_);
    dataVersion_ = version.empty() ? NextVersion(dataVersion_) : std::move(version);
    return dataVersion_;
}

std::string ContentSite::PublishMain(std::string version) {
    std::lock_guard lock(mutex_);
    mainVersion_ = version.empty() ? NextVersion(mainVersion_) : std::move(version);
    mainMovie_ = MainMovie(mainVersion_);
    return mainVersion_;
}

const ContentSite::DataFiles& ContentSite::CurrentData() {
    // makeMutex_ is held for the whole call, so a second request waits for a version being made
    // instead of generating it again. mutex_ is held only briefly, which leaves the version
    // scripts free to answer meanwhile.
    std::lock_guard make(makeMutex_);
    std::string version;
    {
        std::lock_guard lock(mutex_);
        version = dataVersion_;
        if (auto it = dataFiles_.find(version); it != dataFiles_.end()) return it->second;
    }
    if (dataSet_.empty()) {
        datagen::GameDataOptions options;
        options.scale = dataScale_;
        dataSet_ = datagen::GenerateGameDataJson(options);
    }
    datagen::GameDataFiles files = datagen::EncodeGameDataFiles(
        version == kFirstDataVersion ? dataSet_ : MarkedDataSet(dataSet_, version));
    DataFiles made{std::make_shared<const std::vector<uint8_t>>(std::move(files.resource)),
                   std::make_shared<const std::vector<uint8_t>>(std::move(files.localData))};
    std::lock_guard lock(mutex_);
    // std::map keeps element addresses across inserts and nothing here erases entries, so the
    // returned reference stays valid after the lock is released.
    return dataFiles_[version] = std::move(made);
}

std::shared_ptr<const std::vector<uint8_t>> ContentSite::DataResource() {
    return CurrentData().resource;
}

std::shared_ptr<const std::vector<uint8_t>> ContentSite::LocalData() {
    return CurrentData().localData;
}

Json::Value ContentSite::Status() {
    std::lock_guard lock(mutex_);
    Json::Value status(Json::objectValue);
    status["mainVersion"] = mainVersion_;
    status["dataVersion"] = dataVersion_;
    return status;
}

void ContentSite::AddRoutes(httplib::Server& server, std::function<std::string()> origin) {
    server.Get("/js/resource.js", [this](const httplib::Request&, httplib::Response& response) {
        std::lock_guard lock(mutex_);
        response.set_content("var mainVersion = \"" + mainVersion_ +
                                 "\";\nvar localDataVersion = \"" + dataVersion_ + "\";\n",
                             "application/javascript");
    });
    server.Get("/config/conf_cdn.js", [origin](const httplib::Request&,
                                               httplib::Response& response) {
        response.set_content("var cndObj = {};\ncndObj.root= \"" + origin() + kCdnPath + "\";\n",
                             "application/javascript");
    });
    server.Get(std::string(kCdnPath) + "Main.swf", [this](const httplib::Request& request,
                                                          httplib::Response& response) {
        std::shared_ptr<const std::vector<uint8_t>> movie;
        {
            std::lock_guard lock(mutex_);
            // Only the shared_ptr is copied under the lock. The bytes are served after the lock is
            // released, and the copy keeps them alive if PublishMain replaces the movie meanwhile.
            if (AskedVersion(request) == mainVersion_) movie = mainMovie_;
        }
        if (!movie) {
            response.status = 404;
            return;
        }
        faults_.Serve(FileKind::MainMovie, movie, "application/x-shockwave-flash", response);
    });
    server.Get(std::string(kCdnPath) + "resource/dynamicRes/localData.kqx",
               [this](const httplib::Request& request, httplib::Response& response) {
                   bool current = false;
                   {
                       std::lock_guard lock(mutex_);
                       current = AskedVersion(request) == dataVersion_;
                   }
                   if (!current) {
                       response.status = 404;
                       return;
                   }
                   // DataResource may generate and encode the data set during this request, and
                   // the request waits for it.
                   faults_.Serve(FileKind::GameData, DataResource(), "application/octet-stream",
                                 response);
               });
}

}  // namespace wz3::sim
