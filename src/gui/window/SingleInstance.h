#pragma once

#include <QObject>

#include <filesystem>
#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

namespace wz3 {

// One window per data folder: the first copy holds a lock file in the folder
// and listens on a local socket named after the folder; a second copy finds
// the lock taken, asks the first (through the socket) to bring its window
// forward, and ends without a message. A copy started again in place after a
// crash knows the lock it finds for its own and takes it over.
class SingleInstance final : public QObject {
    Q_OBJECT

  public:
    explicit SingleInstance(const std::filesystem::path& dataDir, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Outcome {
        First,      // this copy runs; Listen() next
        Forwarded,  // another copy runs and was asked to show itself
        Failed,     // another copy holds the lock but could not be reached
    };
    Outcome Claim();
    // Runs `show` whenever a later copy asks.
    bool Listen(std::function<void()> show);

    // The socket name of a data folder.
    static QString ServerName(const std::filesystem::path& dataDir);

  private:
    bool TakeOverOwnLock();

    QString serverName_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

}  // namespace wz3
