// The tutorial: the input is krav.hlp, shown page by page as the attract
// cycle shows it, over the shipped letter file, sprite sheet and scenes.
// The sheet's images and the scene pages are made once and copied into
// every run; the script is the only thing that changes.
#include <memory>

#include "fuzz/fuzz_support.h"
#include "game/krav.h"
#include "game/mission/craft_images.h"
#include "game/startup/startup.h"

namespace {

struct Prepared {
  krav::GlyphTable glyphs;
  krav::CraftImages images;
  std::array<krav::Page, krav::kPageCount> pages{};
};

const Prepared& prepared() {
  static const std::unique_ptr<Prepared> ready = [] {
    using namespace krav;
    auto r = std::make_unique<Prepared>();
    fuzz::Machine m;
    fuzz::copyShippedData(m.folder.path);
    Krav k(m.p);
    loadGlyphTable(k);
    m.p.selectPages(1, 0);
    loadPicture(k, "KRAV.txt");
    captureCraftImages(k);
    const char* scenes[] = {"KRAV-PE.txt", "KRAV-LE.txt", "KRAV-LD.txt", "KRAV-PD.txt"};
    for (int page = 3; page <= 6; ++page) {
      m.p.selectPages(page, 0);
      loadPicture(k, scenes[page - 3]);
    }
    r->glyphs = k.glyphs;
    r->images = k.images;
    for (int n = 0; n < kPageCount; ++n) r->pages[static_cast<std::size_t>(n)] = m.p.page(n);
    return r;
  }();
  return *ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace krav;
  const Prepared& ready = prepared();
  fuzz::Machine m(3600 * kSecond);
  for (int n = 0; n < kPageCount; ++n) m.p.pageForEditing(n) = ready.pages[static_cast<std::size_t>(n)];
  Krav k(m.p);
  k.glyphs = ready.glyphs;
  k.images = ready.images;
  m.folder.write("krav.hlp", fuzz::bytesOf(data, size));
  fuzz::expectedOutcomes([&] {
    openTutorial(k);
    // One page per pass, as the attract cycle asks for them, until the end
    // mark closes the script (or a damaged script ends the program).
    for (std::size_t pass = 0; m.p.fileOpen(); ++pass) {
      if (pass > size + 1) fuzz::finding("a tutorial page was shown without reading the script");
      k.attractIndex = 3;
      showTutorialPage(k);
    }
  });
  return 0;
}
