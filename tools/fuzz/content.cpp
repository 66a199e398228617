// A screen file and an object template through the content loader: the same bytes are the only
// screen of a fixed build list and the template "Fuzz/Input", beside a small valid template, a
// part file (levels/1.json) and a picture to refer to; the input may take itself in as a part. Open and Check must report problems as errors that name their file, and
// leave no object behind.
#include <system_error>

#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "session/GameManager.h"
#include "targets.h"
#include "vorlan-drive/game_types.h"

namespace vd::fuzz {
namespace fs = std::filesystem;
namespace {

struct Folders {
  fs::path content;
  fs::path data;
};

const Folders& Setup() {
  static const Folders folders = [] {
    Log::SetEcho(false);
    vorlan::RegisterGameTypes();
    Folders made{ScratchFolder() / "content", ScratchFolder() / "content-data"};
    for (const char* sub : {"screens", "resources/Fuzz", "resources/Props", "pictures", "levels"})
      fs::create_directories(made.content / sub);
    fs::create_directories(made.data);
    WriteWhole(made.content / "build.json",
               R"({"screens": [{"name": "Fuzz", "file": "screens/Fuzz.json"}]})");
    WriteWhole(made.content / "resources/Props/Crate.json",
               R"({"object": {"name": "Crate", "children": [
                   {"name": "Lid", "components": [{"type": "TextLabel", "text": "lid"}]}]}})");
    WriteWhole(made.content / "pictures/car.png", "not really a picture");
    // A part a screen may take in: a value, and objects under a parent and among the roots.
    WriteWhole(made.content / "levels/1.json",
               R"({"value": {"Name": "one", "Amount": 1},
                   "objects": {"World": [{"name": "Level 1", "shown": false}],
                               "/": [{"name": "Sky"}]}})");
    return made;
  }();
  return folders;
}

}  // namespace

std::string FuzzContent(std::string_view input) {
  const Folders& folders = Setup();
  WriteWhole(folders.content / "screens/Fuzz.json", input);
  WriteWhole(folders.content / "resources/Fuzz/Input.json", input);

  vorlan::GameManager::ResetProcessState();
  std::string problem;
  {
    LogCapture log;
    EngineOptions options;
    options.data_dir = folders.data;
    Engine engine(options);
    Content& content = engine.Service<Content>();
    if (const auto errors = content.Open(folders.content); !errors.empty())
      return "the fixed build list does not open: " + errors.front().Text();
    for (const ContentError& error : content.Check()) {
      if (error.file.empty() || error.message.empty()) {
        problem = "an error without its file or message: " + error.Text();
        break;
      }
    }
    if (problem.empty() && !engine.roots().empty())
      problem = "the check left objects behind";
  }
  vorlan::GameManager::ResetProcessState();
  return problem;
}

}  // namespace vd::fuzz
