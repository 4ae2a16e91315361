/*
 * Tests DownloadDialog against the WebFixture web server, whose downloads and published files are
 * steered through Control requests. RecordingView turns each view callback into a string, so a
 * test can compare the sequence the dialog showed. The message-box hook collects the dialog's
 * error texts. Each test builds a fresh dialog through Dialog(), runs one mode against a URL, and
 * then checks the return value, the files in the fixture directory, the view events and the boxes.
 * ProgressTexts and DownloadProgress are also checked on their own, for text formatting and for
 * how often updates are shown.
 */
#include "resources/download/DownloadDialog.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "protocol/Clock.h"
#include "resources/WebFixture.h"
#include "resources/http/HttpClient.h"
#include "resources/update/ExecutableSwap.h"

using namespace wz3;
using namespace wz3::test;

namespace {

// What the dialog showed, in order.
class RecordingView final : public DownloadView {
  public:
    // Percent text alone identifies a progress event. The size and speed texts are checked
    // separately by the DownloadTextsTest cases.
    void Opened(std::string_view title) override { Add("opened " + std::string(title)); }
    void Progress(std::string_view, const DownloadTexts& texts) override {
        Add("progress " + texts.percent);
    }
    void Retrying(std::string_view, std::string_view text) override { Add(std::string(text)); }
    void Closed(std::string_view, bool ok) override { Add(ok ? "closed ok" : "closed"); }

    std::vector<std::string> Events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        events_.clear();
    }
    // Counts exact matches in a snapshot, so events added while it counts are not seen.
    int Count(const std::string& event) {
        int n = 0;
        for (const std::string& e : Events()) n += e == event;
        return n;
    }

  private:
    void Add(std::string event) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
    }
    std::mutex mutex_;
    std::vector<std::string> events_;
};

class DownloadDialogTest : public WebFixture {
  protected:
    void SetUp() override {
        WebFixture::SetUp();
        Write("wz3", "#!/bin/sh\necho old program\n");
        Write("wz3-codec", "old codec peer");
    }

    // Each call replaces the previous dialog. startDelayMs is forced to 0 so runs do not wait, and
    // the trusted key is the fixture signer's, so files the fixture signs are accepted.
    DownloadDialog& Dialog(DownloadDialogOptions options = {}) {
        options.startDelayMs = 0;
        dialog = std::make_unique<DownloadDialog>(
            http, clock, DownloadTargets{dir, Path("wz3"), Path("wz3-codec")}, options);
        dialog->SetView(&view);
        dialog->SetMessageBox([this](std::string_view text) { boxes.emplace_back(text); });
        dialog->SetTrustedKey(ParsePublicKey(web->signer().PublicKeyHex()));
        return *dialog;
    }

    // The query 1001 selects the fixture's main movie, whose contents the mode test checks.
    std::string Movie() const { return Url("/cdn/ver180/Main.swf?1001"); }

    HttpClient http;
    ManualClock clock;
    RecordingView view;
    std::vector<std::string> boxes;
    std::unique_ptr<DownloadDialog> dialog;
};

TEST(DownloadTextsTest, SizeShareAndSpeedAreShownAsTheDialogWritesThem) {
    struct Case {
        uint64_t total, received;
        int64_t elapsedMs;
        const char* size;
        const char* percent;
        const char* speed;
    };
    for (const Case& c : {
             // 512000/1024 = 500KB. 256000 of 512000 is 50%. 256000 bytes in 2 s is 128000 B/s,
             // which is 125KB/s.
             Case{512000, 256000, 2000, "文件大小:500KB", "50%", "下载速度:125KB/秒"},
             Case{1048576, 1048576, 1000, "文件大小:1024KB", "100%", "下载速度:1024KB/秒"},
             Case{3145728, 1048576, 4000, "文件大小:3.00MB", "33%", "下载速度:256KB/秒"},
             Case{10240, 1024, 0, "文件大小:10KB", "10%", "下载速度:10KB/秒"},
             Case{0, 1024, 1000, "文件大小: 0KB", " 0%", "下载速度: 1KB/秒"},
         }) {
        const DownloadTexts texts = ProgressTexts(c.total, c.received, c.elapsedMs);
        EXPECT_EQ(texts.size, c.size) << c.total;
        EXPECT_EQ(texts.percent, c.percent) << c.total;
        EXPECT_EQ(texts.speed, c.speed) << c.total;
    }
    // percentValue carries the same share as a number, for a progress bar.
    EXPECT_EQ(ProgressTexts(100, 50, 10).percentValue, 50);
}

TEST(DownloadTextsTest, TheDisplayFollowsAtMostOnceASecondAndShowsTheEnd) {
    ManualClock clock;
    DownloadProgress progress(clock);
    std::vector<std::string> shown;
    auto report = [&](uint64_t received) {
        if (auto texts = progress.Report(4096, received)) shown.push_back(texts->percent);
    };
    report(1024);  // the first report shows at once
    clock.Advance(600);
    // Only 600 ms after the last shown report, so nothing is shown.
    report(2048);
    clock.Advance(400);
    report(3072);  // a second after the last one shown
    clock.Advance(10);
    report(4096);  // the end always shows
    EXPECT_EQ(shown, (std::vector<std::string>{"25%", "75%", "100%"}));
}

TEST_F(DownloadDialogTest, EachModeWritesItsOwnFile) {
    struct Case {
        int mode;
        const char* file;
        const char* title;
    };
    // Modes 5 and 9 write the same file under the same title.
    for (const Case& c : {Case{3, "r.r", "霁峦辅助精灵 - 更新r.r文件"},
                          Case{4, "local_new.o", "霁峦辅助精灵 - 更新local.o文件"},
                          Case{5, "local.o", "霁峦辅助精灵 - 重新更新local.o文件"},
                          Case{9, "local.o", "霁峦辅助精灵 - 重新更新local.o文件"}}) {
        // Removing the target first means the content check sees a file this run wrote.
        std::filesystem::remove(Path(c.file));
        ASSERT_TRUE(Dialog().Run(c.mode, Movie())) << c.mode;
        EXPECT_TRUE(Read(c.file).starts_with("CWS\x0b sim main movie 1001\n")) << c.mode;
        EXPECT_EQ(view.Events().front(), "opened " + std::string(c.title));
        EXPECT_EQ(view.Events().back(), "closed ok");
        view.Clear();
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DownloadDialogTest, TheDialogWaitsBeforeItsFirstAttempt) {
    std::vector<int64_t> waits;
    DownloadDialogOptions waiting;
    waiting.sleep = [&](int64_t ms) { waits.push_back(ms); };
    // Built directly instead of through Dialog(), so startDelayMs keeps its default. The sleep
    // hook records the single 2000 ms wait that comes before the first attempt.
    DownloadDialog timed(http, clock, DownloadTargets{dir, {}, {}}, waiting);
    ASSERT_TRUE(timed.Run(3, Movie()));
    EXPECT_EQ(waits, std::vector<int64_t>{2000});
}

TEST_F(DownloadDialogTest, FailedAttemptsAreRetriedFiveTimesInAll) {
    // Four failures followed by a good fifth attempt: four retry texts, and no message box.
    Control(R"({"op":"failDownloads","what":"main","mode":"error","count":4})");
    ASSERT_TRUE(Dialog().Run(3, Movie()));
    EXPECT_EQ(view.Count(std::string(kRetryingText)), 4);
    EXPECT_TRUE(boxes.empty());

    // Five cut downloads use up every attempt. The one failure box appears, no file is left, and
    // the close reports failure.
    Control(R"({"op":"failDownloads","what":"main","mode":"cut","count":5})");
    // The previous run wrote r.r, so it is removed to make the Exists check meaningful.
    std::filesystem::remove(Path("r.r"));
    EXPECT_FALSE(Dialog().Run(3, Movie()));
    EXPECT_EQ(boxes, std::vector<std::string>{std::string(kDownloadFailedMessage)});
    EXPECT_FALSE(Exists("r.r"));
    EXPECT_EQ(view.Events().back(), "closed");
}

TEST_F(DownloadDialogTest, AFileOverTheBufferFailsAndNothingIsWritten) {
    Write("r.r", "the old movie");
    DownloadDialogOptions small;
    // A 1000-byte buffer is smaller than the movie, so the download stops with kTooLarge and the
    // old r.r is left as it was.
    small.bufferBytes = 1000;
    EXPECT_FALSE(Dialog(small).Run(3, Movie()));
    EXPECT_EQ(http.LastError(), HttpClient::kTooLarge);
    EXPECT_EQ(Read("r.r"), "the old movie");
    EXPECT_EQ(boxes, std::vector<std::string>{std::string(kDownloadFailedMessage)});
}

TEST_F(DownloadDialogTest, AProgramReplacesTheRunningOneOnlyWithItsSignature) {
    Write("new-program", "#!/bin/sh\necho new program\n");
    const std::string link = Url("/files/1/wz3.exe");
    Control(R"({"op":"publishProgram","version":7,"signature":"bad","file":")" +
            Path("new-program").string() + "\"}");
    // The program is refused on its bad signature. The running file is untouched, and no old.o
    // backup is made.
    EXPECT_FALSE(Dialog().Run(1, link));
    EXPECT_EQ(boxes, std::vector<std::string>{std::string(kBadSignatureMessage)});
    EXPECT_EQ(Read("wz3"), "#!/bin/sh\necho old program\n");
    EXPECT_FALSE(Exists("old.o"));

    // Signed by the trusted key: in place, executable, the old one kept.
    boxes.clear();
    Control(R"({"op":"publishProgram","version":8,"file":")" + Path("new-program").string() +
            "\"}");
    ASSERT_TRUE(Dialog().Run(1, Url("/files/2/wz3.exe")));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Read("wz3"), "#!/bin/sh\necho new program\n");
    EXPECT_EQ(Read("old.o"), "#!/bin/sh\necho old program\n");
    EXPECT_NE(
        std::filesystem::status(Path("wz3")).permissions() & std::filesystem::perms::owner_exec,
        std::filesystem::perms::none);
    // An empty string means success: the backup goes back in place and old.o is removed.
    ASSERT_EQ(RestoreExecutable(Path("wz3")), "");
    EXPECT_EQ(Read("wz3"), "#!/bin/sh\necho old program\n");
    EXPECT_FALSE(Exists("old.o"));
}

TEST_F(DownloadDialogTest, ACodecPeerWithoutASignatureOrTrustedKeyIsRefused) {
    Write("new-peer", "new codec peer");
    Control(R"({"op":"publishPeer","version":3,"signature":"none","file":")" +
            Path("new-peer").string() + "\"}");
    // A peer published with no signature is refused, and the old peer file stays.
    EXPECT_FALSE(Dialog().Run(2, Url("/files/1/obj.o")));
    EXPECT_EQ(Read("wz3-codec"), "old codec peer");

    Control(R"({"op":"publishPeer","version":4,"file":")" + Path("new-peer").string() + "\"}");
    DownloadDialog& untrusting = Dialog();
    // The built-in key did not sign the fixture's files, so this validly signed peer is refused
    // with the signature box.
    untrusting.SetTrustedKey(ParsePublicKey(kBuiltInUpdateKey));
    boxes.clear();
    EXPECT_FALSE(untrusting.Run(2, Url("/files/2/obj.o")));
    EXPECT_EQ(boxes, std::vector<std::string>{std::string(kBadSignatureMessage)});
    EXPECT_EQ(Read("wz3-codec"), "old codec peer");

    // The same published peer passes once the fixture key is trusted again.
    ASSERT_TRUE(Dialog().Run(2, Url("/files/2/obj.o")));
    EXPECT_EQ(Read("wz3-codec"), "new codec peer");
}

}  // namespace
