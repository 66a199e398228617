/*
 * Opens a content folder and gathers its faults into one ContentReport. If the folder opens, the
 * Content service hands the built files to the inspect callback, which copies the loader's
 * warnings and runs a Reporter over each component. The Reporter remembers the component at hand,
 * so that Report and Label, called back from a type's own check, can tell the file and field
 * meant. Attribution comes last, once both lists are complete.
 */
#include "vorlan-drive/content_check.h"

#include <string>
#include <utility>

#include "platform/core/reflection.h"
#include "platform/services/daily_calendar.h"

namespace vorlan {
namespace {

using vd::ContentError;

// Each rule's faults, for the component being checked.
class Reporter final : public vd::CheckReport {
 public:
  Reporter(const std::vector<vd::BuiltFile>& files, ContentReport& report)
      : files_(files), report_(report) {}

  // The value rules beside each field, then the type's own check.
  void Check(const vd::AuthoredComponent& at) {
    // Set before any rule runs: Report and Label both read at_, so neither may be called before
    // Check.
    at_ = &at;
    const vd::TypeInfo& type = at.component->type();
    // Kept for Label, which passes it to FieldAt with a member's address to find the field's name.
    self_ = type.SelfOf(*at.component);
    type.CheckHints(self_, type.name, [&](std::string field, std::string message) {
      Report(at.object, std::move(field), std::move(message), vd::Severity::Error);
    });
    if (type.check)
      type.check(*at.component, *this);
  }

  void Report(std::string object, std::string field, std::string message,
              vd::Severity severity) override {
    auto& list = severity == vd::Severity::Error ? report_.errors : report_.warnings;
    // The file is that of the component under check, even when the check names an object
    // elsewhere.
    list.push_back(ContentError{at_->file, std::move(object), std::move(field), std::move(message)});
  }

  std::string Label(const void* member) const override {
    const vd::TypeInfo& type = at_->component->type();
    const vd::FieldInfo* field = type.FieldAt(self_, member);
    // A pointer that matches no field still gets a usable label, the bare type name.
    return field != nullptr ? type.name + "." + field->name : type.name;
  }

  std::vector<vd::AuthoredComponent> Authored(const vd::TypeInfo& type) const override {
    std::vector<vd::AuthoredComponent> found;
    for (const vd::BuiltFile& file : files_) {
      for (const vd::AuthoredComponent& component : file.components) {
        // Types are matched by the address of their TypeInfo, so a component whose type has a
        // TypeInfo of its own is not found through a base type.
        if (&component.component->type() == &type)
          found.push_back(component);
      }
    }
    return found;
  }

  std::vector<vd::AuthoredComponent> AuthoredAll() const override {
    std::vector<vd::AuthoredComponent> found;
    for (const vd::BuiltFile& file : files_)
      found.insert(found.end(), file.components.begin(), file.components.end());
    return found;
  }

 private:
  const std::vector<vd::BuiltFile>& files_;
  ContentReport& report_;
  const vd::AuthoredComponent* at_ = nullptr;
  const void* self_ = nullptr;
};

}  // namespace

ContentReport CheckContent(vd::Engine& engine, const std::filesystem::path& root) {
  ContentReport report;
  auto& content = engine.Service<vd::Content>();
  report.errors = content.Open(root);
  // Tests whether the content opened, not whether errors is empty: content that opened with errors
  // is still checked further.
  if (!content.is_open())
    return report;
  // What the built components read at run time from the build's settings.
  engine.Service<vd::DailyRewards>().Configure(content.settings());
  auto inspect = [&](const std::vector<vd::BuiltFile>& files) {
    Reporter reporter(files, report);
    for (const vd::BuiltFile& file : files) {
      report.warnings.insert(report.warnings.end(), file.warnings.begin(), file.warnings.end());
      for (const vd::AuthoredComponent& component : file.components)
        reporter.Check(component);
    }
  };
  // Check has returned before the loop starts, so faults that inspect added to report.errors
  // during the call come ahead of these.
  for (ContentError& error : content.Check(inspect))
    report.errors.push_back(std::move(error));
  // The rules' faults about what a screen's parts brought name the part's file.
  content.Attribute(report.errors);
  content.Attribute(report.warnings);
  return report;
}

}  // namespace vorlan
