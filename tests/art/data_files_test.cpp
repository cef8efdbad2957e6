// The shipped data files are exactly what the generator makes from assets/:
// `artgen OUTDIR` run into a fresh folder gives data/ byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "tests/art/art_support.h"

namespace krav::test {
namespace {

TEST(ShippedDataFiles, GeneratorRebuildsEveryShippedFileByteForByte) {
  const auto out = freshFolder() / "made";
  const std::string command = std::string("\"") + KRAV_ARTGEN_PATH + "\" \"" + out.string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(out)) {
    const std::string name = entry.path().filename().string();
    names.insert(name);
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string made{std::istreambuf_iterator<char>(in), {}};
    ASSERT_TRUE(std::filesystem::exists(dataFolder() / name)) << name << " is not in data/";
    EXPECT_TRUE(made == shippedFile(name)) << name << " in data/ differs from what artgen makes";
  }
  std::filesystem::remove_all(out.parent_path());
  for (const char* name : {"KRAV.txt", "KRAV-PE.txt", "KRAV-LE.txt", "KRAV-LD.txt", "KRAV-PD.txt", "KRAV-TIT.txt",
                           "krav.hlp", "KRAV.REC"})
    EXPECT_TRUE(names.count(name)) << "artgen does not make " << name;
}

}  // namespace
}  // namespace krav::test
