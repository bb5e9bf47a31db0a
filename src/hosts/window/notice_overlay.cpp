#include "hosts/window/notice_overlay.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "platform/font.h"

namespace vorlix {

namespace {

constexpr std::uint32_t kText = 0xFFFF55;    // the game's yellow
constexpr std::uint32_t kBack = 0x000000;    // on black
constexpr std::uint32_t kBorder = 0xAAAAAA;  // framed in the game's grey
constexpr int kGlyph = 8;
constexpr int kLineHeight = 10;  // font pixels from one line to the next
constexpr int kPadding = 3;      // font pixels between the frame and the text
constexpr int kMargin = 4;       // font pixels between the box and the picture's edge

// A font pixel as many window pixels as the picture has to 240 of its height, so that a
// character stands as tall as four fifths of the game's own: 32 pixels at 960 rows, never
// below one.
int fontScale(const PixelRect& picture) {
  return std::max(1, picture.h / 240);
}

// The box stands on the picture's row 192 of 200: above the message row, where the game's
// prompts are.
constexpr int kFootRow = 192;
constexpr int kScreenRows = 200;

// `text` cut into lines of at most `columns` characters, at blanks where it can be.
void wrap(std::string_view text, std::size_t columns, std::vector<std::string>& lines) {
  while (text.size() > columns) {
    std::size_t cut = text.rfind(' ', columns);
    if (cut == std::string_view::npos || cut == 0) {
      lines.emplace_back(text.substr(0, columns));
      text.remove_prefix(columns);
      continue;
    }
    lines.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut + 1);
  }
  lines.emplace_back(text);
}

}  // namespace

std::optional<NoticeBox> noticeBox(const std::vector<std::string>& notices,
                                   const PixelRect& picture, int windowWidth, int windowHeight) {
  if (notices.empty() || picture.w <= 0 || picture.h <= 0) {
    return std::nullopt;
  }
  const int s = fontScale(picture);
  const int frame = kPadding + 1;  // the frame is one font pixel
  const int room = std::min(picture.w, windowWidth) / s - 2 * (frame + kMargin);
  if (room < kGlyph) {
    return std::nullopt;
  }
  std::vector<std::string> lines;
  for (const std::string& notice : notices) {
    wrap(notice, static_cast<std::size_t>(room / kGlyph), lines);
  }
  std::size_t longest = 0;
  for (const std::string& line : lines) {
    longest = std::max(longest, line.size());
  }
  const int textW = static_cast<int>(longest) * kGlyph;
  const int textH = static_cast<int>(lines.size()) * kLineHeight - (kLineHeight - kGlyph);
  NoticeBox box;
  box.scale = s;
  box.place.w = (textW + 2 * frame) * s;
  box.place.h = (textH + 2 * frame) * s;
  box.place.x = picture.x + (picture.w - box.place.w) / 2;
  box.place.y = picture.y + picture.h * kFootRow / kScreenRows - box.place.h;
  box.place.x = std::clamp(box.place.x, 0, std::max(0, windowWidth - box.place.w));
  box.place.y = std::clamp(box.place.y, 0, std::max(0, windowHeight - box.place.h));
  const int w = box.place.w / s;
  const int h = box.place.h / s;
  // Drawn at one pixel a font pixel first, then blown up.
  std::vector<std::uint32_t> small(static_cast<std::size_t>(w) * static_cast<std::size_t>(h),
                                   kBack);
  const auto at = [&](int x, int y) -> std::uint32_t& {
    return small[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                 static_cast<std::size_t>(x)];
  };
  for (int x = 0; x < w; ++x) {
    at(x, 0) = kBorder;
    at(x, h - 1) = kBorder;
  }
  for (int y = 0; y < h; ++y) {
    at(0, y) = kBorder;
    at(w - 1, y) = kBorder;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // Each line centred in the box.
    const int left = frame + (textW - static_cast<int>(line.size()) * kGlyph) / 2;
    const int top = frame + static_cast<int>(i) * kLineHeight;
    for (std::size_t c = 0; c < line.size(); ++c) {
      const auto& rows = glyphRows(static_cast<unsigned char>(line[c]));
      for (int y = 0; y < kGlyph; ++y) {
        for (int x = 0; x < kGlyph; ++x) {
          if ((rows[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0) {
            at(left + static_cast<int>(c) * kGlyph + x, top + y) = kText;
          }
        }
      }
    }
  }
  box.pixels.resize(static_cast<std::size_t>(box.place.w) * static_cast<std::size_t>(box.place.h));
  for (int y = 0; y < box.place.h; ++y) {
    for (int x = 0; x < box.place.w; ++x) {
      box.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(box.place.w) +
                 static_cast<std::size_t>(x)] = at(x / s, y / s);
    }
  }
  return box;
}

void drawNoticeBox(const NoticeBox& box, std::uint32_t* target, int pitch, int width, int height) {
  const int x0 = std::max(0, box.place.x);
  const int x1 = std::min(width, box.place.x + box.place.w);
  for (int y = std::max(0, box.place.y); y < std::min(height, box.place.y + box.place.h); ++y) {
    if (x1 <= x0) {
      return;
    }
    const std::uint32_t* from = &box.pixels[static_cast<std::size_t>(y - box.place.y) *
                                                static_cast<std::size_t>(box.place.w) +
                                            static_cast<std::size_t>(x0 - box.place.x)];
    std::copy(from, from + (x1 - x0), target + static_cast<std::ptrdiff_t>(y) * pitch + x0);
  }
}

}  // namespace vorlix
