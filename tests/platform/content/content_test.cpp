// Screens and object templates as data: binding, references, hooks, instantiation and errors.
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/content/content.h"
#include "platform/content/content_files.h"
#include "platform/core/event_hook.h"
#include "platform/core/named_enum.h"
#include "platform/ui/ui.h"
#include "support/fixture.h"
#include "support/hostile_files.h"

namespace vd {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Content writes these members by name: "Dark" binds to Shade::Dark, and a name outside the list,
// such as "Pink", is an error.
VD_NAMED_ENUM(Shade, Light, Dark)

struct Entry {
  // A record held in a list field. The strings given to the describer are the JSON keys, so a key
  // not described here, such as "Amuont", is refused in content. A member that is left out keeps
  // its initializer: {"Name": "x"} has an Amount of 0.
  std::string Name;
  int Amount = 0;
  static void Describe(Describer<Entry>& d) {
    d.name("Entry").field("Name", &Entry::Name).field("Amount", &Entry::Amount);
  }
};

// A component with a field of every kind content can hold.
class Gadget : public Component {
 public:
  int count = 0;
  bool armed = false;
  Shade shade = Shade::Light;
  std::vector<Entry> entries;
  // Both references are written in content as an object's path. This one binds to the object
  // itself, and the label to the TextLabel found on it, so a path to an object without that
  // component is an error.
  Ref<SceneObject> target;
  Ref<TextLabel> label;
  // Holds a template's name, which is its path under resources without the extension:
  // "Props/Crate" stands for resources/Props/Crate.json. Binding it checks that the template
  // exists and creates no object.
  TemplateRef spawn;
  AssetPath picture;
  EventHook onUse;

  // A record of what was called on this component, in order. It is not described below, so content
  // cannot set it and tests can compare the whole list.
  std::vector<std::string> calls;
  void Use() { onUse.Invoke(); }
  void Add(int amount) { calls.push_back("Add " + std::to_string(amount)); }
  void Rename(std::string text) { calls.push_back("Rename " + text); }
  void OnCreated() override { calls.push_back("created"); }
  void OnShown() override { calls.push_back("shown"); }

  // Ties the names used in content to the members. Fields can be set from a component's JSON, and
  // operations can be named by a hook; "Fly", which is not listed, is reported as an operation the
  // Gadget does not have.
  static void Describe(Describer<Gadget>& d) {
    d.name("Gadget")
        .field("count", &Gadget::count)
        .field("armed", &Gadget::armed)
        .field("shade", &Gadget::shade)
        .field("entries", &Gadget::entries)
        .field("target", &Gadget::target)
        .field("label", &Gadget::label)
        .field("spawn", &Gadget::spawn)
        .field("picture", &Gadget::picture)
        .field("onUse", &Gadget::onUse)
        .op("Use", &Gadget::Use)
        .op("Add", &Gadget::Add)
        .op("Rename", &Gadget::Rename);
  }
};

// Gives each test a content folder to fill with files and an engine to open it with. The usual
// course is to write parts or templates, call OpenWithScreen, load the first screen and look at
// the objects. Tests that run through several cases call Reset between them.
class ContentTest : public ::testing::Test {
 protected:
  ContentTest() {
    Log::SetEcho(false);
    Reset();
    RegisterUiTypes();
    RegisterAudioTypes();
    // The registry is global and not part of the engine, so Reset can replace the engine without
    // registering the types again.
    TypeRegistry::Global().Register<Gadget>();
    // Checking a screen needs the picture to be there but does not decode it:
    // ScreenLoadsWithEveryKindOfField names this file and expects no errors.
    Write("pictures/car.png", "not really a picture");
    Write("resources/Props/Crate.json", R"({"object": {"name": "Crate", "children": [
      {"name": "Lid", "components": [{"type": "TextLabel", "text": "lid"}]}]}})");
  }

  void Write(const std::string& file, const std::string& text) {
    const auto path = content_dir_.path() / file;
    // Makes the parent folders first, because opening a stream does not create them. An existing
    // file of the same name is replaced, which lets a test open one screen after another.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  // Opens the folder with one screen "Main" made of `screen`; returns Open's and Check's errors.
  std::vector<std::string> OpenWithScreen(const std::string& screen) {
    Write("build.json", R"({"screens": [{"name": "Main", "file": "screens/main.json"}]})");
    Write("screens/main.json", screen);
    std::vector<std::string> texts;
    // Errors from Open come first and those from Check follow in one list. Tests that expect a
    // single error therefore also show that the two steps do not both report it.
    for (const auto& e : content().Open(content_dir_.path()))
      texts.push_back(e.Text());
    for (const auto& e : content().Check())
      texts.push_back(e.Text());
    return texts;
  }

  Content& content() { return engine_->Service<Content>(); }

  // A fresh engine with an empty build list.
  void Reset() {
    // Replaces the engine and its services, while the files in the content folder stay. Pointers
    // to objects or components taken from the old engine are dangling after this.
    engine_.reset();
    EngineOptions options;
    options.data_dir = data_dir_.path();
    engine_.emplace(options);
  }

  // Members are destroyed in reverse order, so the engine goes first, while its data folder, the
  // content folder and the log capture still exist.
  test::ScratchDir data_dir_;
  test::ScratchDir content_dir_;
  LogCapture log_;
  std::optional<Engine> engine_;
};

TEST_F(ContentTest, ScreenLoadsWithEveryKindOfField) {
  // The hook has one entry with a number and one with text, matching what Add and SetText take.
  // The references point to Sign, which stands later in the file than the Gadget that names it, so
  // they cannot be bound while reading straight down.
  ASSERT_THAT(OpenWithScreen(R"({
    // comments are allowed
    "objects": [
      {"name": "Board", "tag": "Thing", "layer": 3, "position": [1, 2, 3],
       "rotation": {"euler": [0, 90, 0]},
       "components": [{"type": "Gadget", "count": 4, "armed": true, "shade": "Dark",
                       "entries": [{"Name": "Nitro", "Amount": 2}],
                       "target": "Board/Sign", "label": "/Board/Sign",
                       "spawn": "Props/Crate", "picture": "pictures/car.png",
                       "onUse": [{"target": "Board", "component": "Gadget", "operation": "Add",
                                  "argument": 5},
                                 {"target": "Board/Sign", "component": "TextLabel",
                                  "operation": "SetText", "argument": "used"}]}],
       "children": [{"name": "Sign", "shown": false,
                     "components": [{"type": "TextLabel", "text": "hello"}]}]}
    ]})"),
              ::testing::IsEmpty());
  ASSERT_TRUE(engine_->LoadFirstScreen());
  SceneObject* board = engine_->FindPath("/Board");
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->tag(), "Thing");
  EXPECT_EQ(board->layer(), 3);
  EXPECT_NEAR(board->world_position().y, 2, 1e-6);
  auto* gadget = board->Get<Gadget>();
  ASSERT_NE(gadget, nullptr);
  EXPECT_EQ(gadget->count, 4);
  EXPECT_TRUE(gadget->armed);
  EXPECT_EQ(gadget->shade, Shade::Dark);
  ASSERT_EQ(gadget->entries.size(), 1u);
  EXPECT_EQ(gadget->entries[0].Amount, 2);
  SceneObject* sign = engine_->FindPath("/Board/Sign");
  // The target was written as "Board/Sign" and the label as "/Board/Sign". Both are looked up from
  // the top of the screen and lead to the same object, with or without the leading slash.
  EXPECT_EQ(gadget->target.get(), sign);
  EXPECT_EQ(gadget->label.get(), sign->Get<TextLabel>());
  EXPECT_FALSE(sign->shown_self());
  EXPECT_EQ(gadget->spawn.resource, "Props/Crate");
  EXPECT_EQ(content().AssetFile(gadget->picture).filename(), "car.png");
  // OnCreated comes before OnShown, and both have run by the time LoadFirstScreen returns.
  EXPECT_THAT(gadget->calls, ElementsAre("created", "shown"));

  // Use invokes both hook entries: Add gets the 5 and is recorded as "Add 5", and SetText changes
  // the label on Sign, which works although Sign is hidden.
  gadget->Use();
  EXPECT_THAT(gadget->calls, ElementsAre("created", "shown", "Add 5"));
  EXPECT_EQ(sign->Get<TextLabel>()->text, "used");
}

TEST_F(ContentTest, BrokenFilesNameFileObjectAndField) {
  struct Case {
    const char* screen;
    // Matched as a part of the message, so many cases leave out the file name and begin at the
    // object's path. An object without a name shows as "/?", and a list element by its index,
    // counted from 0: "[1].Amount" is the second entry.
    const char* error;
  };
  const std::vector<Case> cases = {
      {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
       "screens/main.json: /A: Nope: unknown component type"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "nope": 1}]}]})",
       "screens/main.json: /A: Gadget.nope: unknown field"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "count": "x"}]}]})",
       "/A: Gadget.count: expected a whole number, found text"},
      {R"({"objects": [{"name": "A", "children": [{"name": "B", "components":
          [{"type": "Gadget", "target": "A/Missing"}]}]}]})",
       "/A/B: Gadget.target: no object A/Missing in screens/main.json"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "label": "A"}]}]})",
       "/A: Gadget.label: no TextLabel on A"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "shade": "Pink"}]}]})",
       "/A: Gadget.shade: unknown member \"Pink\""},
      {R"({"objects": [{"name": "A", "components": [{"type": "Gadget",
          "entries": [{"Name": "x"}, {"Amount": 1.5}]}]}]})",
       "/A: Gadget.entries: [1].Amount: expected a whole number"},
      // A content file refuses a member its record does not describe (saved data passes it over).
      {R"({"objects": [{"name": "A", "components": [{"type": "Gadget",
          "entries": [{"Name": "x"}, {"Amount": 1, "Amuont": 2}]}]}]})",
       "/A: Gadget.entries: [1].Amuont: unknown field"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "picture": "no.png"}]}]})",
       "/A: Gadget.picture: missing file no.png"},
      {R"({"objects": [{"name": "A", "components":
          [{"type": "Gadget", "picture": "../build.json"}]}]})",
       "/A: Gadget.picture: the path ../build.json leads outside the content folder"},
      {R"({"objects": [{"name": "A", "components":
          [{"type": "Gadget", "picture": "/etc/hostname"}]}]})",
       "leads outside the content folder"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "spawn": "Props/No"}]}]})",
       "/A: Gadget.spawn: no object template Props/No"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "onUse":
          [{"target": "A", "component": "Gadget", "operation": "Fly"}]}]}]})",
       "/A: Gadget.onUse: [0].operation: Gadget has no operation Fly"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "onUse":
          [{"target": "A", "component": "Gadget", "operation": "Add", "argument": "five"}]}]}]})",
       "/A: Gadget.onUse: [0].argument: expected a whole number, found text"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "onUse":
          [{"target": "A", "component": "TextLabel", "operation": "SetText"}]}]}]})",
       "[0].component: no TextLabel on A"},
      {R"({"objects": [{"name": "A", "colour": "red"}]})", "/A: colour: unknown member"},
      {R"({"objects": [{"name": "A", "position": [1, 2]}]})",
       "/A: position: expected a list of 3 numbers"},
      {R"({"objects": [{"tag": "x"}]})", "/?: name: every object needs a name"},
      {R"({"objects": [{"name": "A", "template": "Props/Crate", "children": []}]})",
       "/A: children: a template instance takes only"},
      {R"({"objects": [ {"name": "A"} )", "screens/main.json: not valid JSON"},
  };
  for (const Case& c : cases) {
    // Each case gets a new engine, so the check for leftover objects below speaks of this screen
    // alone.
    Reset();
    const auto errors = OpenWithScreen(c.screen);
    EXPECT_THAT(errors, ::testing::Contains(HasSubstr(c.error))) << c.screen;
    EXPECT_TRUE(engine_->roots().empty()) << "a checked screen leaves nothing behind";
  }
}

// Every object of the loaded screen, depth first in creation order, with what its gadget holds.
std::vector<std::string> Tree(const Engine& engine) {
  std::vector<std::string> lines;
  // A std::function held by name and captured by reference lets the lambda call itself for the
  // children.
  const std::function<void(const SceneObject&)> walk = [&](const SceneObject& object) {
    // For example, the hidden object One below gives "/World/One hidden count 1 target -".
    // shown_self reads the object's own flag, so Goal, a child of the hidden Two, is not marked.
    std::string line = object.path() + (object.shown_self() ? "" : " hidden");
    if (const auto* gadget = object.Get<Gadget>()) {
      line += " count " + std::to_string(gadget->count) + " target " +
              (gadget->target.get() ? gadget->target.get()->path() : "-");
      for (const Entry& entry : gadget->entries)
        line += " " + entry.Name + "=" + std::to_string(entry.Amount);
    }
    lines.push_back(line);
    for (std::size_t i = 0; i < object.child_count(); ++i)
      walk(*object.child(i));
  };
  for (const auto& root : engine.roots())
    walk(*root);
  return lines;
}

// Builds the same screen twice, first from one file and then from a screen with two parts, and
// compares the lines from Tree. Names, order, visibility, list entries and the bound target must
// all agree.
TEST_F(ContentTest, AScreenInPartsBuildsAsTheScreenInOnePiece) {
  const std::string whole = R"({"objects": [
    {"name": "Game", "components": [{"type": "Gadget", "target": "World/Two/Goal",
      "entries": [{"Name": "one", "Amount": 1}, {"Name": "two", "Amount": 2}]}]},
    {"name": "World", "children": [
      {"name": "Starts", "children": [{"name": "Start A"}, {"name": "Start 1"}, {"name": "Start 2"}]},
      {"name": "One", "shown": false, "components": [{"type": "Gadget", "count": 1}]},
      {"name": "Two", "shown": false, "children": [{"name": "Goal"}]}]},
    {"name": "Sky"}]})";
  ASSERT_THAT(OpenWithScreen(whole), ::testing::IsEmpty());
  ASSERT_TRUE(engine_->LoadFirstScreen());
  const std::vector<std::string> expected = Tree(*engine_);
  // Guards the comparison at the end, since two empty trees would be equal as well. The ten are
  // Game, World, Starts with its three children, One, Two, Goal and Sky.
  ASSERT_EQ(expected.size(), 10u);

  Reset();
  // Each part brings its entry and its objects, placed after what the screen holds, in order.
  Write("parts/1.json", R"(// comments too
    {"value": {"Name": "one", "Amount": 1},
     "objects": {"World": [{"name": "One", "shown": false,
                            "components": [{"type": "Gadget", "count": 1}]}],
                 "/World/Starts": [{"name": "Start 1"}]}})");
  // The keys say which existing object the new ones go under, and "/" puts them at the top of the
  // screen. Start 2 comes after Start 1 because part 1 is included first.
  Write("parts/2.json", R"({"value": {"Name": "two", "Amount": 2},
     "objects": {"World/Starts": [{"name": "Start 2"}],
                 "World": [{"name": "Two", "shown": false, "children": [{"name": "Goal"}]}],
                 "/": [{"name": "Sky"}]}})");
  // The target names World/Two/Goal, which exists only once part 2 has placed its objects, so
  // references have to be bound after the parts are in. Each include stands where the list entry
  // would be and is replaced by the part's value.
  ASSERT_THAT(OpenWithScreen(R"({"objects": [
    {"name": "Game", "components": [{"type": "Gadget", "target": "World/Two/Goal",
      "entries": [{"include": "parts/1.json"}, {"include": "parts/2.json"}]}]},
    {"name": "World", "children": [{"name": "Starts", "children": [{"name": "Start A"}]}]}]})"),
              ::testing::IsEmpty());
  ASSERT_TRUE(engine_->LoadFirstScreen());
  EXPECT_EQ(Tree(*engine_), expected);
}

// Each file below has one fault, and the error must begin with the file where that fault is. A
// part that is missing altogether is charged to the screen and the field that includes it, while a
// fault inside a part is charged to the part.
TEST_F(ContentTest, AFaultInAPartIsOneErrorNamingThePart) {
  Write("parts/good.json", R"({"value": {"Name": "ok", "Amount": 1},
                               "objects": {"A": [{"name": "Placed"}]}})");
  Write("parts/not-json.json", R"({"value": {"Name": )");
  // The value here is a bare string, because this part is included as a reference and not as a
  // list entry. The path is still looked up in the whole screen, as the expected message shows.
  Write("parts/ghost.json", R"({"value": "A/Ghost"})");
  Write("parts/wrong-type.json", R"({"value": {"Name": "x", "Amount": "many"}})");
  // An empty value is a valid Entry with its defaults, so the faulty object is the one error this
  // part gives.
  Write("parts/bad-object.json", R"({"value": {}, "objects": {"A": [
      {"name": "Placed", "components": [{"type": "Gadget", "count": "x"}]}]}})");
  Write("parts/no-parent.json", R"({"value": {}, "objects": {"A/Nope": [{"name": "Placed"}]}})");
  Write("parts/extra.json", R"({"value": {}, "colour": "red"})");
  Write("parts/no-value.json", R"({"objects": {}})");
  struct Case {
    const char* site;  // the Gadget field that names the part
    const char* error;
  };
  const std::vector<Case> cases = {
      {R"("entries": [{"include": "parts/none.json"}])",
       "screens/main.json: /A: Gadget.entries[0]: missing file parts/none.json"},
      {R"("target": {"include": "parts/none.json"})",
       "screens/main.json: /A: Gadget.target: missing file parts/none.json"},
      {R"("entries": [{"include": "parts/not-json.json"}])", "parts/not-json.json: not valid JSON"},
      {R"("target": {"include": "parts/ghost.json"})",
       "parts/ghost.json: value: no object A/Ghost in screens/main.json"},
      {R"("entries": [{"Name": "a"}, {"include": "parts/wrong-type.json"}])",
       "parts/wrong-type.json: value.Amount: expected a whole number, found text"},
      {R"("entries": [{"include": "parts/bad-object.json"}])",
       "parts/bad-object.json: /A/Placed: Gadget.count: expected a whole number, found text"},
      {R"("entries": [{"include": "parts/no-parent.json"}])",
       "parts/no-parent.json: /A/Nope: objects: no object A/Nope in screens/main.json to place "
       "these objects under"},
      {R"("entries": [{"include": "parts/extra.json"}])", "parts/extra.json: colour: unknown member"},
      {R"("entries": [{"include": "parts/no-value.json"}])",
       "parts/no-value.json: value: a part file holds {\"value\": ..., \"objects\": {...}}"},
  };
  for (const Case& c : cases) {
    Reset();
    // The closing text ends, in order, the Gadget, the component list, object A, the object list
    // and the screen.
    const std::string screen = std::string(R"({"objects": [{"name": "A", "components": [
        {"type": "Gadget", )") + c.site + "}]}]}";
    const auto errors = OpenWithScreen(screen);
    // The checker's build and then the load: the same one error, nothing half built.
    ASSERT_EQ(errors.size(), 1u) << c.site << ": " << ::testing::PrintToString(errors);
    EXPECT_THAT(errors[0], ::testing::StartsWith(c.error)) << c.site;
    EXPECT_TRUE(engine_->roots().empty());
    // The load is tried even though the check has failed. It must refuse the screen by itself,
    // leave no roots, log the same error and set the exit code to 2.
    engine_->LoadFirstScreen();
    EXPECT_TRUE(engine_->roots().empty()) << c.site;
    EXPECT_EQ(engine_->exit_code(), 2) << c.site;
    EXPECT_TRUE(log_.Contains(LogLevel::Error, c.error)) << c.site;
  }
  // A good part: its object is there, and its value where the screen named it.
  Reset();
  // The screen gives A no children, so finding /A/Placed shows that the part put it there.
  ASSERT_THAT(OpenWithScreen(R"({"objects": [{"name": "A", "components": [
      {"type": "Gadget", "entries": [{"include": "parts/good.json"}]}]}]})"),
              ::testing::IsEmpty());
  ASSERT_TRUE(engine_->LoadFirstScreen());
  ASSERT_NE(engine_->FindPath("/A/Placed"), nullptr);
  EXPECT_EQ(engine_->FindPath("/A")->Get<Gadget>()->entries.at(0).Name, "ok");
}

// Loading is all or nothing for a screen: Good has no fault of its own, yet it must not appear
// when Bad beside it has errors.
TEST_F(ContentTest, AScreenWithErrorsIsNotLoadedHalf) {
  // Two errors in one file: both are listed.
  const auto errors = OpenWithScreen(R"({"objects": [
      {"name": "Good", "components": [{"type": "TextLabel", "text": "fine"}]},
      {"name": "Bad", "components": [{"type": "Gadget", "count": true, "armed": 3}]}]})");
  // Both faults are in one component, so binding has to go on to armed after count has failed.
  EXPECT_EQ(errors.size(), 2u);
  engine_->LoadFirstScreen();
  EXPECT_EQ(engine_->FindPath("Good"), nullptr);
  EXPECT_TRUE(engine_->roots().empty());
  EXPECT_TRUE(engine_->quit_requested());
  EXPECT_EQ(engine_->exit_code(), 2);
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "/Bad: Gadget.armed: expected true or false"));
}

// Makes two instances of one template, one under a parent and one at a world placement, and shows
// that the references and hooks in each stay within that instance.
TEST_F(ContentTest, TemplatesKeepTheirOwnReferencesPerInstance) {
  // Paths in a template start at its own root: "/Machine/Part" means the Part of the instance
  // being made, wherever that instance ends up in the screen.
  Write("resources/Machine.json", R"({"object": {"name": "Machine", "components": [
      {"type": "Gadget", "target": "/Machine/Part", "label": "/Machine/Part",
       "onUse": [{"target": "/Machine", "component": "Gadget", "operation": "Rename",
                  "argument": "go"}]}],
      "children": [{"name": "Part", "position": [0, 1, 0],
                    "components": [{"type": "TextLabel", "text": "part"}]}]}})");
  ASSERT_THAT(OpenWithScreen(R"({"objects": [{"name": "Holder", "position": [10, 0, 0]}]})"),
              ::testing::IsEmpty());
  engine_->LoadFirstScreen();
  SceneObject* holder = engine_->FindPath("/Holder");

  SceneObject* local = content().Instantiate(TemplateRef{"Machine"}, holder);
  // The quaternion takes w first, so (1, 0, 0, 0) is no rotation. No parent is given, and the
  // position is in world space; the call above passes Holder instead and gets x = 10 from it.
  SceneObject* placed =
      content().Instantiate(TemplateRef{"Machine"}, glm::vec3(0, 0, 5), glm::quat(1, 0, 0, 0));
  ASSERT_NE(local, nullptr);
  ASSERT_NE(placed, nullptr);
  EXPECT_NEAR(local->world_position().x, 10, 1e-6) << "keeps its local placement under Holder";
  EXPECT_NEAR(placed->world_position().z, 5, 1e-6) << "takes the world placement";

  auto* first = local->Get<Gadget>();
  auto* second = placed->Get<Gadget>();
  EXPECT_THAT(first->calls, ElementsAre("created", "shown")) << "called at once";
  EXPECT_EQ(first->target.get(), local->FindChild("Part"));
  EXPECT_EQ(second->target.get(), placed->FindChild("Part"));
  // Only the second Gadget records the rename, so its hook found its own instance, although both
  // were made from the same JSON.
  second->Use();
  EXPECT_THAT(second->calls, ElementsAre("created", "shown", "Rename go"));
  EXPECT_THAT(first->calls, ElementsAre("created", "shown"));

  // Written back, the references are the objects' paths and the hook its entries.
  const Json written = WriteFields(first->type(), first);
  EXPECT_EQ(written["target"], "/Holder/Machine/Part");
  EXPECT_EQ(written["label"], "/Holder/Machine/Part");
  EXPECT_EQ(written["onUse"][0]["operation"], "Rename");
  EXPECT_EQ(written["onUse"][0]["argument"], "go");

  // An unknown template gives a null pointer and a logged error that names the file it was looked
  // for in, so callers have to test the result.
  EXPECT_EQ(content().Instantiate(TemplateRef{"Nope"}), nullptr);
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "resources/Nope.json: missing file"));
}

TEST_F(ContentTest, TemplateInstancesInsideAScreen) {
  // No object in the screen uses this template. Its error shows that templates in the resources
  // folder are checked whether or not they are placed.
  Write("resources/Loop.json", R"({"object": {"template": "Loop"}})");
  ASSERT_THAT(
      OpenWithScreen(R"({"objects": [
      {"template": "Props/Crate", "name": "Crate A", "position": [1, 0, 0]},
      {"template": "Props/Crate", "shown": false}]})"),
      ElementsAre(HasSubstr("resources/Loop.json: the template holds an instance of itself")));
  // The screen itself is sound and still loads. The error in the unused Loop template does not
  // prevent it.
  engine_->LoadFirstScreen();
  SceneObject* a = engine_->FindPath("/Crate A/Lid");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Get<TextLabel>()->text, "lid");
  // The second instance gives no name and so takes the one from the template's root, Crate. Its
  // shown value applies to the instance, while the first one has its own name and keeps the
  // template's child Lid.
  SceneObject* b = engine_->FindPath("/Crate");
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->shown_self());
}

TEST_F(ContentTest, BuildListErrors) {
  // Three entries with three different faults: a file that does not exist, no file at all, and a
  // path out of the content folder. One bad entry does not end the reading, and none of them
  // counts as a screen.
  Write("build.json", R"({"screens": [{"name": "A", "file": "screens/none.json"},
                                       {"name": "B"}, {"name": "C", "file": "../x.json"}]})");
  std::vector<std::string> texts;
  for (const auto& e : content().Open(content_dir_.path()))
    texts.push_back(e.Text());
  EXPECT_THAT(texts, ElementsAre(HasSubstr("build.json: screens[0].file: missing file"),
                                 HasSubstr("build.json: screens[1]: expected"),
                                 HasSubstr("screens[2].file: the path ../x.json leads outside")));
  EXPECT_EQ(engine_->screen_count(), 0);
}

// settings.json is read by one reader: by Open itself, naming the file as content errors do, or
// before the engine exists and handed to Open, which then leaves the file alone.
TEST_F(ContentTest, SettingsAreReadOnceByOneReader) {
  Write("build.json", R"({"screens": [{"name": "Main", "file": "screens/main.json"}]})");
  Write("screens/main.json", R"({"objects": []})");
  const std::string good = R"({"applicationId": "org.on.disk",
    "privacyPolicyAddress": "https://example.org/p", "storeDetailsAddress": "https://example.org/s",
    "makerPageAddress": "https://example.org/m"})";
  // The handed settings carry a different id from the file on disk, so the id found after Open
  // tells which of the two was used.
  BuildSettings given;
  given.applicationId = "org.given";
  struct Case {
    const char* name;
    std::optional<std::string> on_disk;  // settings.json's text; none: no file
    std::optional<BuildSettings> handed;
    // The beginnings of the expected errors. For broken JSON this is just the file name, which
    // leaves the rest of the message open.
    std::vector<std::string> errors;
    std::string application_id;
  };
  const std::vector<Case> cases = {
      {"no file", std::nullopt, std::nullopt, {}, ""},
      {"read by Open", good, std::nullopt, {}, "org.on.disk"},
      {"a bad file, read by Open",
       R"({"applicationId": "org.on.disk", "privacyPolicyAddress": "https://example.org/p",
           "storeDetailsAddress": "https://example.org/s", "makerPageAddress": "ftp://x"})",
       std::nullopt,
       {"settings.json: makerPageAddress: must be an http or https address"},
       ""},
      {"a broken file, read by Open",
       "{\"applicationId\": ",
       std::nullopt,
       {"settings.json: "},
       ""},
      {"handed over a good file", good, given, {}, "org.given"},
      {"handed over a broken file", "{\"applicationId\": ", given, {}, "org.given"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    // The content folder is shared by all the cases and Reset does not empty it, so the file left
    // by the case before has to go. Removing a file that is not there is no error.
    std::filesystem::remove(content_dir_.path() / "settings.json");
    if (c.on_disk)
      Write("settings.json", *c.on_disk);
    std::vector<std::string> texts;
    for (const auto& e : c.handed ? content().Open(content_dir_.path(), *c.handed)
                                  : content().Open(content_dir_.path()))
      texts.push_back(e.Text());
    // Stops here on a different count, so that the loop below does not index past the end of the
    // expected errors.
    ASSERT_EQ(texts.size(), c.errors.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
      EXPECT_THAT(texts[i], ::testing::StartsWith(c.errors[i]));
    // Settings with an error are dropped as a whole: the file with the bad makerPageAddress has a
    // valid id, and the id is still empty afterwards.
    EXPECT_EQ(content().settings().applicationId, c.application_id);
    EXPECT_EQ(engine_->screen_count(), 1) << "the build list is read all the same";
  }
}

}  // namespace
}  // namespace vd

namespace vd {
namespace {

// A hook entry can name SceneObject as its component, which means the target object itself. The
// test shows two such operations at work and the error for one that does not exist.
TEST_F(ContentTest, HooksCanShowHideAndDestroyObjects) {
  ASSERT_THAT(OpenWithScreen(R"({"objects": [
      {"name": "Panel"}, {"name": "Banner"},
      {"name": "Accept", "components": [{"type": "Button", "onClick": [
        {"target": "Panel", "component": "SceneObject", "operation": "SetShown", "argument": false},
        {"target": "Banner", "component": "SceneObject", "operation": "Destroy"}]}]}]})"),
              ::testing::IsEmpty());
  engine_->LoadFirstScreen();
  ASSERT_TRUE(engine_->FindPath("/Accept")->Get<Button>()->Press());
  // SetShown is visible as soon as Press returns. The removal of Banner is looked for after the
  // next frame.
  EXPECT_FALSE(engine_->FindPath("/Panel")->shown());
  engine_->Frame();
  EXPECT_EQ(engine_->FindPath("/Banner"), nullptr);

  const auto errors = OpenWithScreen(R"({"objects": [{"name": "A", "components": [
      {"type": "Button", "onClick": [{"target": "A", "component": "SceneObject",
                                      "operation": "Explode"}]}]}]})");
  EXPECT_THAT(errors, ::testing::Contains(HasSubstr("SceneObject has no operation Explode")));
}

// Runs the fixture's setup again for each kind of file in test::HostileFiles, so each kind starts
// with a new content folder.
class ContentHostileFileTest : public ContentTest,
                               public ::testing::WithParamInterface<test::HostileFile> {};

TEST_P(ContentHostileFileTest, ATemplatePictureOrPartThatIsNotAFileIsAnErrorNamingIt) {
  const std::string kind = GetParam().name;
  // A link to /dev/zero leads out of the folder, which is refused before anything is read.
  const std::string reason =
      kind == "LinkToDevZero" ? "leads outside the content folder" : GetParam().reason;
  // The size limit passed along is that of the role the file plays: templates and parts use the
  // limit for content files, and the picture below has its own.
  GetParam().plant(content_dir_.path() / "resources/Props/Odd.json",
                   content_files::kMaxContentFile);
  GetParam().plant(content_dir_.path() / "pictures/odd.png", content_files::kMaxPictureFile);
  // The fixture's constructor already made the folders for pictures and templates by writing a
  // file into each. Nothing has made levels yet, so it is created before planting a file there.
  std::filesystem::create_directories(content_dir_.path() / "levels");
  GetParam().plant(content_dir_.path() / "levels/odd.json", content_files::kMaxContentFile);
  const auto errors = OpenWithScreen(R"({"objects": [{"template": "Props/Odd"},
      {"name": "A", "components": [{"type": "Gadget", "picture": "pictures/odd.png",
                                    "entries": [{"include": "levels/odd.json"}]}]}]})");
  // One opening has to report all three files, the part, the template and the picture. Each check
  // asks for the file and the reason in the same message, so text spread over two errors does not
  // pass.
  EXPECT_THAT(errors, ::testing::Contains(AllOf(HasSubstr("/A: Gadget.entries[0]"),
                                                HasSubstr("levels/odd.json"), HasSubstr(reason))));
  EXPECT_THAT(errors, ::testing::Contains(
                          AllOf(HasSubstr("resources/Props/Odd.json"), HasSubstr(reason))));
  EXPECT_THAT(errors, ::testing::Contains(AllOf(HasSubstr("Gadget.picture"),
                                                HasSubstr("pictures/odd.png"), HasSubstr(reason))));
}

// The kind's name becomes the end of the test's name, where GoogleTest accepts only letters,
// digits and underscores. The test body also compares it, so renaming LinkToDevZero means changing
// both.
INSTANTIATE_TEST_SUITE_P(Kinds, ContentHostileFileTest, ::testing::ValuesIn(test::HostileFiles()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace vd
