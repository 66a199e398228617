// Text labels as pictures: DejaVu Sans, wrapped to the label's box and shrunk until it fits, each
// kept while it is drawn and until its label shows another text.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "platform/ui/ui.h"

typedef struct _TTF_Font TTF_Font;

namespace vd {

struct Texture;

class TextPainter {
 public:
  // Finds the font (an error line when it is not installed); needs the context current.
  TextPainter();
  ~TextPainter();
  TextPainter(const TextPainter&) = delete;
  TextPainter& operator=(const TextPainter&) = delete;

  bool ok() const { return !font_file_.empty(); }

  // `label`'s text in a box of `box` canvas pixels shown at `scale` window pixels each, or null
  // when it draws nothing.
  const Texture* Render(const TextLabel& label, glm::vec2 box, float scale);
  // Lets go of the texts not drawn for a while.
  void EndFrame();

 private:
  struct Text;
  TTF_Font* Font(int pixel_size);

  std::string font_file_;
  TTF_Font* font_ = nullptr;  // one face, set to each size in turn
  int font_size_ = 0;
  std::map<std::string, std::unique_ptr<Text>> texts_;
  // The text each label last drew, by label: a clock or a speed's old numbers go at once.
  std::map<const TextLabel*, std::string> shown_;
  std::uint64_t frame_ = 1;
};

}  // namespace vd
