// The content checker follows the descriptions: its rules run on what the loader built, so a
// field renamed in a type's Describe is an error at load and leaves no rule reading the old name.
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "gameplay/Vorlan_GameController.h"
#include "gameplay/Vorlan_GameControllerChecks.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "support/scratch_dir.h"
#include "vorlan-drive/content_check.h"
#include "vorlan-drive/game_types.h"

namespace vorlan {
namespace {

using ::testing::ElementsAreArray;

// A copy of the gameplay controller whose description calls its modes "modes", with the
// controller's own check.
class RenamedController : public Vorlan_GameController {
 public:
  static void Describe(vd::Describer<RenamedController>& d) {
    using Self = RenamedController;
    d.name("RenamedController")
        .field("modes", static_cast<std::vector<GameModesData> Self::*>(&Self::gameModes))
        .check(&CheckLevels);
  }
};

std::vector<std::string> Texts(const std::vector<vd::ContentError>& list) {
  std::vector<std::string> texts;
  for (const vd::ContentError& entry : list)
    texts.push_back(entry.Text());
  return texts;
}

struct Case {
  const char* name;
  const char* component;  // the controller as the screen file holds it
  std::vector<std::string> errors;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class ContentCheckTest : public ::testing::TestWithParam<Case> {
 protected:
  ContentCheckTest() {
    vd::Log::SetEcho(false);
    RegisterGameTypes();
    vd::TypeRegistry::Global().Register<RenamedController>();
    Write("build.json", R"({"screens": [{"name": "Play", "file": "screens/Play.json"}]})");
    Write("resources/Runtime Prefabs/Vorlan_ModeManager.json", R"({"object": {
      "name": "Vorlan_ModeManager", "components": [{"type": "Vorlan_ModeManager",
      "gameModes": [{"modeType": "Default", "totalLevels": 2}]}]}})");
  }

  void Write(const std::string& relative, const std::string& text) {
    const std::filesystem::path file = content_.path() / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }

  vd::test::ScratchDir content_;
};

TEST_P(ContentCheckTest, ReportsByTheNamesOfTheDescription) {
  Write("screens/Play.json", std::string(R"({"objects": [{"name": "Controller", "components": [)") +
                                 GetParam().component + "]}]}");
  vd::Engine engine(vd::EngineOptions{});
  const ContentReport report = CheckContent(engine, content_.path());
  EXPECT_THAT(Texts(report.errors), ElementsAreArray(GetParam().errors));
  EXPECT_THAT(Texts(report.warnings), ElementsAreArray(std::vector<std::string>{}));
}

// One level where the registry gives Default two, and that level without objectives (and with a
// fall height, so no warning).
#define VD_LEVELS R"([{"modeType": "Default", "levels": [{"Objectives": [], "FallHeight": -5}]}])"
const std::string kAt = "screens/Play.json: /Controller: ";

INSTANTIATE_TEST_SUITE_P(
    Renamed, ContentCheckTest,
    ::testing::Values(
        Case{"Original",
             R"({"type": "Vorlan_GameController", "gameModes": )" VD_LEVELS "}",
             {kAt + "Vorlan_GameController.gameModes[0].levels: holds 1 levels, but the mode "
                    "registry gives Default 2",
              kAt + "Vorlan_GameController.gameModes[0].levels[0].Objectives: No Objectives have "
                    "been defined"}},
        // Written for the old name: refused at load, and no rule looks for the old name.
        Case{"OldName",
             R"({"type": "RenamedController", "gameModes": )" VD_LEVELS "}",
             {kAt + "RenamedController.gameModes: unknown field"}},
        // Written for the new name: the rules see the levels and name them by it.
        Case{"NewName",
             R"({"type": "RenamedController", "modes": )" VD_LEVELS "}",
             {kAt + "RenamedController.modes[0].levels: holds 1 levels, but the mode registry "
                    "gives Default 2",
              kAt + "RenamedController.modes[0].levels[0].Objectives: No Objectives have been "
                    "defined"}},
        // A nested record refuses a member it does not describe; the modes stay unread.
        Case{"MisspeltInALevel",
             R"({"type": "Vorlan_GameController", "gameModes": [{"modeType": "Default",
                 "levels": [{"Objectives": [], "Minuts": 1}]}]})",
             {kAt + "Vorlan_GameController.gameModes: [0].levels[0].Minuts: unknown field"}}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

#undef VD_LEVELS

}  // namespace
}  // namespace vorlan
