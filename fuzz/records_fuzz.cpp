// The records: the input is KRAV.REC, up to a NUL byte; what follows the NUL
// is the name the player types at the records entry. The table is loaded,
// shown on the records screen, a new line entered and the file rewritten;
// then the rewritten file must read back as the table in memory.
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/krav.h"
#include "game/records/records.h"
#include "game/startup/startup.h"
#include "platform/failure.h"

namespace {

// The line loadRecordsTable reads back from what writeRecordsTable stored.
std::string readBack(const std::string& line) {
  const std::string stored = krav::storedRecordLine(line);
  if (!stored.empty() && stored.front() == '"') return stored.substr(1, stored.size() - 2);
  std::string item = stored;
  while (!item.empty() && item.back() == ' ') item.pop_back();
  return item;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace krav;
  const std::string_view input = fuzz::bytesOf(data, size);
  const std::size_t split = input.find('\0');
  const std::string_view file = input.substr(0, split);
  const std::string_view name = split == std::string_view::npos ? "ANA" : input.substr(split + 1);

  fuzz::Machine m(120 * kSecond);
  fuzz::copyShippedFile("krav.LTR", m.folder.path);
  m.folder.write("KRAV.REC", file);
  Krav k(m.p);
  bool written = false;
  fuzz::expectedOutcomes([&] {
    loadGlyphTable(k);
    loadRecordsTable(k);
    showRecords(k);
    closePanel(k);
    // The name is typed after the entry has opened, one key every 20 ms, then Enter.
    const Nanos start = m.p.clock() + kSecond;
    Nanos at = start;
    for (const char c : name.substr(0, 40)) {
      m.host.addKey(at, KeyCode(c));
      at += 20 * kMillisecond;
    }
    m.host.addKey(at + kSecond / 10, KeyCode('\r'));
    k.game.missionNumber = 3;
    k.game.gravityLevel = 2;
    k.game.points = 999999;
    enterRecord(k);
    written = true;
  });
  if (!written) return 0;

  Krav again(m.p);
  try {
    loadRecordsTable(again);
  } catch (const ProgramFailure&) {
    fuzz::finding("the rewritten KRAV.REC does not read back");
  }
  for (std::size_t i = 0; i < k.records.size(); ++i)
    if (again.records[i] != readBack(k.records[i])) fuzz::finding("a line of KRAV.REC reads back changed");
  return 0;
}
