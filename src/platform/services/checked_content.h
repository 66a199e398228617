// The content check once per version of the content: a full check (Content::Check) that passes
// is remembered in the data folder with a digest of everything it depended on, and a later start
// whose content gives the same digest trusts it instead of building everything again.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/content/content.h"
#include "platform/services/storage.h"

namespace vd {

// In the data folder: {"digest": HEX, "files": {"build.json": "read", "sounds/a.wav": "looked"}}.
inline constexpr std::string_view kCheckedContentFile = "ContentCheck.json";

struct ContentCheckResult {
  std::vector<ContentError> errors;
  bool remembered = false;  // a remembered passing check of this very content was trusted
};

// The SHA-256 of what a check of the open `content` depends on: `checker` (the code that checks),
// the object templates under resources/, and each of `files` as it is now: the bytes of one that
// was read, the kind and size of one only looked at, or that it is missing or outside the folder.
std::string ContentCheckDigest(const Content& content,
                               const std::map<std::string, Content::FileUse>& files,
                               std::string_view checker);

// Checks the open content in full unless the data folder remembers a passing check whose digest
// is the content's now; remembers a passing full check (an atomic write; a failed one is logged
// and changes nothing else). A remembered result that cannot be read, is damaged, or was made for
// other files or another checker is not trusted: the content is checked in full.
ContentCheckResult CheckContentOnce(Content& content, Storage& storage, std::string_view checker);

}  // namespace vd
