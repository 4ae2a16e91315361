#pragma once

#include <httplib.h>
#include <json/value.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "web/DownloadFaults.h"

namespace wz3::sim {

// The game's own web side: the page host with its version scripts
// ("js/resource.js", "config/conf_cdn.js") and the CDN below
// "cdn/ver180/" with the main movie ("Main.swf?<version>") and the data
// resource ("resource/dynamicRes/localData.kqx?<version>"). The data
// resource is the generated data set the game world plays by, encoded as
// the codec peer reads it.
//
//   js/resource.js     var mainVersion = "1001"; var localDataVersion = "2001";
//   config/conf_cdn.js cndObj.root= "http://127.0.0.1:<port>/cdn/ver180/";
//
// Only the published versions are on the CDN; any other is 404.
class ContentSite {
  public:
    static constexpr const char* kFirstMainVersion = "1001";
    static constexpr const char* kFirstDataVersion = "2001";
    static constexpr const char* kCdnPath = "/cdn/ver180/";

    ContentSite(double dataScale, DownloadFaults& faults);

    void AddRoutes(httplib::Server& server, std::function<std::string()> origin);

    // A new version of the data resource: the same data set, marked with
    // its version in a table the client does not keep. Empty: the next
    // number. Returns the version published.
    std::string PublishData(std::string version);
    std::string PublishMain(std::string version);
    // The versions and sizes published now.
    Json::Value Status();

    // The data resource and local.o of the version published now (made on
    // first use: a large data set takes a moment).
    std::shared_ptr<const std::vector<uint8_t>> DataResource();
    std::shared_ptr<const std::vector<uint8_t>> LocalData();

  private:
    struct DataFiles {
        std::shared_ptr<const std::vector<uint8_t>> resource;
        std::shared_ptr<const std::vector<uint8_t>> localData;
    };

    const DataFiles& CurrentData();
    static std::string NextVersion(const std::string& version);

    DownloadFaults& faults_;
    const double dataScale_;
    // The generated data set, made on first use (most worlds never hand it out).
    std::string dataSet_;
    std::mutex mutex_;
    std::string mainVersion_ = kFirstMainVersion;
    std::string dataVersion_ = kFirstDataVersion;
    std::shared_ptr<const std::vector<uint8_t>> mainMovie_;
    std::map<std::string, DataFiles> dataFiles_;
    // Making the data set and the files of a version takes its own lock, so
    // that the version scripts answer meanwhile.
    std::mutex makeMutex_;
};

}  // namespace wz3::sim
