#include "platform/ui/input_routing.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "support/fixture.h"

namespace vd {
namespace {

class InputRoutingTest : public test::EngineFixture {
 protected:
  InputRoutingTest() { RegisterUiTypes(); }

  // A UI element at `min` with `size` in canvas pixels, placed from the parent's bottom-left.
  SceneObject& Element(const std::string& name, SceneObject* parent, glm::vec2 min,
                       glm::vec2 size) {
    SceneObject& object = engine_.CreateObject(name, parent);
    auto& rect = object.Add<LayoutRect>();
    rect.anchorMin = rect.anchorMax = rect.pivot = {0.0f, 0.0f};
    rect.anchoredPosition = min;
    rect.size = size;
    return object;
  }
  // A button that counts its presses under its object's name in `presses_`.
  Button& ButtonOf(const std::string& name, SceneObject* parent, glm::vec2 min, glm::vec2 size) {
    SceneObject& object = Element(name, parent, min, size);
    auto& button = object.Add<Button>();
    button.onClick.AddListener([this, name] { ++presses_[name]; });
    return button;
  }
  // The name of the button's object, or "none".
  static std::string NameOf(const Button* button) {
    return button != nullptr ? button->object().name() : "none";
  }

  std::map<std::string, int> presses_;
};

// --- which button is under a point ---

// Two panels that overlap, the later one drawn on top, each with a button; the back one's button
// holds a child button of its own.
struct HitCase {
  const char* name;
  glm::vec2 point;
  const char* expected;
  void (*change)(SceneObject& front_panel, Button& over) = nullptr;
};

TEST_F(InputRoutingTest, TheTopMostShownPressableButtonUnderThePointWins) {
  const std::vector<HitCase> cases = {
      {"in the overlap: the front panel's", {350, 200}, "Over"},
      {"only the back panel's", {150, 120}, "Under"},
      {"the child over its parent", {120, 260}, "Inner"},
      {"outside every button", {1000, 600}, "none"},
      {"a rectangle's low edges are in", {300, 150}, "Over"},
      {"its high edges are out", {700, 200}, "none"},
      {"the front button hidden", {350, 200}, "Under",
       [](SceneObject&, Button& over) { over.object().SetShown(false); }},
      {"the front panel hidden", {350, 200}, "Under",
       [](SceneObject& front, Button&) { front.SetShown(false); }},
      {"the front button not interactable", {350, 200}, "Under",
       [](SceneObject&, Button& over) { over.interactable = false; }},
      {"the front panel's group refuses", {350, 200}, "Under",
       [](SceneObject& front, Button&) { front.Add<UIGroup>().interactable = false; }},
      {"a faded group still takes clicks", {350, 200}, "Over",
       [](SceneObject& front, Button&) { front.Add<UIGroup>().alpha = 0.0f; }},
      {"an opaque panel covers the buttons behind it", {150, 120}, "none",
       [](SceneObject& front, Button&) { front.Add<Image>(); }},
      {"its own buttons stay on top of it", {350, 200}, "Over",
       [](SceneObject& front, Button&) { front.Add<Image>(); }},
      {"a see-through panel covers nothing", {150, 120}, "Under",
       [](SceneObject& front, Button&) { front.Add<Image>().color.a = 0.0f; }},
      {"a button's own picture is part of it", {350, 200}, "Over",
       [](SceneObject&, Button& over) { over.object().Add<Image>(); }},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& back = Element("Back", nullptr, {0, 0}, {kCanvasWidth, kCanvasHeight});
    Button& under = ButtonOf("Under", &back, {100, 100}, {400, 200});
    ButtonOf("Inner", &under.object(), {10, 150}, {50, 40});
    SceneObject& front = Element("Front", nullptr, {0, 0}, {kCanvasWidth, kCanvasHeight});
    Button& over = ButtonOf("Over", &front, {300, 150}, {400, 200});
    if (c.change != nullptr)
      c.change(front, over);

    EXPECT_EQ(NameOf(ButtonAt(engine_, c.point)), c.expected);
    engine_.DestroyNow(back);
    engine_.DestroyNow(front);
  }
}

// --- the canvas in windows of other shapes ---

struct WindowCase {
  const char* name;
  glm::ivec2 units;     // the window's size as the pointer reports it
  glm::ivec2 drawable;  // its pixels
  glm::vec2 pointer;    // from the top-left, in window units
  glm::vec2 expected;   // on the canvas, from the bottom-left
  bool on_canvas;
};

TEST_F(InputRoutingTest, PointerPositionsMapOntoTheFittedCanvasAndTheBarsHitNothing) {
  const std::vector<WindowCase> cases = {
      {"the reference size: bottom-left", {1280, 720}, {1280, 720}, {0, 719}, {0, 1}, true},
      {"the reference size: middle", {1280, 720}, {1280, 720}, {640, 360}, {640, 360}, true},
      {"half size", {640, 360}, {640, 360}, {160, 270}, {320, 180}, true},
      {"wide: left edge of the canvas", {1920, 720}, {1920, 720}, {320, 719}, {0, 1}, true},
      {"wide: the left bar", {1920, 720}, {1920, 720}, {100, 360}, {-220, 360}, false},
      {"wide: the right bar", {1920, 720}, {1920, 720}, {1700, 360}, {1380, 360}, false},
      // 900x700: the canvas is 900x506, 97 pixels up from the bottom.
      {"tall: bottom of the canvas", {900, 700}, {900, 700}, {450, 602}, {640, 1.42f}, true},
      {"tall: the top bar", {900, 700}, {900, 700}, {450, 50}, {640, 786.49f}, false},
      {"tall: the bottom bar", {900, 700}, {900, 700}, {450, 650}, {640, -66.84f}, false},
      {"dense screen", {640, 360}, {1280, 720}, {320, 180}, {640, 360}, true},
      {"dense and wide", {960, 360}, {1920, 720}, {170, 350}, {20, 20}, true},
      {"dense and wide: the bar", {960, 360}, {1920, 720}, {150, 350}, {-20, 20}, false},
  };
  // A button over the whole canvas and beyond it on every side: only the canvas part is shown.
  Button& big = ButtonOf("Big", nullptr, {-500, -500}, {kCanvasWidth + 1000, kCanvasHeight + 1000});
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    const glm::vec2 at = PointerOnCanvas(c.pointer, c.units, c.drawable);
    EXPECT_NEAR(at.x, c.expected.x, 0.01f);
    EXPECT_NEAR(at.y, c.expected.y, 0.01f);
    EXPECT_EQ(ButtonAt(engine_, at), c.on_canvas ? &big : nullptr);
  }
}

TEST_F(InputRoutingTest, TheCanvasIsCentredWithBarsOnTheLongSide) {
  struct FitCase {
    glm::ivec2 window;
    CanvasView expected;
  };
  const std::vector<FitCase> cases = {
      {{1280, 720}, {0, 0, 1280, 720, 1.0f}},
      {{1920, 720}, {320, 0, 1280, 720, 1.0f}},
      {{900, 700}, {0, 97, 900, 506, 0.703125f}},
      {{2560, 1440}, {0, 0, 2560, 1440, 2.0f}},
      {{0, 0}, {0, 0, 1, 1, 1.0f / kCanvasWidth}},  // a minimised window divides by nothing
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.window.x << "x" << c.window.y);
    const CanvasView view = CanvasView::Fit(c.window.x, c.window.y);
    EXPECT_EQ(view.x, c.expected.x);
    EXPECT_EQ(view.y, c.expected.y);
    EXPECT_EQ(view.width, c.expected.width);
    EXPECT_EQ(view.height, c.expected.height);
    EXPECT_FLOAT_EQ(view.scale, c.expected.scale);
  }
}

// --- mouse and touch ---

TEST_F(InputRoutingTest, APressNeedsThePointerDownAndUpOnTheSameButton) {
  ButtonOf("Left", nullptr, {100, 100}, {200, 100});
  ButtonOf("Right", nullptr, {400, 100}, {200, 100});
  const glm::vec2 left{150, 150}, right{450, 150}, empty{900, 600};
  UiInputRouter router;

  router.PointerMoved(engine_, left);
  EXPECT_EQ(NameOf(router.look().hovered), "Left");
  EXPECT_EQ(router.look().pressed, nullptr);
  router.PointerDown(engine_, left);
  EXPECT_EQ(NameOf(router.look().pressed), "Left");
  router.PointerUp(engine_, left);
  EXPECT_EQ(router.look().pressed, nullptr);
  // Pressed at the next frame's input step, as every input is.
  EXPECT_EQ(presses_["Left"], 0);
  engine_.Frame();
  EXPECT_EQ(presses_["Left"], 1);

  // Dragged off onto another button, or down on nothing: no press.
  router.PointerDown(engine_, left);
  router.PointerUp(engine_, right);
  router.PointerDown(engine_, empty);
  router.PointerUp(engine_, right);
  engine_.Frame();
  EXPECT_EQ(presses_["Left"], 1);
  EXPECT_EQ(presses_["Right"], 0);

  router.PointerMoved(engine_, empty);
  EXPECT_EQ(router.look().hovered, nullptr);
}

TEST_F(InputRoutingTest, AButtonThatStopsBeingPressableBeforeThePressLandsIsNotPressed) {
  Button& button = ButtonOf("Play", nullptr, {100, 100}, {200, 100});
  UiInputRouter router;
  // Hidden between down and up: the release finds nothing there.
  router.PointerDown(engine_, {150, 150});
  button.object().SetShown(false);
  router.PointerUp(engine_, {150, 150});
  engine_.Frame();
  EXPECT_EQ(presses_["Play"], 0);

  // Made not interactable after the release, before the frame runs the press.
  button.object().SetShown(true);
  router.PointerDown(engine_, {150, 150});
  router.PointerUp(engine_, {150, 150});
  button.interactable = false;
  engine_.Frame();
  EXPECT_EQ(presses_["Play"], 0);
}

// --- the game controller's focus ---

struct FocusCase {
  const char* name;
  std::vector<int> moves;
  const char* expected;
};

TEST_F(InputRoutingTest, TheFocusStepsThroughPressableButtonsInDrawingOrderAndWraps) {
  const std::vector<FocusCase> cases = {
      {"forwards from none: the first", {1}, "A"},
      {"back from none: the last", {-1}, "C"},
      {"forwards twice", {1, 1}, "B"},
      {"forwards past the last wraps to the first", {1, 1, 1, 1}, "A"},
      {"back past the first wraps to the last", {1, -1}, "C"},
      {"a long step wraps round", {1, 7}, "B"},
      {"a long step back wraps round", {1, -5}, "B"},
  };
  // Only A, B and C may be pressed; the others are skipped by the focus.
  SceneObject& panel = Element("Panel", nullptr, {0, 0}, {kCanvasWidth, kCanvasHeight});
  ButtonOf("A", &panel, {0, 0}, {50, 50});
  ButtonOf("Hidden", &panel, {60, 0}, {50, 50}).object().SetShown(false);
  ButtonOf("B", &panel, {120, 0}, {50, 50});
  ButtonOf("Off", &panel, {180, 0}, {50, 50}).interactable = false;
  SceneObject& refused = Element("Refused", &panel, {0, 100}, {300, 100});
  refused.Add<UIGroup>().interactable = false;
  ButtonOf("InRefused", &refused, {0, 0}, {50, 50});
  ButtonOf("C", &panel, {240, 0}, {50, 50});
  for (const FocusCase& c : cases) {
    SCOPED_TRACE(c.name);
    UiInputRouter router;
    for (int by : c.moves)
      router.MoveFocus(engine_, by);
    EXPECT_EQ(NameOf(router.focused()), c.expected);
  }
}

TEST_F(InputRoutingTest, TheFocusedButtonIsPressedAndShownAsHoveredUntilThePointerMoves) {
  SceneObject& panel = Element("Panel", nullptr, {0, 0}, {kCanvasWidth, kCanvasHeight});
  ButtonOf("Play", &panel, {100, 100}, {100, 50});
  Button& quit = ButtonOf("Quit", &panel, {100, 200}, {100, 50});
  UiInputRouter router;

  // Nothing focused: A presses nothing.
  router.PressFocused(engine_);
  engine_.Frame();
  EXPECT_TRUE(presses_.empty());

  router.PointerMoved(engine_, {150, 225});
  router.MoveFocus(engine_, 1);
  EXPECT_EQ(NameOf(router.look().hovered), "Play");
  router.PressFocused(engine_);
  engine_.Frame();
  EXPECT_EQ(presses_["Play"], 1);
  router.PointerMoved(engine_, {150, 225});
  EXPECT_EQ(NameOf(router.look().hovered), "Quit");

  // The focused button hidden: the focus starts over from the first one.
  router.MoveFocus(engine_, 1);
  ASSERT_EQ(router.focused(), &quit);
  quit.object().SetShown(false);
  router.MoveFocus(engine_, 1);
  EXPECT_EQ(NameOf(router.focused()), "Play");

  // No button left to press: the focus stays where it was.
  panel.SetShown(false);
  router.MoveFocus(engine_, 1);
  EXPECT_EQ(NameOf(router.focused()), "Play");
}

}  // namespace
}  // namespace vd
