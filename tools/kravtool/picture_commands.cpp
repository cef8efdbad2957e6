// The kravtool commands about pages and data files: draw drawing strings onto
// a fresh display, turn picture files into PNGs and back, and read items from
// a data file by the sequential-file rules.
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "host/headless/headless_host.h"
#include "image/image.h"
#include "platform/platform.h"
#include "platform/types.h"
#include "tools/kravtool/commands.h"

namespace krav::tool {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int usage(const char* line) {
  std::fprintf(stderr, "usage: kravtool %s\n", line);
  return kExitUsage;
}

int failure(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return kExitFailure;
}

std::optional<int> parseZoom(std::string_view text) {
  int zoom = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), zoom);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (zoom < 1 || zoom > image::kMaxZoom) return std::nullopt;
  return zoom;
}

// Writes page 0 to the files asked for; false (and a message) if one fails.
bool writeOutputs(const Page& page, const std::string& dump, const std::string& png, int zoom) {
  try {
    if (!dump.empty()) image::writePictureFile(dump, page);
    if (!png.empty()) image::writePagePng(png, page, {.zoom = zoom});
    return true;
  } catch (const image::ImageError& e) {
    failure(e.what());
    return false;
  }
}

// The shortest decimal text that reads back as the same single, without
// exponent: 300, -14, 2.5.
std::string shortestDecimal(float value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc{}) return "?";
  return std::string(buffer, end);
}

std::string escapedItem(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace

int commandDraw(const Args& args) {
  static const char* const kUsage = "draw --dump OUT.txt|--png OUT.png [--zoom N] DRAWSTRING...";
  std::string dump, png;
  int zoom = 1;
  std::vector<std::string> strings;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--dump" && hasValue) {
      dump = args[++i];
    } else if (a == "--png" && hasValue) {
      png = args[++i];
    } else if (a == "--zoom" && hasValue) {
      const auto z = parseZoom(args[++i]);
      if (!z) return usage(kUsage);
      zoom = *z;
    } else if (a.starts_with("--")) {
      return usage(kUsage);
    } else {
      strings.push_back(a);
    }
  }
  if (dump.empty() && png.empty()) return usage(kUsage);

  HeadlessHost host;
  Platform platform(host, {.pacing = false});
  platform.setDisplayMode();
  std::optional<std::string> fault;
  try {
    for (const std::string& s : strings) platform.drawPath(s);
  } catch (const ProgramFailure& e) {
    // What the strings drew before the fault stays on the page and is written.
    fault = e.what();
  }
  if (!writeOutputs(platform.page(0), dump, png, zoom)) return kExitFailure;
  if (fault) return failure(*fault);
  return kExitOk;
}

int commandPicture(const Args& args) {
  static const char* const kUsage = "picture FILE.txt --png OUT.png [--zoom N]";
  std::string input, png;
  int zoom = 1;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--png" && hasValue) {
      png = args[++i];
    } else if (a == "--zoom" && hasValue) {
      const auto z = parseZoom(args[++i]);
      if (!z) return usage(kUsage);
      zoom = *z;
    } else if (a.starts_with("--") || !input.empty()) {
      return usage(kUsage);
    } else {
      input = a;
    }
  }
  if (input.empty() || png.empty()) return usage(kUsage);

  Page page;
  try {
    page = image::readPictureFile(input);
  } catch (const image::ImageFileMissing&) {
    return failure(failureMessage(Failure::FileNotFound));
  } catch (const image::ImageError& e) {
    return failure(e.what());
  }
  return writeOutputs(page, "", png, zoom) ? kExitOk : kExitFailure;
}

int commandImport(const Args& args) {
  static const char* const kUsage = "import IN.png --out FILE.txt";
  std::string input, output;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--out" && i + 1 < args.size()) {
      output = args[++i];
    } else if (a.starts_with("--") || !input.empty()) {
      return usage(kUsage);
    } else {
      input = a;
    }
  }
  if (input.empty() || output.empty()) return usage(kUsage);

  Page page;
  try {
    page = image::readPng(input);
  } catch (const image::ImageFileMissing&) {
    return failure(failureMessage(Failure::FileNotFound));
  } catch (const image::ImageError& e) {
    return failure(e.what());
  }
  return writeOutputs(page, output, "", 1) ? kExitOk : kExitFailure;
}

int commandRead(const Args& args) {
  static const char* const kUsage = "read FILE ITEMS   (ITEMS: n for a number, s for a string, in order)";
  if (args.size() != 2) return usage(kUsage);
  const std::filesystem::path file = args[0];
  const std::string& items = args[1];
  if (file.filename().empty() || items.find_first_not_of("ns") != std::string::npos) return usage(kUsage);

  HeadlessHost host;
  PlatformOptions options{.pacing = false};
  options.directory = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  Platform platform(host, options);
  try {
    platform.openInput(file.filename().string());
    for (const char item : items) {
      if (item == 'n') {
        std::printf("n %s\n", shortestDecimal(platform.readNumber()).c_str());
      } else {
        // Written whole: a string item may hold any byte, NUL included.
        const std::string line = "s " + escapedItem(platform.readString()) + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
      }
    }
    platform.closeFile();
  } catch (const ProgramFailure& e) {
    std::fflush(stdout);
    return failure(e.what());
  }
  return kExitOk;
}

}  // namespace krav::tool
