// Turns the glyph grids into the letter file. A glyph's pixels are covered by
// straight runs in the eight directions of the drawing language; the order in
// which the runs are drawn, their direction and the pen moves between them
// are chosen to give the shortest DrawString. A move between runs is drawn
// when every pixel on its way is ink anyway, and a blank move otherwise.
#include "tools/assetgen/letter_file.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace krav::assetgen {

namespace {

using Ink = std::set<GlyphPixel>;

constexpr int kMaxRuns = 16;

struct Direction {
  int dx, dy;
  char letter;
};
constexpr Direction kDirections[] = {
    {0, -1, 'U'}, {0, 1, 'D'}, {-1, 0, 'L'}, {1, 0, 'R'},
    {1, -1, 'E'}, {1, 1, 'F'}, {-1, 1, 'G'}, {-1, -1, 'H'},
};

int sign(int v) { return (v > 0) - (v < 0); }

bool aligned(int dx, int dy) { return dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy); }

char letterFor(int dx, int dy) {
  for (const Direction& d : kDirections)
    if (d.dx == sign(dx) && d.dy == sign(dy)) return d.letter;
  throw std::logic_error("no direction for a zero move");
}

// One move along a direction; the count is left out when it is 1.
std::string moveText(int dx, int dy, bool blank) {
  const int n = std::max(std::abs(dx), std::abs(dy));
  std::string s;
  if (blank) s += 'B';
  s += letterFor(dx, dy);
  if (n != 1) s += std::to_string(n);
  return s;
}

bool lineInked(const Ink& ink, GlyphPixel from, GlyphPixel to) {
  const int sx = sign(to.x - from.x), sy = sign(to.y - from.y);
  for (GlyphPixel p = from;; p = {p.x + sx, p.y + sy}) {
    if (!ink.contains(p)) return false;
    if (p == to) return true;
  }
}

// A way of the pen between two points and whether its last move draws, so
// that the point it reaches is already ink.
struct Way {
  std::string text;
  bool endsDrawn = false;
};

Way leg(const Ink& ink, GlyphPixel from, GlyphPixel to) {
  if (from == to) return {};
  const bool drawn = lineInked(ink, from, to);
  return {moveText(to.x - from.x, to.y - from.y, !drawn), drawn};
}

Way operator+(const Way& a, const Way& b) {
  if (b.text.empty()) return a;
  return {a.text + b.text, b.endsDrawn};
}

// The pen from one point to another: one move when the two are on a line
// of the language, else a diagonal and a straight move in the better order.
Way travel(const Ink& ink, GlyphPixel from, GlyphPixel to) {
  const int dx = to.x - from.x, dy = to.y - from.y;
  if (aligned(dx, dy)) return leg(ink, from, to);
  const int d = std::min(std::abs(dx), std::abs(dy));
  const GlyphPixel viaDiagonal{from.x + sign(dx) * d, from.y + sign(dy) * d};
  const GlyphPixel viaStraight{from.x + dx - sign(dx) * d, from.y + dy - sign(dy) * d};
  Way a = leg(ink, from, viaDiagonal) + leg(ink, viaDiagonal, to);
  Way b = leg(ink, from, viaStraight) + leg(ink, viaStraight, to);
  return b.text.size() < a.text.size() ? b : a;
}

struct Run {
  GlyphPixel a, b;  // a == b for a single pixel
};

std::string runText(GlyphPixel from, GlyphPixel to) {
  // A move of no length draws the pixel under the pen.
  if (from == to) return "U0";
  return moveText(to.x - from.x, to.y - from.y, false);
}

// Covers the pixels with maximal runs, taking first the run that covers
// most pixels not yet covered (straight before diagonal on a tie).
std::vector<Run> coverWithRuns(const Ink& ink) {
  struct Candidate {
    Run run;
    std::vector<GlyphPixel> pixels;
    bool diagonal;
  };
  static constexpr Direction kRunDirections[] = {{1, 0, 'R'}, {0, 1, 'D'}, {1, 1, 'F'}, {1, -1, 'E'}};
  std::vector<Candidate> candidates;
  for (const Direction& d : kRunDirections) {
    for (const GlyphPixel& start : ink) {
      if (ink.contains({start.x - d.dx, start.y - d.dy})) continue;
      Candidate c{{start, start}, {}, d.dx != 0 && d.dy != 0};
      for (GlyphPixel p = start; ink.contains(p); p = {p.x + d.dx, p.y + d.dy}) {
        c.pixels.push_back(p);
        c.run.b = p;
      }
      candidates.push_back(std::move(c));
    }
  }
  std::vector<Run> runs;
  Ink covered;
  while (covered.size() < ink.size()) {
    const Candidate* best = nullptr;
    std::size_t bestNew = 0;
    for (const Candidate& c : candidates) {
      const auto fresh = static_cast<std::size_t>(
          std::count_if(c.pixels.begin(), c.pixels.end(), [&](GlyphPixel p) { return !covered.contains(p); }));
      if (fresh == 0) continue;
      const bool better = !best || fresh > bestNew ||
                          (fresh == bestNew && best->diagonal && !c.diagonal) ||
                          (fresh == bestNew && best->diagonal == c.diagonal && c.pixels.size() > best->pixels.size());
      if (better) {
        best = &c;
        bestNew = fresh;
      }
    }
    runs.push_back(best->run);
    covered.insert(best->pixels.begin(), best->pixels.end());
  }
  return runs;
}

// Draws a DrawString of the moves written here and returns the pixels it
// inks and where it leaves the pen: the generator's own check of its output.
std::pair<Ink, GlyphPixel> trace(std::string_view s) {
  Ink drawn;
  GlyphPixel pen{0, 0};
  std::size_t i = 0;
  while (i < s.size()) {
    bool blank = false, back = false;
    for (; s[i] == 'B' || s[i] == 'N'; ++i) (s[i] == 'B' ? blank : back) = true;
    const char letter = s[i++];
    int n = 0;
    bool digits = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, digits = true) n = n * 10 + (s[i] - '0');
    if (!digits) n = 1;
    const auto d = std::find_if(std::begin(kDirections), std::end(kDirections),
                                [&](const Direction& x) { return x.letter == letter; });
    const GlyphPixel to{pen.x + d->dx * n, pen.y + d->dy * n};
    if (!blank)
      for (int k = 0; k <= n; ++k) drawn.insert({pen.x + d->dx * k, pen.y + d->dy * k});
    if (!back) pen = to;
  }
  return {drawn, pen};
}

std::string trimmed(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return "";
  const auto e = s.find_last_not_of(" \t\r");
  return std::string(s.substr(b, e - b + 1));
}

[[noreturn]] void fault(int line, const std::string& what) {
  throw GlyphSourceError("glyph source line " + std::to_string(line) + ": " + what);
}

}  // namespace

bool isAccentMark(int index) { return index >= 60 && index <= 63; }

GlyphPixel glyphEnd(int index) { return isAccentMark(index) ? GlyphPixel{0, 0} : GlyphPixel{6, 0}; }

bool insideCell(int index, GlyphPixel p) {
  if (p.x < 0 || p.x > 5) return false;
  return isAccentMark(index) ? (p.y >= kMarkTopRow && p.y <= kMarkBottomRow) : (p.y >= kInkTopRow && p.y <= kInkBottomRow);
}

std::vector<GlyphSource> parseGlyphSource(std::string_view text) {
  std::vector<GlyphSource> glyphs;
  std::set<int> rowsSeen;
  int lineNumber = 0;
  std::istringstream in{std::string(text)};
  for (std::string raw; std::getline(in, raw);) {
    ++lineNumber;
    const std::string line = trimmed(raw);
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    if (line.starts_with("glyph ")) {
      std::string keyword;
      GlyphSource g;
      if (!(words >> keyword >> g.index)) fault(lineNumber, "expected \"glyph INDEX NAME\"");
      std::getline(words >> std::ws, g.name);
      const int expected = static_cast<int>(glyphs.size());
      if (g.index != expected) fault(lineNumber, "glyph " + std::to_string(expected) + " expected here");
      glyphs.push_back(std::move(g));
      rowsSeen.clear();
      continue;
    }
    if (glyphs.empty()) fault(lineNumber, "a row before the first glyph");
    GlyphSource& g = glyphs.back();
    int row = 0;
    std::string cells, extra;
    if (!(words >> row >> cells) || (words >> extra)) fault(lineNumber, "expected \"ROW PIXELS\"");
    if (!rowsSeen.insert(row).second) fault(lineNumber, "row " + std::to_string(row) + " given twice");
    for (std::size_t x = 0; x < cells.size(); ++x) {
      if (cells[x] == '.') continue;
      if (cells[x] != '#') fault(lineNumber, "pixels are '#' or '.'");
      const GlyphPixel p{static_cast<int>(x), row};
      if (!insideCell(g.index, p)) fault(lineNumber, "ink outside the glyph's cell");
      g.pixels.push_back(p);
    }
  }
  if (glyphs.size() != kLetterGlyphs) fault(lineNumber, "66 glyphs expected");
  for (GlyphSource& g : glyphs) std::sort(g.pixels.begin(), g.pixels.end());
  return glyphs;
}

std::string glyphDrawString(const GlyphSource& glyph) {
  const Ink ink(glyph.pixels.begin(), glyph.pixels.end());
  const std::vector<Run> runs = coverWithRuns(ink);
  const int n = static_cast<int>(runs.size());
  if (n > kMaxRuns) throw GlyphSourceError("glyph " + std::to_string(glyph.index) + " needs too many strokes");
  const GlyphPixel end = glyphEnd(glyph.index);

  // Points: 0 the start, 1 + 2r and 2 + 2r the two ends of run r.
  const int points = 1 + 2 * n;
  std::vector<GlyphPixel> at(static_cast<std::size_t>(points), GlyphPixel{0, 0});
  for (int r = 0; r < n; ++r) {
    at[static_cast<std::size_t>(1 + 2 * r)] = runs[static_cast<std::size_t>(r)].a;
    at[static_cast<std::size_t>(2 + 2 * r)] = runs[static_cast<std::size_t>(r)].b;
  }
  auto point = [&](int i) { return at[static_cast<std::size_t>(i)]; };
  std::vector<Way> ways(static_cast<std::size_t>(points * points));
  for (int i = 0; i < points; ++i)
    for (int j = 0; j < points; ++j) ways[static_cast<std::size_t>(i * points + j)] = travel(ink, point(i), point(j));

  // The text that takes the pen from point `pen` to the run end `from` and
  // draws the run to `to`. A run of one pixel needs no move of its own when
  // the pen reached it drawing, or stands on it after drawing something.
  auto piece = [&](int pen, int from, int to, bool back) {
    const Way& way = ways[static_cast<std::size_t>(pen * points + from)];
    if (point(from) == point(to)) {
      const bool inked = way.text.empty() ? pen != 0 : way.endsDrawn;
      return inked ? way.text : way.text + runText(point(from), point(to));
    }
    return way.text + (back ? "N" : "") + runText(point(from), point(to));
  };

  // Shortest string over (runs drawn, pen point), runs taken in any order
  // and either direction, each with or without the N prefix.
  struct Step {
    int cost = INT_MAX;
    int previous = -1;  // state index
    int from = 0, to = 0;
    bool back = false;
  };
  const int full = (1 << n) - 1;
  std::vector<Step> best(static_cast<std::size_t>((full + 1) * points));
  auto state = [&](int mask, int pen) { return static_cast<std::size_t>(mask * points + pen); };
  best[state(0, 0)].cost = 0;
  for (int mask = 0; mask <= full; ++mask) {
    for (int pen = 0; pen < points; ++pen) {
      const Step& here = best[state(mask, pen)];
      if (here.cost == INT_MAX) continue;
      for (int r = 0; r < n; ++r) {
        if (mask & (1 << r)) continue;
        for (int flip = 0; flip < 2; ++flip) {
          const int from = 1 + 2 * r + flip, to = 2 + 2 * r - flip;
          for (int back = 0; back < 2; ++back) {
            if (back && point(from) == point(to)) continue;
            const int cost = here.cost + static_cast<int>(piece(pen, from, to, back == 1).size());
            Step& there = best[state(mask | (1 << r), back ? from : to)];
            if (cost < there.cost) there = {cost, static_cast<int>(state(mask, pen)), from, to, back == 1};
          }
        }
      }
    }
  }
  int last = -1, lastCost = INT_MAX;
  for (int pen = 0; pen < points; ++pen) {
    const Step& s = best[state(full, pen)];
    if (s.cost == INT_MAX) continue;
    const int total = s.cost + static_cast<int>(travel(ink, point(pen), end).text.size());
    if (total < lastCost) {
      lastCost = total;
      last = pen;
    }
  }

  std::vector<std::string> pieces{travel(ink, point(last), end).text};
  for (std::size_t s = state(full, last); best[s].previous >= 0; s = static_cast<std::size_t>(best[s].previous)) {
    const Step& step = best[s];
    pieces.push_back(piece(step.previous % points, step.from, step.to, step.back));
  }
  std::string out;
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) out += *it;

  const auto [drawn, pen] = trace(out);
  if (drawn != ink || pen != end)
    throw std::logic_error("glyph " + std::to_string(glyph.index) + " was not reproduced by " + out);
  return out;
}

std::string letterFileText(const std::vector<GlyphSource>& glyphs) {
  std::string out;
  for (const GlyphSource& g : glyphs) {
    const std::string s = glyphDrawString(g);
    // A comma would end an unquoted item early; such a string is quoted.
    out += s.find(',') == std::string::npos ? s : "\"" + s + "\"";
    out += "\r\n";
  }
  return out;
}

void writeLetterFile(const std::filesystem::path& source, const std::filesystem::path& out) {
  std::ifstream in(source, std::ios::binary);
  if (!in) throw GlyphSourceError("cannot read " + source.string());
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string file = letterFileText(parseGlyphSource(text));
  std::ofstream o(out, std::ios::binary);
  o << file;
  if (!o.flush()) throw GlyphSourceError("cannot write " + out.string());
}

}  // namespace krav::assetgen
