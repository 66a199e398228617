/*
 * Checks the canvas UI components against a real engine: when a button press takes effect, how
 * fill and slider values are clamped, where layout rects and grid cells land, and how fields
 * travel to and from JSON. Each test gets a fresh engine over its own scratch directory from the
 * fixture, which also registers the component types before a test body adds one. The value and
 * layout tests keep one component and push a table of cases through it, so each case sets whatever
 * it depends on. The type registry, log echo and audio backend are shared beyond a single engine;
 * the latter two are put back after use.
 */
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/codec.h"
#include "platform/core/engine.h"
#include "platform/core/event_hook.h"
#include "platform/core/log.h"
#include "platform/core/reflection.h"
#include "support/scratch_dir.h"

namespace vd {
namespace {

// A hook target: counts the times its operation ran.
class ClickCounter : public Component {
 public:
  // Read directly by the hook-order test, whose listener copies the count at the moment it runs.
  int hits = 0;
  void Hit() { ++hits; }
  static void Describe(Describer<ClickCounter>& d) {
    // A HookEntry finds its target by these two strings, so they must match the ones the click
    // test puts in its entry.
    d.name("UiTestClickCounter").op("Hit", &ClickCounter::Hit);
  }
};

EngineOptions OptionsFor(const test::ScratchDir& scratch) {
  EngineOptions options;
  options.data_dir = scratch.path();
  return options;
}

// Member order matters here: `echo_` reads the log setting before the constructor body turns echo
// off, and `scratch_` precedes `engine_` because the engine's options take its path. Destruction
// runs in reverse, so the engine is gone before its directory.
class UiTest : public ::testing::Test {
 protected:
  UiTest() {
    Log::SetEcho(false);
    RegisterUiTypes();
    TypeRegistry::Global().Register<ClickCounter>();
  }
  ~UiTest() override { Log::SetEcho(echo_); }

  bool echo_ = Log::echo();
  test::ScratchDir scratch_;
  Engine engine_{OptionsFor(scratch_)};
};

// --- Button ---

struct PressCase {
  const char* name;
  // The defaults describe a button that can be pressed, so a case names only what it changes, and
  // `fires` only when the press should be refused.
  bool button_shown = true;
  bool parent_shown = true;
  bool interactable = true;
  // A UIGroup, interactable or not, on the button's object and on the object two levels up.
  std::optional<bool> own_group = std::nullopt;
  // Empty means no UIGroup is added at all, which is different from a group that refuses. The
  // panel between never gets a group, so the root case shows that the search for groups goes past
  // the direct parent.
  std::optional<bool> root_group = std::nullopt;
  bool audio_paused = false;
  bool fires = true;
};

TEST_F(UiTest, ButtonPressFiresOnlyWhenAPlayerCouldPressIt) {
  const std::vector<PressCase> cases = {
      {.name = "shown and interactable"},
      {.name = "hidden itself", .button_shown = false, .fires = false},
      {.name = "hidden parent", .parent_shown = false, .fires = false},
      {.name = "not interactable", .interactable = false, .fires = false},
      {.name = "own group refuses", .own_group = false, .fires = false},
      {.name = "ancestor group refuses", .root_group = false, .fires = false},
      {.name = "groups that allow", .own_group = true, .root_group = true},
      {.name = "during the audio pause (a pause panel)", .audio_paused = true},
  };
  // Each press that fires clicks, once, on top of anything playing, heard during the pause too.
  auto heard = std::make_shared<NullAudioBackend>();
  // SetAudioBackend hands back the backend it replaces; it is kept so that the end of the test can
  // reinstall it. The new one records plays for the checks below.
  const std::shared_ptr<AudioBackend> before = SetAudioBackend(heard);
  for (const PressCase& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& root = engine_.CreateObject("Root");
    SceneObject& panel = engine_.CreateObject("Panel", &root);
    SceneObject& object = engine_.CreateObject("Button", &panel);
    auto& button = object.Add<Button>();
    button.interactable = c.interactable;
    if (c.own_group)
      object.Add<UIGroup>().interactable = *c.own_group;
    if (c.root_group)
      root.Add<UIGroup>().interactable = *c.root_group;
    object.SetShown(c.button_shown);
    panel.SetShown(c.parent_shown);
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    button.clickSound = AssetPath{"sounds/click.wav"};
    engine_.SetAudioPaused(c.audio_paused);
    // Drops what earlier cases recorded, so the counts below belong to this press alone.
    heard->Clear();

    EXPECT_EQ(button.Press(), c.fires);
    EXPECT_EQ(clicks, c.fires ? 1 : 0);
    // ASSERT rather than EXPECT, because the checks below index the first play and must not run on
    // an empty list.
    ASSERT_EQ(heard->plays().size(), c.fires ? 1u : 0u);
    if (c.fires) {
      EXPECT_EQ(heard->plays()[0].clip, "sounds/click.wav");
      EXPECT_TRUE(heard->plays()[0].once);
      // The engine's audio is paused in the last case, yet the click must not be: a button on a
      // pause panel still has to be heard.
      EXPECT_FALSE(heard->plays()[0].paused);
      EXPECT_EQ(heard->plays()[0].channel, AudioChannel::Sound);
    }
    // Without a click sound: silent.
    button.clickSound = AssetPath{};
    heard->Clear();
    button.Press();
    EXPECT_TRUE(heard->plays().empty());
    engine_.SetAudioPaused(false);
    // The objects go at the end of each pass, while `clicks`, which the listener holds by
    // reference, is still alive.
    engine_.DestroyNow(root);
  }
  SetAudioBackend(before);
}

// The order is proved by what the listener sees: it records the counter's hits, giving 1 if the
// persistent entry has already run and 0 if listeners went first.
TEST_F(UiTest, ButtonClickRunsPersistentEntriesBeforeListeners) {
  SceneObject& target = engine_.CreateObject("Target");
  auto& counter = target.Add<ClickCounter>();
  SceneObject& object = engine_.CreateObject("Button");
  auto& button = object.Add<Button>();
  button.onClick.entries.push_back(HookEntry{target.ref(), "UiTestClickCounter", "Hit", {}});
  std::vector<int> hits_seen_by_listener;
  button.onClick.AddListener([&] { hits_seen_by_listener.push_back(counter.hits); });

  // Through the described operation, as a hook or the playtest script would click it.
  ASSERT_TRUE(button.type().Call(button, "Click"));
  EXPECT_EQ(counter.hits, 1);
  EXPECT_EQ(hits_seen_by_listener, std::vector<int>{1});

  button.interactable = false;
  // The call still returns true although nothing fires, so its result does not tell whether the
  // press was accepted; the unchanged counts do.
  ASSERT_TRUE(button.type().Call(button, "Click"));
  EXPECT_EQ(counter.hits, 1);
  EXPECT_EQ(hits_seen_by_listener.size(), 1u);
}

// --- clamped values ---

TEST_F(UiTest, FillStaysWithinZeroToOne) {
  // NaN compares false with everything, so a clamp built from plain comparisons can let it
  // through. The table pins it to 0, the low end, while the infinities go to the end on their own
  // side.
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const std::vector<std::pair<float, float>> cases = {
      {0.25f, 0.25f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {-0.5f, 0.0f},
      {1.5f, 1.0f},   {kNan, 0.0f}, {kInf, 1.0f}, {-kInf, 0.0f},
  };
  auto& fill = engine_.CreateObject("Bar").Add<FillImage>();
  for (const auto& [input, expected] : cases) {
    SCOPED_TRACE(input);
    fill.SetFill(input);
    EXPECT_EQ(fill.fill, expected);
  }
}

// Values read from content bypass the setters, so the clamp has to happen when the component is
// created. The slider shows why that waits for all its fields: 5 is out of range only once min 10
// and max 20 are known, and then becomes 10.
TEST_F(UiTest, ConfiguredValuesOutOfRangeAreClampedOnCreation) {
  SceneObject& object = engine_.CreateObject("Panel");
  FillImage* fill = nullptr;
  Slider* slider = nullptr;
  {
    // As content is read: fields first, created calls when the batch ends.
    auto batch = engine_.Batch();
    fill = &object.Add<FillImage>();
    slider = &object.Add<Slider>();
    // ReadFields returns something that tests true on failure, hence ASSERT_FALSE for a successful
    // read.
    ASSERT_FALSE(
        ReadFields(fill->type(), fill->type().self_of(*fill), Json{{"fill", 3.0}}, nullptr));
    ASSERT_FALSE(ReadFields(slider->type(), slider->type().self_of(*slider),
                            Json{{"min", 10.0}, {"max", 20.0}, {"value", 5.0}}, nullptr));
    // Still the raw 3 inside the batch; leaving the scope ends the batch and brings it down to 1.
    EXPECT_EQ(fill->fill, 3.0f);
  }
  EXPECT_EQ(fill->fill, 1.0f);
  EXPECT_EQ(slider->value, 10.0f);
}

struct SliderCase {
  float min;
  float max;
  float start;
  float input;
  float expected;
};

// A range given backwards acts as if its ends were swapped: with min 1 and max 0, an input of 2
// gives 1 and an input of -1 gives 0.
TEST_F(UiTest, SliderValueStaysInRangeAndReportsChanges) {
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<SliderCase> cases = {
      {0.0f, 1.0f, 0.0f, 0.5f, 0.5f},     // inside
      {0.0f, 1.0f, 0.5f, 2.0f, 1.0f},     // above
      {-5.0f, 5.0f, 0.0f, -9.0f, -5.0f},  // below
      {0.0f, 1.0f, 0.5f, kNan, 0.0f},     // NaN: the low end
      {1.0f, 0.0f, 0.5f, 2.0f, 1.0f},     // backwards range, above
      {1.0f, 0.0f, 0.5f, -1.0f, 0.0f},    // backwards range, below
      {0.0f, 1.0f, 1.0f, 3.0f, 1.0f},     // clamps to the value it has: no change
  };
  auto& slider = engine_.CreateObject("Volume").Add<Slider>();
  int changes = 0;
  slider.onValueChanged.AddListener([&] { ++changes; });
  for (const SliderCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.min << ".." << c.max << " set " << c.input);
    slider.min = c.min;
    slider.max = c.max;
    // Writes the field directly to set the starting point, without going through SetValue; the
    // counter is then reset so that only SetValue's report is counted.
    slider.value = c.start;
    changes = 0;
    slider.SetValue(c.input);
    EXPECT_EQ(slider.value, c.expected);
    // Reporting depends on the stored result, not on the input: starting at 1 in 0..1, setting 3
    // clamps to 1 and reports nothing.
    EXPECT_EQ(changes, c.expected != c.start ? 1 : 0);
  }
}

// --- layout ---

struct LayoutCase {
  const char* name;
  glm::vec2 anchor_min;
  glm::vec2 anchor_max;
  glm::vec2 pivot;
  glm::vec2 position;
  glm::vec2 size;
  glm::vec2 expected_min;
  glm::vec2 expected_size;
};

// Compares with a small tolerance, since the positions come from float products of anchors, pivots
// and sizes.
void ExpectRect(const CanvasRect& rect, glm::vec2 min, glm::vec2 size) {
  EXPECT_NEAR(rect.min.x, min.x, 1e-3f);
  EXPECT_NEAR(rect.min.y, min.y, 1e-3f);
  EXPECT_NEAR(rect.size.x, size.x, 1e-3f);
  EXPECT_NEAR(rect.size.y, size.y, 1e-3f);
}

// The canvas is 1280 by 720 with y going up. The final size is the anchor span times the parent's
// size plus `size`; the pivot sits at its own fraction of the anchor span, plus the position. For
// the inset case the width is 1280 - 20 = 1260 and the pivot is at x 640, so the left edge is 640
// - 630 = 10.
TEST_F(UiTest, LayoutRectPlacesWithinTheCanvas) {
  const std::vector<LayoutCase> cases = {
      {"centred",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {100, 100},
       {590, 310},
       {100, 100}},
      {"centred, offset",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {30, -20},
       {100, 50},
       {620, 315},
       {100, 50}},
      {"stretched to fill", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0}, {1280, 720}},
      {"stretched with inset",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {0, 0},
       {-20, -40},
       {10, 20},
       {1260, 680}},
      {"stretched, pivot at a corner", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1280, 720}},
      {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 80}, {0, 640}, {1280, 80}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {200, 50}, {10, 20}, {200, 50}},
      {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {1170, 660}, {100, 50}},
  };
  SceneObject& object = engine_.CreateObject("Element");
  auto& layout = object.Add<LayoutRect>();
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    layout.anchorMin = c.anchor_min;
    layout.anchorMax = c.anchor_max;
    layout.pivot = c.pivot;
    layout.anchoredPosition = c.position;
    layout.size = c.size;
    ExpectRect(layout.Rect(), c.expected_min, c.expected_size);
  }
}

TEST_F(UiTest, LayoutRectNestsInTheNearestLayoutRectAbove) {
  SceneObject& panel_object = engine_.CreateObject("Panel");
  auto& panel = panel_object.Add<LayoutRect>();
  panel.size = {400, 200};  // centred: from (440, 260)

  // Lower half of the panel, through an object without a LayoutRect; its placement plays no part.
  SceneObject& holder = engine_.CreateObject("Holder", &panel_object);
  holder.SetLocalPosition({500, 500, 0});
  SceneObject& strip_object = engine_.CreateObject("Strip", &holder);
  auto& strip = strip_object.Add<LayoutRect>();
  strip.anchorMin = {0, 0};
  strip.anchorMax = {1, 0.5f};
  strip.size = {0, 0};

  SceneObject& icon_object = engine_.CreateObject("Icon", &strip_object);
  auto& icon = icon_object.Add<LayoutRect>();
  // Both anchors at the strip's bottom-right corner, (840, 260); with the pivot on the icon's own
  // bottom-right corner, its 20 units extend left to x 820.
  icon.anchorMin = icon.anchorMax = {1, 0};
  icon.pivot = {1, 0};
  icon.size = {20, 20};

  ExpectRect(strip.Rect(), {440, 260}, {400, 100});
  ExpectRect(icon.Rect(), {820, 260}, {20, 20});
  EXPECT_TRUE(icon.Rect().Contains({820, 260}));
  // The lower edges belong to the rect and the right edge does not, so x 840 is outside and rects
  // side by side do not both claim their shared border.
  EXPECT_FALSE(icon.Rect().Contains({840, 270}));
}

// --- described fields ---

// Entries made at run time line up from the top-left corner, as many to a row as fit, the hidden
// ones leaving no gap, and one added later takes the next cell.
TEST_F(UiTest, AGridLayoutLinesUpItsShownChildren) {
  SceneObject& list = engine_.CreateObject("List");
  auto& frame = list.Add<LayoutRect>();
  // Three cells and two gaps take 3 * 100 + 2 * 10 = 320 of the 330 units; a fourth would need
  // 430, so the fourth shown entry starts a new row.
  frame.size = {330, 200};  // centred: from (475, 260) to (805, 460)
  auto& grid = list.Add<GridLayout>();
  grid.cellSize = {100, 50};
  grid.spacing = {10, 10};
  std::vector<LayoutRect*> entries;
  for (const char* name : {"1", "2", "Hidden", "3", "4"}) {
    SceneObject& entry = engine_.CreateObject(name, &list);
    entries.push_back(&entry.Add<LayoutRect>());
  }
  entries[2]->object().SetShown(false);
  engine_.RunFrames(2);

  // The first row hangs from the top edge: 460 - 50 = 410. The next is a cell and a gap lower, at
  // 350.
  ExpectRect(entries[0]->Rect(), {475, 410}, {100, 50});
  ExpectRect(entries[1]->Rect(), {585, 410}, {100, 50});
  ExpectRect(entries[3]->Rect(), {695, 410}, {100, 50});
  ExpectRect(entries[4]->Rect(), {475, 350}, {100, 50});

  // A set column count replaces the fitting by width. The five shown entries then stack at y 410,
  // 350, 290, 230 and 170, the last running past the frame's bottom edge at 260.
  grid.columns = 1;
  engine_.CreateObject("5", &list).Add<LayoutRect>();
  engine_.RunFrames(1);
  ExpectRect(entries[1]->Rect(), {475, 350}, {100, 50});
  ExpectRect(list.children().back()->Get<LayoutRect>()->Rect(), {475, 170}, {100, 50});
}

TEST_F(UiTest, FieldsWriteUnderTheirDescribedNamesAndReadBack) {
  auto& label = engine_.CreateObject("Title").Add<TextLabel>();
  label.text = "Ready";
  label.color = Color{0.5f, 0.25f, 0.0f, 1.0f};
  label.size = 32.0f;
  label.alignment = TextAlignment::BottomRight;
  label.outline = Color{0.0f, 0.0f, 0.5f, 0.25f};

  // The whole object is compared, so a field added to the label's description must be added here
  // too. The fractions are exact in binary, which lets the float values match the parsed ones.
  const Json written = WriteFields(label.type(), label.type().self_of(label));
  EXPECT_EQ(written, Json::parse(R"({"text": "Ready",
                                     "color": {"r": 0.5, "g": 0.25, "b": 0.0, "a": 1.0},
                                     "size": 32.0, "alignment": "BottomRight",
                                     "outline": {"r": 0.0, "g": 0.0, "b": 0.5, "a": 0.25}})"));

  auto& copy = engine_.CreateObject("Copy").Add<TextLabel>();
  ASSERT_FALSE(ReadFields(copy.type(), copy.type().self_of(copy), written, nullptr));
  EXPECT_EQ(copy.text, label.text);
  EXPECT_EQ(copy.color, label.color);
  EXPECT_EQ(copy.size, label.size);
  EXPECT_EQ(copy.alignment, label.alignment);
  EXPECT_EQ(copy.outline, label.outline);

  auto& layout = engine_.CreateObject("Rect").Add<LayoutRect>();
  // Only two of the fields are given; the rest must keep their defaults, as the full write below
  // shows.
  ASSERT_FALSE(ReadFields(layout.type(), layout.type().self_of(layout),
                          Json::parse(R"({"anchorMax": [1, 0.5], "size": [8, 9]})"), nullptr));
  EXPECT_EQ(WriteFields(layout.type(), layout.type().self_of(layout)),
            Json::parse(R"({"anchorMin": [0.5, 0.5], "anchorMax": [1.0, 0.5],
                            "pivot": [0.5, 0.5], "anchoredPosition": [0.0, 0.0],
                            "size": [8.0, 9.0]})"));
}

// Content refers to components by these strings, so renaming one in its description breaks
// whatever content uses it.
TEST_F(UiTest, ContentCanNameEveryUiElement) {
  for (const char* name : {"TextLabel", "Image", "FillImage", "Slider", "Button", "LayoutRect",
                           "UIGroup", "GridLayout"}) {
    SCOPED_TRACE(name);
    const TypeInfo* type = TypeRegistry::Global().Find(name);
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->is_component());
  }
}

}  // namespace
}  // namespace vd
