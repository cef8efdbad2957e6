// The software renderer's scaling: the sharp enlargement and the one linear
// step done together on the CPU, with SSE2 where the processor has it.
#include "host/sdl/sharp_scaler.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>

namespace krav {

namespace {
// a and b mixed per channel, b with weight w of 256.
inline std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  const std::uint32_t v = 256 - w;
  const std::uint32_t rb = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  const std::uint32_t g = (((a & 0x00FF00u) * v + (b & 0x00FF00u) * w) >> 8) & 0x00FF00u;
  return 0xFF000000u | rb | g;
}

// Two rows mixed as `mix` does, four pixels at a time where the processor
// can: each channel widened to 16 bits, where a * (256 - w) + b * w still fits.
void mixRow(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, std::size_t n, std::uint32_t w) {
  std::size_t x = 0;
#if defined(__SSE2__)
  const __m128i keep = _mm_set1_epi16(static_cast<short>(256 - w));
  const __m128i take = _mm_set1_epi16(static_cast<short>(w));
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; x + 4 <= n; x += 4) {
    const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
    const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
    const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pa, zero), keep),
                                                    _mm_mullo_epi16(_mm_unpacklo_epi8(pb, zero), take)),
                                      8);
    const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pa, zero), keep),
                                                    _mm_mullo_epi16(_mm_unpackhi_epi8(pb, zero), take)),
                                      8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(_mm_packus_epi16(lo, hi), alpha));
  }
#endif
  for (; x < n; ++x) out[x] = mix(a[x], b[x], w);
}
}  // namespace

// Where the linear step samples the k-times picture for each of `to` pixels,
// as the one or two picture pixels it falls between.
std::vector<SharpScaler::Tap> SharpScaler::taps(int from, int to, int k) {
  std::vector<Tap> out(static_cast<std::size_t>(std::max(to, 0)));
  const double enlarged = static_cast<double>(from) * k;
  for (int o = 0; o < to; ++o) {
    double u = (o + 0.5) * enlarged / to - 0.5;
    if (u < 0) u = 0;
    const auto i0 = static_cast<long>(u);
    const long i1 = std::min<long>(i0 + 1, static_cast<long>(enlarged) - 1);
    const int s0 = static_cast<int>(i0 / k), s1 = static_cast<int>(i1 / k);
    int weight = s0 == s1 ? 0 : static_cast<int>(std::lround((u - static_cast<double>(i0)) * 256));
    Tap t{s0, s1, weight};
    if (weight >= 256) t = {s1, s1, 0};
    out[static_cast<std::size_t>(o)] = t;
  }
  return out;
}

void SharpScaler::resize(int w, int h, int k) {
  w_ = std::max(w, 0);
  h_ = std::max(h, 0);
  k_ = std::max(k, 1);
  columns_ = taps(kScreenWidth, w_, k_);
  rows_ = taps(kScreenHeight, h_, k_);
  nearest_.resize(columns_.size());
  blended_.clear();
  for (std::size_t x = 0; x < columns_.size(); ++x) {
    nearest_[x] = columns_[x].first;
    if (columns_[x].weight != 0) blended_.push_back(static_cast<int>(x));
  }
  widened_.assign(static_cast<std::size_t>(w_) * kScreenHeight, 0);
}

std::pair<int, int> SharpScaler::reach(const std::vector<Tap>& taps, int from, int to) {
  // Both picture pixels of a tap only grow along the output.
  const auto first = std::partition_point(taps.begin(), taps.end(), [&](const Tap& t) { return t.second < from; });
  const auto end = std::partition_point(first, taps.end(), [&](const Tap& t) { return t.first < to; });
  return {static_cast<int>(first - taps.begin()), static_cast<int>(end - taps.begin())};
}

void SharpScaler::scale(const std::uint32_t* picture, std::uint32_t* out, std::size_t pitch) {
  scale(picture, out, pitch, ScreenRect{});
}

ViewRect SharpScaler::scale(const std::uint32_t* picture, std::uint32_t* out, std::size_t pitch, ScreenRect part) {
  const int px0 = std::clamp(part.x, 0, kScreenWidth), px1 = std::clamp(part.x + part.w, px0, kScreenWidth);
  const int py0 = std::clamp(part.y, 0, kScreenHeight), py1 = std::clamp(part.y + part.h, py0, kScreenHeight);
  if (px0 == px1 || py0 == py1 || w_ == 0 || h_ == 0) return {};
  const auto [x0, x1] = reach(columns_, px0, px1);
  const auto [y0, y1] = reach(rows_, py0, py1);
  const auto w = static_cast<std::size_t>(w_);
  // The changed rows, widened where they changed: every column from its
  // first picture column, then the few that mix two.
  const auto blendsFrom = std::lower_bound(blended_.begin(), blended_.end(), x0);
  const auto blendsTo = std::lower_bound(blendsFrom, blended_.end(), x1);
  for (int y = py0; y < py1; ++y) {
    const std::uint32_t* in = picture + static_cast<std::size_t>(y) * kScreenWidth;
    std::uint32_t* row = widened_.data() + static_cast<std::size_t>(y) * w;
    const int* nearest = nearest_.data();
    int x = x0;
#if defined(__SSE2__)
    for (; x + 4 <= x1; x += 4)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x),
                       _mm_set_epi32(static_cast<int>(in[nearest[x + 3]]), static_cast<int>(in[nearest[x + 2]]),
                                     static_cast<int>(in[nearest[x + 1]]), static_cast<int>(in[nearest[x]])));
#endif
    for (; x < x1; ++x) row[x] = in[nearest[x]];
    for (auto b = blendsFrom; b != blendsTo; ++b) {
      const Tap& t = columns_[static_cast<std::size_t>(*b)];
      row[*b] = mix(in[t.first], in[t.second], static_cast<std::uint32_t>(t.weight));
    }
  }
  // Every output row that takes from them, over the same columns.
  const auto span = static_cast<std::size_t>(x1 - x0);
  out += static_cast<std::size_t>(y0) * pitch + static_cast<std::size_t>(x0);
  for (int y = y0; y < y1; ++y, out += pitch) {
    const Tap& t = rows_[static_cast<std::size_t>(y)];
    const std::uint32_t* a = widened_.data() + static_cast<std::size_t>(t.first) * w + x0;
    if (t.weight == 0) {
      std::copy(a, a + span, out);
    } else {
      const std::uint32_t* b = widened_.data() + static_cast<std::size_t>(t.second) * w + x0;
      mixRow(a, b, out, span, static_cast<std::uint32_t>(t.weight));
    }
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace krav
