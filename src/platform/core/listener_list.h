// A plain list of runtime listeners that code adds and removes while the game runs. Invoking calls
// them in the order they were added; a listener added or removed during a call takes effect from
// the next call, except that a removed one is not called any more.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace vd {

template <class... Args>
class ListenerList {
 public:
  using Id = std::uint64_t;
  using Listener = std::function<void(Args...)>;

  Id Add(Listener listener) {
    const Id id = next_id_++;
    entries_.push_back(Entry{id, std::move(listener)});
    return id;
  }
  void Remove(Id id) {
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
  }
  void Clear() { entries_.clear(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  void Invoke(Args... args) const {
    // A copy, so that a listener may add or remove listeners while the list runs.
    const std::vector<Entry> snapshot = entries_;
    for (const Entry& entry : snapshot) {
      if (entry.call && Has(entry.id))
        entry.call(args...);
    }
  }

 private:
  struct Entry {
    Id id;
    Listener call;
  };

  bool Has(Id id) const {
    for (const Entry& e : entries_) {
      if (e.id == id)
        return true;
    }
    return false;
  }

  std::vector<Entry> entries_;
  Id next_id_ = 1;
};

}  // namespace vd
