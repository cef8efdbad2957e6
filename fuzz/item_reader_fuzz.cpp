// The item reader: the input's first line says what to read ('n' a number,
// anything else a string), over and over; the rest is the data file. Every
// item read takes at least one character of the file, so the reads end with
// "Input past end of file" after at most as many items as the file has
// characters; more would be a reader that stands still.
#include <cmath>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace krav;
  const std::string_view input = fuzz::bytesOf(data, size);
  const std::size_t split = input.find('\n');
  std::string_view pattern = split == std::string_view::npos ? input : input.substr(0, split);
  const std::string_view file = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  if (pattern.empty()) pattern = "s";

  fuzz::Machine m;
  m.folder.write("ITEMS.DAT", file);
  std::size_t reads = 0;
  fuzz::expectedOutcomes([&] {
    m.p.openInput("items.dat");
    for (;; ++reads) {
      if (reads > file.size()) fuzz::finding("an item was read without taking a character");
      if (pattern[reads % pattern.size()] == 'n') {
        const float value = m.p.readNumber();
        if (std::isnan(value)) fuzz::finding("readNumber gave NaN");
      } else {
        m.p.readString();
      }
    }
  });
  m.p.closeFile();
  return 0;
}
