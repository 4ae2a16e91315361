/*
 * Exercises WriteFileAtomically and RemoveInterruptedSaves in a fresh folder from StoreTestFolder;
 * an empty returned string means success and any other is the error text. The tests check the
 * content and permission bits of the result, and writing through chains of symbolic links. They
 * also check that a failed write leaves the old file and no temporary behind, and which leftover
 * temporaries are recognised by name.
 */
#include "protocol/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "shell/store/StoreTestFolder.h"

using namespace wz3;

namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public StoreTestFolder {
  protected:
    // Keeps only the permission bits. If stat fails, the zeroed struct gives 0.
    unsigned Mode(std::string_view name) const {
        struct stat status {};
        ::stat(Path(name).c_str(), &status);
        return status.st_mode & 0777;
    }
};

TEST_F(AtomicFileTest, ReplacesTheWholeFileWithTheModeAskedFor) {
    Write("local.o", "old bytes, longer than the new ones");
    ASSERT_EQ(WriteFileAtomically(Path("local.o"), "new"), "");
    EXPECT_EQ(Read("local.o"), "new");
    ASSERT_EQ(WriteFileAtomically(Path("data.o"), std::string("a\0b", 3), {.ownerOnly = true}), "");
    EXPECT_EQ(Read("data.o"), std::string("a\0b", 3));
    EXPECT_EQ(Mode("data.o"), 0600u);
    // Without ownerOnly the file is as any new file of the process would be.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    // With a mask of 022 this is 0644.
    EXPECT_EQ(Mode("local.o"), 0666u & ~unsigned(mask));
    EXPECT_EQ(Files(), (std::set<std::string>{"data.o", "local.o"}));
}

TEST_F(AtomicFileTest, ASymbolicLinkStaysALinkWhenAskedToFollowIt) {
    fs::create_directories(Path("elsewhere"));
    Write("elsewhere/store.o", "old");
    // A chain of two links, the first relative.
    fs::create_symlink(Path("elsewhere/store.o"), Path("middle.o"));
    fs::create_symlink("middle.o", Path("data.o"));

    // Following the chain writes to the final target and leaves both links in place, and ownerOnly
    // gives the target mode 0600.
    ASSERT_EQ(
        WriteFileAtomically(Path("data.o"), "new", {.ownerOnly = true, .followSymlink = true}), "");
    EXPECT_TRUE(fs::is_symlink(Path("data.o")));
    EXPECT_TRUE(fs::is_symlink(Path("middle.o")));
    EXPECT_EQ(Read("elsewhere/store.o"), "new");
    EXPECT_EQ(Mode("elsewhere/store.o"), 0600u);

    // Not following replaces the link itself.
    ASSERT_EQ(WriteFileAtomically(Path("middle.o"), "own"), "");
    EXPECT_FALSE(fs::is_symlink(Path("middle.o")));
    EXPECT_EQ(Read("elsewhere/store.o"), "new");

    // A loop is refused and nothing is written.
    fs::create_symlink("loop-b", Path("loop-a"));
    fs::create_symlink("loop-a", Path("loop-b"));
    // Two links that point at each other never reach a file, so the call returns an error.
    EXPECT_NE(WriteFileAtomically(Path("loop-a"), "x", {.followSymlink = true}), "");
    EXPECT_TRUE(fs::is_symlink(Path("loop-a")));
}

TEST_F(AtomicFileTest, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    Write("ver.o", "old");
    // A folder in the place of the file: the rename cannot replace it.
    fs::create_directories(Path("data.o/inside"));
    const std::string error = WriteFileAtomically(Path("data.o"), "new");
    EXPECT_NE(error.find("data.o"), std::string::npos) << error;
    // A parent folder that does not exist also makes the write fail.
    EXPECT_EQ(WriteFileAtomically(Path("missing/ver.o"), "new").empty(), false);
    EXPECT_EQ(Read("ver.o"), "old");
    // Only the two names the test made remain, so neither failed write left a temporary.
    EXPECT_EQ(Files(), (std::set<std::string>{"data.o", "ver.o"}));
}

TEST_F(AtomicFileTest, InterruptedSavesAreFoundByTheirNamesOnly) {
    fs::create_directories(Path("elsewhere"));
    fs::create_symlink(Path("elsewhere/store.o"), Path("data.o"));
    Write("data.o.tmp-a1B2c3", "key");
    Write("elsewhere/store.o.tmp-zzzzzz", "key");
    Write("ver.o.tmp-000000", "versions");
    // Not ours: other names, other lengths.
    Write("data.o.tmp-short", "x");
    Write("data.o.tmp-toolong1", "x");
    Write("data.o.broken-20260101-080000", "x");

    // With true, the cleanup also looks beside the link's target. Only names made of the file
    // name, .tmp- and exactly six characters are removed: a1B2c3 and zzzzzz go, while short and
    // toolong1 stay. ver.o's temporary belongs to a different file name.
    const std::vector<fs::path> removed = RemoveInterruptedSaves(Path("data.o"), true);
    EXPECT_EQ(removed.size(), 2u);
    EXPECT_FALSE(fs::exists(Path("data.o.tmp-a1B2c3")));
    EXPECT_FALSE(fs::exists(Path("elsewhere/store.o.tmp-zzzzzz")));
    EXPECT_TRUE(fs::exists(Path("ver.o.tmp-000000")));
    EXPECT_TRUE(fs::exists(Path("data.o.tmp-short")));
    EXPECT_TRUE(fs::exists(Path("data.o.tmp-toolong1")));
    // Called for ver.o without following, it removes that one temporary.
    EXPECT_EQ(RemoveInterruptedSaves(Path("ver.o")).size(), 1u);
}

}  // namespace
