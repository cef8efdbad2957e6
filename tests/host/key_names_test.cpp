// The one key-name table: every name of every naming finds its own row, and
// SDL knows every SDL name in it. (That a key script's name of any key reads
// back as the same key is the key scripts' test.)
#include "host/key_names.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>


namespace krav {
namespace {

// Calls `each` with every "|"-separated name of `names`.
template <class Each>
void forEachName(std::string_view names, Each&& each) {
  while (!names.empty()) {
    const std::size_t bar = names.find('|');
    each(names.substr(0, bar));
    if (bar == std::string_view::npos) break;
    names.remove_prefix(bar + 1);
  }
}

TEST(KeyNames, EveryNameFindsItsOwnKeyAndSdlKnowsItsNames) {
  for (const KeyName& k : keyNames()) {
    const std::pair<KeyNaming, std::string_view> namings[] = {{KeyNaming::Script, k.script},
                                                              {KeyNaming::Browser, k.browser},
                                                              {KeyNaming::Sdl, k.sdl},
                                                              {KeyNaming::SdlKeypad, k.sdlKeypad}};
    for (const auto& named : namings) {
      const KeyNaming naming = named.first;
      forEachName(named.second, [&](std::string_view name) {
        EXPECT_EQ(keyNamed(naming, name), k.code) << name;
        if (naming == KeyNaming::Sdl || naming == KeyNaming::SdlKeypad) {
          EXPECT_NE(SDL_GetKeyFromName(std::string(name).c_str()), SDLK_UNKNOWN) << name;
        }
      });
    }
  }
  EXPECT_EQ(keyNamed(KeyNaming::Browser, "F11"), std::nullopt) << "the page's full screen";
  EXPECT_EQ(keyNamed(KeyNaming::Sdl, "Space"), std::nullopt) << "the space bar comes as text";
  EXPECT_EQ(keyNamed(KeyNaming::Script, ""), std::nullopt);
}

}  // namespace
}  // namespace krav
