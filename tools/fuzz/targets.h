// The fuzz targets' bodies: the libFuzzer entry points (entry.cpp) and the corpus replay test
// run the very same code. Each body takes one input and returns what went wrong short of a crash,
// empty when the input was handled as it should be.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vd::fuzz {

using TargetBody = std::string (*)(std::string_view input);

struct Target {
  std::string_view name;  // also the name of its corpus folder under tools/fuzz/corpus
  TargetBody run;
};

// The bytes as "SavedGame.json" in a data folder, loaded into a new record as a start-up does.
std::string FuzzSaveLoad(std::string_view input);
// The bytes as the settings store's file, loaded and written back.
std::string FuzzSettings(std::string_view input);
// The bytes as a screen file and as an object template, opened and checked by the content loader.
std::string FuzzContent(std::string_view input);
// The bytes as a playtest script.
std::string FuzzScript(std::string_view input);
// The bytes as a .glb model.
std::string FuzzModel(std::string_view input);

const std::vector<Target>& Targets();
const Target* FindTarget(std::string_view name);

// A fresh folder of this process for the targets' files, made on first use and removed at exit:
// under $VD_FUZZ_TMP, else $VD_TEST_TMP, else /dev/shm (fast), else the system temp folder.
const std::filesystem::path& ScratchFolder();

// Replaces the file's content with the bytes, plainly: the targets test reading, not writing.
void WriteWhole(const std::filesystem::path& path, std::string_view bytes);

}  // namespace vd::fuzz
