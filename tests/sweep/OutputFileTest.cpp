// SPDX-License-Identifier: GPL-3.0-or-later
// The whole-file writer both front ends save through: a new file, a file
// replaced whole, a folder's refusal with the system's reason and nothing
// left behind, and an input told under another name. (Links, devices, FIFOs
// and permissions: tests/cli/kalvora_cli_hostile.sh, through --plot.)
#include "OutputFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class OutputFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A folder of each test's own: ctest runs them side by side.
        Folder = fs::temp_directory_path()
                 / ("kalvora-output-file-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(Folder);
        fs::create_directories(Folder);
    }
    void TearDown() override { fs::remove_all(Folder); }
    std::string In(const char* name) const { return (Folder / name).string(); }
    std::size_t Entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(Folder), {})); }

    fs::path Folder;
};

TEST_F(OutputFileTest, WritesANewFileAndReplacesAnOldOneWhole)
{
    sweep::WriteFileWhole(In("a.svg"), "first");
    EXPECT_EQ(Contents(In("a.svg")), "first");
    sweep::WriteFileWhole(In("a.svg"), std::string(100'000, 'x'));
    EXPECT_EQ(Contents(In("a.svg")), std::string(100'000, 'x'));
    sweep::WriteFileWhole(In("a.svg"), "");
    EXPECT_EQ(Contents(In("a.svg")), "");
    EXPECT_EQ(Entries(), 1u) << "a temporary file is left beside it";
}

TEST_F(OutputFileTest, NamesThePathAndTheSystemsReason)
{
    fs::create_directories(Folder / "sub");
    try {
        sweep::WriteFileWhole(In("sub"), "x");
        FAIL() << "a folder was written";
    } catch (const sweep::WriteError& error) {
        EXPECT_EQ(std::string(error.what()), In("sub") + ": cannot be written: " + std::strerror(EISDIR));
    }
    try {
        sweep::WriteFileWhole(In("none/a.svg"), "x");
        FAIL() << "a file in a missing folder was written";
    } catch (const sweep::WriteError& error) {
        EXPECT_EQ(error.Reason(), std::string("cannot create a file in its folder: ") + std::strerror(ENOENT));
    }
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(OutputFileTest, TellsAnInputUnderAnotherName)
{
    std::ofstream(In("notch.s2p")) << "# HZ S RI\n";
    const std::vector<std::string> inputs{In("other.s2p"), In("notch.s2p")};
    const std::string* same = sweep::SameFileAs((Folder / "." / "notch.s2p").string(), inputs);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(*same, In("notch.s2p"));
    EXPECT_EQ(sweep::SameFileAs(In("notch.svg"), inputs), nullptr);
    EXPECT_EQ(sweep::SameFileAs(In("other.s2p"), inputs), nullptr) << "two names that lead nowhere are no one file";
}

} // namespace
