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
#include "platform/failure.h"
#include "platform/platform.h"
#include "tools/kravtool/commands.h"

namespace krav::tool {
namespace {

using options::Value;

constexpr int kExitOk = exit_code::kOk;
constexpr int kExitFailure = exit_code::kFailure;

// One row shared by draw and picture, so the option has the same name and bounds in both.
const options::Row kZoom = options::whole("zoom", "N", 1, image::kMaxZoom, "enlarge N times");
const options::Row kDrawRows[] = {
    options::text("dump", "OUT.txt", "write the page as a picture file"),
    options::text("png", "OUT.png", "write the page as PNG"),
    kZoom,
};
const options::Row kPictureRows[] = {
    options::text("png", "OUT.png", "the PNG to write"),
    kZoom,
};
const options::Row kImportRows[] = {
    options::text("out", "FILE.txt", "the picture file to write"),
};

// Without the option the zoom is 1. std::stoi throws on text that is not a number and nothing here
// catches that, so the value must already have passed the option parser.
int zoomOf(const options::Parsed& args) { return std::stoi(args.last("zoom").value_or("1")); }

// Writes page 0 to the files asked for; false (and a message) if one fails.
bool writeOutputs(const Page& page, const std::string& dump, const std::string& png, int zoom) {
  try {
    // An empty name means that output was not asked for. The picture file goes first, so it stays
    // on disk if the PNG then fails.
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
  // Fixed notation can be long: the largest single has 39 digits before the point. The value must
  // stay a float, since the shortest text is chosen for the argument's type: 0.1 passed on as a
  // double would print as 0.10000000149011612.
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc{}) return "?";
  return std::string(buffer, end);
}

// Backslashes and quotes get a backslash so that the closing quote is unambiguous: a"b is printed
// as "a\"b". All other bytes, line breaks included, pass unchanged.
std::string escapedItem(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

// The strings are drawn in order on one Platform, stopping at the first that fails. With no
// strings at all the fresh page is written as it is.
int commandDraw(const options::Parsed& args) {
  const std::string dump = args.last("dump").value_or(""), png = args.last("png").value_or("");
  const int zoom = zoomOf(args);
  const std::vector<std::string>& strings = args.operands;
  if (dump.empty() && png.empty()) return usageError(kDraw, "needs --dump or --png");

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
  // A failed write has already printed its own message, so only the status is returned, and it
  // takes precedence over a drawing fault. A fault still gives a failure status even though the
  // files were written.
  if (!writeOutputs(platform.page(0), dump, png, zoom)) return kExitFailure;
  if (fault) return failure(*fault);
  return kExitOk;
}

int commandPicture(const options::Parsed& args) {
  const std::string& input = args.operands[0];
  const std::string png = args.last("png").value_or("");
  const int zoom = zoomOf(args);
  if (png.empty()) return usageError(kPicture, "needs --png");

  Page page;
  // ImageFileMissing derives from ImageError, so its handler must stay first; otherwise the
  // general one would catch it and the File not found message would never be used.
  try {
    page = image::readPictureFile(input);
  } catch (const image::ImageFileMissing&) {
    return failure(failureMessage(Failure::FileNotFound));
  } catch (const image::ImageError& e) {
    return failure(e.what());
  }
  return writeOutputs(page, "", png, zoom) ? kExitOk : kExitFailure;
}

int commandImport(const options::Parsed& args) {
  const std::string& input = args.operands[0];
  const std::string output = args.last("out").value_or("");
  if (output.empty()) return usageError(kImport, "needs --out");

  Page page;
  try {
    page = image::readPng(input);
  } catch (const image::ImageFileMissing&) {
    return failure(failureMessage(Failure::FileNotFound));
  } catch (const image::ImageError& e) {
    return failure(e.what());
  }
  // The empty PNG name skips that output, so the zoom of 1 has no effect here.
  return writeOutputs(page, output, "", 1) ? kExitOk : kExitFailure;
}

int commandRead(const options::Parsed& args) {
  const std::filesystem::path file = args.operands[0];
  const std::string& items = args.operands[1];
  // A path ending in a separator, such as data/, has an empty filename.
  if (file.filename().empty()) return usageError(kRead, "needs a file, not a folder");
  // Checked before the file is opened, so a SPEC like "nsx" reads nothing. An empty SPEC passes,
  // and the file is just opened and closed.
  if (items.find_first_not_of("ns") != std::string::npos)
    return usageError(kRead, "SPEC is n for a number and s for a string, in order");

  HeadlessHost host;
  PlatformOptions options{.pacing = false};
  // The platform gets the folder and openInput only the bare name. A name without a folder has an
  // empty parent path, which is replaced by the current directory.
  options.directory = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  Platform platform(host, options);
  try {
    platform.openInput(file.filename().string());
    for (const char item : items) {
      if (item == 'n') {
        // Each item is printed as soon as it is read, so those before a failure still come out.
        std::printf("n %s\n", shortestDecimal(platform.readNumber()).c_str());
      } else {
        // Written whole: a string item may hold any byte, NUL included.
        const std::string line = "s " + escapedItem(platform.readString()) + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
      }
    }
    // Closing stays inside the try block so that a ProgramFailure raised here is reported like one
    // from reading.
    platform.closeFile();
  } catch (const ProgramFailure& e) {
    // Pushes out the buffered items before the message goes to standard error, which keeps them in
    // order when both streams go to the same place.
    std::fflush(stdout);
    return failure(e.what());
  }
  return kExitOk;
}

}  // namespace

// The minimum of 0 lets draw run without strings, which writes a blank page.
const Command kDraw{"draw", kDrawRows, "DRAWSTRING...", 0, options::kAnyNumber,
                    "draws the strings on a fresh page and writes it (--dump or --png)", commandDraw};
const Command kPicture{"picture", kPictureRows, "FILE.txt", 1, 1, "a picture file as PNG", commandPicture};
const Command kImport{"import", kImportRows, "IN.png", 1, 1, "a PNG as a picture file", commandImport};
// Exactly two operands are required, which is what lets commandRead take operands[0] and
// operands[1] unchecked. The empty braces mean the command has no options.
const Command kRead{"read", {}, "FILE SPEC", 2, 2, "reads items of a data file (SPEC: n a number, s a string)",
                    commandRead};

}  // namespace krav::tool
