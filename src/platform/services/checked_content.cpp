/*
 * Skips the full content check when a stored digest still matches the content. CheckContentOnce
 * takes the file names and uses from the stored record, hashes those same files as they are now,
 * and returns with no errors when the digests agree. Otherwise Content::Check runs, and a pass
 * stores a new digest made from used_files(). Both paths go through ContentCheckDigest, so a
 * change in what it hashes, or in which order, makes earlier records stop matching.
 */
#include "platform/services/checked_content.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/content/content_files.h"
#include "platform/core/file_read.h"
#include "platform/core/json.h"
#include "platform/core/log.h"
#include "platform/services/sha256.h"

namespace vd {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kRead = "read";
constexpr std::string_view kLooked = "looked";
// Changes when what goes into the digest changes.
constexpr std::string_view kDigestForm = "content check 1";

// Each piece with its length, so no two lists of pieces hash alike.
void Piece(Sha256& digest, std::string_view bytes) {
  // The pieces "ab" and "c" feed "2:ab1:c", while "a" and "bc" feed "1:a2:bc".
  digest.Update(std::to_string(bytes.size()));
  digest.Update(":");
  digest.Update(bytes);
}

// Judges the name alone, without asking the disk: one ".." part is enough, so "a/../b" counts as
// outside although it would resolve to a file inside.
bool LeadsOutside(const fs::path& name) {
  return name.empty() || name.is_absolute() ||
         std::any_of(name.begin(), name.end(), [](const fs::path& part) { return part == ".."; });
}

// What a file only looked at is now: its kind, and a regular file's size.
std::string LookOf(const fs::path& path) {
  struct stat link {};
  // lstat does not follow a link, so a link whose target is gone gets past this test and reads as
  // "link to nothing"; only a name that lstat itself cannot reach is "missing".
  if (::lstat(path.c_str(), &link) != 0)
    return "missing";
  struct stat target {};
  const bool reached = ::stat(path.c_str(), &target) == 0;
  std::string look = S_ISLNK(link.st_mode) ? "link to " : "";
  if (!reached)
    return look + "nothing";
  if (!S_ISREG(target.st_mode))
    return look + "not a file";
  return look + "file of " + std::to_string(target.st_size) + " bytes";
}

std::optional<std::map<std::string, Content::FileUse>> FilesOf(const Json& record) {
  if (!record.is_object() || !record.contains("files") || !record["files"].is_object())
    return std::nullopt;
  std::map<std::string, Content::FileUse> files;
  // One entry with an unknown use rejects the whole record, because a shortened list would give
  // the digest of fewer files than the check used.
  for (const auto& [name, use] : record["files"].items()) {
    if (!use.is_string())
      return std::nullopt;
    const std::string& text = use.get_ref<const std::string&>();
    if (text != kRead && text != kLooked)
      return std::nullopt;
    files.emplace(name, text == kRead ? Content::FileUse::Read : Content::FileUse::Looked);
  }
  return files;
}

}  // namespace

std::string ContentCheckDigest(const Content& content,
                               const std::map<std::string, Content::FileUse>& files,
                               std::string_view checker) {
  Sha256 digest;
  Piece(digest, kDigestForm);
  Piece(digest, checker);
  const std::vector<std::string> templates = content.TemplateNames();
  // The count marks where the template names end and the file pieces begin.
  Piece(digest, std::to_string(templates.size()) + " templates");
  for (const std::string& resource : templates)
    Piece(digest, resource);
  // The map goes through names in sorted order, so the order in which files were used does not
  // affect the digest.
  for (const auto& [name, use] : files) {
    Piece(digest, name);
    const fs::path relative(name);
    if (LeadsOutside(relative)) {
      Piece(digest, "outside");
      continue;
    }
    const fs::path path = content.root() / relative;
    if (use == Content::FileUse::Looked) {
      Piece(digest, LookOf(path));
      continue;
    }
    // The link's kind too: a link put where a file was may lead out of the folder.
    struct stat link {};
    const bool is_link = ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    const FileText text = ReadRegularFile(path, content_files::LimitOf(name));
    Piece(digest, !text ? "unreadable: " + text.reason : is_link ? "link to bytes" : "bytes");
    if (text)
      Piece(digest, *text.text);
  }
  return digest.Hex();
}

ContentCheckResult CheckContentOnce(Content& content, Storage& storage, std::string_view checker) {
  ContentCheckResult result;
  const fs::path path = storage.PathOf(kCheckedContentFile);
  if (storage.Exists(path)) {
    Json record;
    const std::optional<std::string> text = storage.ReadFile(path);
    const auto files = text && !ParseJson(*text, record) ? FilesOf(record) : std::nullopt;
    if (files && record.contains("digest") && record["digest"].is_string()) {
      const std::string digest = ContentCheckDigest(content, *files, checker);
      // An empty digest never counts as a match, even against a record that holds an empty one.
      if (!digest.empty() && digest == record["digest"].get_ref<const std::string&>()) {
        Log::Info("Content check remembered for this content: " + path.string());
        result.remembered = true;
        return result;
      }
    }
    Log::Info("Content changed since the remembered check, or not the same: checking in full");
  }
  result.errors = content.Check();
  // A failed check stores nothing, so the next call checks in full again.
  if (!result.errors.empty())
    return result;
  Json record = Json::object();
  record["digest"] = ContentCheckDigest(content, content.used_files(), checker);
  Json& files = record["files"] = Json::object();
  for (const auto& [name, use] : content.used_files())
    files[name] = use == Content::FileUse::Read ? kRead : kLooked;
  if (IoResult written = storage.WriteFileAtomic(path, ToJsonText(record)); !written)
    Log::Info("The content check is not remembered: " + written.error);
  return result;
}

}  // namespace vd
