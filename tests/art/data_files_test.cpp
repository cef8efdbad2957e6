// The shipped data files are exactly what the generator makes from assets/.
#include <gtest/gtest.h>

#include <set>

#include "tests/art/art_support.h"
#include "tools/artgen/artgen.h"

namespace krav::test {
namespace {

TEST(ShippedDataFiles, GeneratorRebuildsEveryShippedFileByteForByte) {
  const auto out = freshFolder();
  art::writeDataFiles(out);
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(out)) {
    const std::string name = entry.path().filename().string();
    names.insert(name);
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string made{std::istreambuf_iterator<char>(in), {}};
    ASSERT_TRUE(std::filesystem::exists(dataFolder() / name)) << name << " is not in data/";
    EXPECT_TRUE(made == shippedFile(name)) << name << " in data/ differs from what artgen makes";
  }
  std::filesystem::remove_all(out);
  for (const char* name : {"KRAV.REC", "KRAV.txt", "KRAV-PE.txt", "KRAV-LE.txt", "KRAV-LD.txt", "KRAV-PD.txt", "KRAV-TIT.txt", "krav.hlp"}) EXPECT_TRUE(names.count(name)) << "artgen does not make " << name;
}

}  // namespace
}  // namespace krav::test
