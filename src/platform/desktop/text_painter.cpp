/*
 * Turns label texts into white textures with SDL_ttf and caches them under a key of size, box,
 * alignment and text. Render finds or makes the texture and stamps it with the current frame;
 * EndFrame, called once after all the labels are drawn, drops what has gone unused and advances
 * the counter. A returned texture stays valid until that EndFrame, because texts stamped in the
 * current frame are not erased.
 */
#include "platform/desktop/text_painter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <system_error>

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/core/log.h"
#include "platform/desktop/gpu.h"

namespace vd {
namespace {

// Tried in this order; the first file that exists is used.
const char* const kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
    "/usr/local/share/fonts/DejaVuSans.ttf",
};

// Frames a text may go undrawn before it is let go.
constexpr std::uint64_t kUnusedFrames = 120;

}  // namespace

struct TextPainter::Text {
  std::unique_ptr<Texture> texture;  // null for a text that draws nothing
  std::uint64_t used = 0;            // the frame it was last drawn in
  int pixel_size = 0;
};

TextPainter::TextPainter() {
  for (const char* file : kFontFiles) {
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
      font_file_ = file;
      break;
    }
  }
  if (font_file_.empty())
    Log::Error("Window: the DejaVu Sans font is not installed (fonts-dejavu-core)");
}

TextPainter::~TextPainter() {
  texts_.clear();
  if (font_ != nullptr)
    TTF_CloseFont(font_);
}

// A font size of -1 marks a font that could not be opened, so the attempt and its error line are
// not repeated for each text.
TTF_Font* TextPainter::Font(int pixel_size) {
  if (font_ == nullptr) {
    if (font_size_ < 0)
      return nullptr;  // could not be opened before
    font_ = TTF_OpenFont(font_file_.c_str(), pixel_size);
    if (font_ == nullptr) {
      Log::Error(std::string("Window: cannot open the font: ") + TTF_GetError());
      font_size_ = -1;
      return nullptr;
    }
    font_size_ = pixel_size;
  } else if (pixel_size != font_size_) {
    if (TTF_SetFontSize(font_, pixel_size) != 0) {
      Log::Error(std::string("Window: cannot size the font: ") + TTF_GetError());
      return nullptr;
    }
    font_size_ = pixel_size;
  }
  return font_;
}

const Texture* TextPainter::Render(const TextLabel& label, glm::vec2 box, float scale) {
  if (label.text.empty() || box.x <= 0.0f || box.y <= 0.0f)
    return nullptr;
  // From here on sizes are in window pixels, so the text is rendered at the resolution it is shown
  // in.
  const int box_w = static_cast<int>(box.x * scale);
  const int box_h = static_cast<int>(box.y * scale);
  // A size that is not finite falls back to 24, since clamping would let NaN through to the
  // rounding.
  const float wanted = std::isfinite(label.size) ? std::clamp(label.size, 1.0f, 400.0f) : 24.0f;
  const int wanted_px = std::max(1, static_cast<int>(std::lround(wanted * scale)));
  const glm::vec2 point = AlignmentPoint(label.alignment);
  const int wrapped_align = point.x < 0.25f   ? TTF_WRAPPED_ALIGN_LEFT
                            : point.x > 0.75f ? TTF_WRAPPED_ALIGN_RIGHT
                                              : TTF_WRAPPED_ALIGN_CENTER;
  // The text comes last, so spaces or digits in it cannot be confused with the numbers before it.
  // Colour is left out because it is applied when drawing.
  const std::string key = std::to_string(wanted_px) + ' ' + std::to_string(box_w) + ' ' +
                          std::to_string(box_h) + ' ' + std::to_string(wrapped_align) + ' ' +
                          label.text;
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    auto text = std::make_unique<Text>();
    // Shrinks the text until it fits its box, so nothing spills out of it.
    SDL_Surface* surface = nullptr;
    for (int px = wanted_px;; px = std::max(px * 9 / 10, px - 1)) {
      auto* font = Font(px);
      if (font == nullptr)
        break;
      TTF_SetFontWrappedAlign(font, wrapped_align);
      // The wrap width is at least 1 because SDL_ttf takes 0 to mean wrapping at line breaks only.
      surface =
          TTF_RenderUTF8_Blended_Wrapped(font, label.text.c_str(), SDL_Color{255, 255, 255, 255},
                                         static_cast<Uint32>(std::max(box_w, 1)));
      const bool fits = surface != nullptr && surface->w <= box_w && surface->h <= box_h;
      // At 6 pixels or less the result is kept whether it fits or not, which also ends the loop.
      if (fits || px <= 6) {
        text->pixel_size = px;
        break;
      }
      SDL_FreeSurface(surface);
      surface = nullptr;
    }
    if (surface != nullptr) {
      if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0)) {
        // The surface may pad its rows, so the row length comes from the pitch: 4 bytes to a
        // pixel.
        text->texture = std::make_unique<Texture>(static_cast<const unsigned char*>(rgba->pixels),
                                                  rgba->w, rgba->h, rgba->pitch / 4);
        SDL_FreeSurface(rgba);
      }
      SDL_FreeSurface(surface);
    }
    // Stored even when rendering failed; the null texture keeps the costly loop from running again
    // for the same key.
    it = texts_.emplace(key, std::move(text)).first;
  }
  Text& text = *it->second;
  text.used = frame_;
  // A label seen for the first time has an empty entry here, which matches no key, so nothing is
  // erased for it.
  std::string& before = shown_[&label];
  if (before != key) {
    // Unless another label drew it this frame.
    const auto old = texts_.find(before);
    if (old != texts_.end() && old->second->used != frame_)
      texts_.erase(old);
    before = key;
  }
  return text.texture.get();
}

void TextPainter::EndFrame() {
  // A text last used in frame 10 goes at the end of frame 131, when the difference first exceeds
  // 120.
  for (auto it = texts_.begin(); it != texts_.end();)
    it = frame_ - it->second->used > kUnusedFrames ? texts_.erase(it) : std::next(it);
  // Runs after the erasing above, so labels whose text has just gone are forgotten too, including
  // labels that no longer exist.
  std::erase_if(shown_, [this](const auto& entry) { return !texts_.contains(entry.second); });
  ++frame_;
}

}  // namespace vd
