// Whole files read in one go: every byte as it is, an empty file as empty, and none for a file
// that is missing or a folder.
#include <gtest/gtest.h>

#include <string>

#include "platform/FileBytes.h"
#include "support/Files.h"

namespace ts::test {
namespace {

TEST(FileBytes, ReadsEveryByteAndNothingForWhatIsNoFile) {
    ScratchDir dir("filebytes");
    const std::string binary("RIFF\0\x01\xff\x80 end\r\n", 14);
    EXPECT_EQ(ReadFileBytes(dir.Write("a.wav", binary).string()), binary);
    EXPECT_EQ(ReadFileBytes(dir.Write("empty", "").string()), std::string());
    EXPECT_EQ(ReadFileBytes((dir / "missing").string()), std::nullopt);
    EXPECT_EQ(ReadFileBytes(dir.Path().string()), std::nullopt) << "a folder";
}

}  // namespace
}  // namespace ts::test
