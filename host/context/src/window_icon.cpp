// The default window icon, drawn here: a blue rounded square with a white "V" whose right arm
// rises past the left one, like a chart going up. Computed at compile time.

#include <array>
#include <cstdint>

#include <vantrel/context/app_context.hpp>

namespace vantrel::context {

namespace {

constexpr int kSize = 32;
// 4 by 4 gives 16 samples per pixel, so coverage moves in steps of 1/16.
constexpr int kSamples = 4;  // per axis, for smooth edges

struct Point {
  double x, y;
};

constexpr double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
constexpr double abs_of(double v) { return v < 0 ? -v : v; }
constexpr double max_of(double a, double b) { return a > b ? a : b; }

// Measures how far the point lies beyond the inner 17 by 17 square (15.5 - 7 = 8.5 each way from
// the centre) and accepts up to one radius. The shape spans 0.5 to 31.5.
constexpr bool in_rounded_square(Point p) {
  constexpr double kHalf = 15.5, kRadius = 7.0, kCentre = 16.0;
  const double dx = max_of(abs_of(p.x - kCentre) - (kHalf - kRadius), 0);
  const double dy = max_of(abs_of(p.y - kCentre) - (kHalf - kRadius), 0);
  return dx * dx + dy * dy <= kRadius * kRadius;
}

constexpr bool near_segment(Point p, Point a, Point b, double half_width) {
  const double vx = b.x - a.x, vy = b.y - a.y;
  // Position of the nearest point along the segment, clamped to its ends, which gives round caps.
  // The two end points must differ, or this divides by zero.
  const double t = clamp01(((p.x - a.x) * vx + (p.y - a.y) * vy) / (vx * vx + vy * vy));
  const double dx = p.x - (a.x + t * vx), dy = p.y - (a.y + t * vy);
  return dx * dx + dy * dy <= half_width * half_width;
}

constexpr bool in_mark(Point p) {
  constexpr Point kLeftTop{8.5, 10.0}, kBottom{15.0, 23.5}, kRightTop{24.5, 6.5};
  constexpr double kHalfWidth = 2.3;
  return near_segment(p, kLeftTop, kBottom, kHalfWidth) || near_segment(p, kBottom, kRightTop, kHalfWidth);
}

constexpr std::uint8_t to_byte(double v) { return static_cast<std::uint8_t>(clamp01(v) * 255.0 + 0.5); }

constexpr std::array<std::uint8_t, kSize * kSize * 4> draw() {
  std::array<std::uint8_t, kSize * kSize * 4> px{};
  constexpr double kTop[3] = {0.145, 0.388, 0.922};     // #2563EB
  constexpr double kBottomColour[3] = {0.059, 0.165, 0.420};  // #0F2A6B
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      int inside = 0, mark = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          // Samples sit at the centres of the sub-cells: 0.125, 0.375, 0.625 and 0.875 within the
          // pixel.
          const Point p{x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples};
          if (!in_rounded_square(p)) continue;
          ++inside;
          if (in_mark(p)) ++mark;
        }
      }
      const double coverage = static_cast<double>(inside) / (kSamples * kSamples);
      // A share of the covered samples, not of all 16, so the colour at the edge is not darkened;
      // alpha alone carries the coverage.
      const double white = inside == 0 ? 0 : static_cast<double>(mark) / inside;
      const double t = (y + 0.5) / kSize;
      std::uint8_t* out = &px[static_cast<std::size_t>((y * kSize + x) * 4)];
      for (int c = 0; c < 3; ++c) {
        const double background = kTop[c] + (kBottomColour[c] - kTop[c]) * t;
        // Blends from the gradient towards white: 0 keeps the background, 1 gives 255.
        out[c] = to_byte(background + (1.0 - background) * white);
      }
      // Halfway down the left edge, 8 of 16 samples are inside, so alpha is 128.
      out[3] = to_byte(coverage);
    }
  }
  return px;
}

constexpr std::array<std::uint8_t, kSize * kSize * 4> kIcon = draw();

}  // namespace

// 4096 is 32 * 32 * 4 bytes, RGBA row by row from the top. Another kSize fails to compile until
// this extent changes too.
std::span<const std::uint8_t, 4096> default_window_icon_rgba() { return std::span<const std::uint8_t, 4096>(kIcon); }

}  // namespace vantrel::context
