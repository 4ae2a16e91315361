/*
 * Checks that reading a regular file reports an outcome for each kind of path: a file within the
 * limit and one over it, a folder, a FIFO, a symlink loop, a dangling symlink and an absent path.
 * The FIFO matters because opening one for reading can block until a writer appears. Every failure
 * names the path in its error.
 */
#include "protocol/FileRead.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "shell/store/StoreTestFolder.h"

using namespace wz3;

namespace {

namespace fs = std::filesystem;

class FileReadTest : public StoreTestFolder {};

TEST_F(FileReadTest, SaysWhatIsThereAndNeverWaitsOnAPipe) {
    Write("file", "bytes");
    fs::create_directories(Path("folder"));
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    // A link to itself cannot be resolved, so opening it fails outright rather than counting as
    // missing.
    fs::create_symlink("loop", Path("loop"));
    fs::create_symlink("nowhere", Path("dangling"));

    struct Case {
        const char* name;
        size_t limit;
        FileReadOutcome outcome;
        const char* says;
    } cases[] = {
        {"file", SIZE_MAX, FileReadOutcome::Read, ""},
        {"file", 5, FileReadOutcome::Read, ""},
        {"file", 4, FileReadOutcome::TooLarge, "too large"},
        {"folder", SIZE_MAX, FileReadOutcome::NotAFile, "is a folder"},
        {"pipe", SIZE_MAX, FileReadOutcome::NotAFile, "not a regular file"},
        {"loop", SIZE_MAX, FileReadOutcome::Failed, "cannot open"},
        {"dangling", SIZE_MAX, FileReadOutcome::Missing, ""},
        {"absent", SIZE_MAX, FileReadOutcome::Missing, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileRead read = ReadRegularFile(Path(c.name), c.limit);
        EXPECT_EQ(read.outcome, c.outcome);
        // Bytes are filled only on Read; every other outcome leaves them empty.
        EXPECT_EQ(read.bytes, c.outcome == FileReadOutcome::Read ? "bytes" : "");
        // An empty phrase is found in any text, so the Read and Missing cases rely on the name
        // check alone.
        EXPECT_NE(read.error.find(c.says), std::string::npos) << read.error;
        if (c.outcome != FileReadOutcome::Read) {
            EXPECT_NE(read.error.find(c.name), std::string::npos) << read.error;
        }
    }
}

}  // namespace
