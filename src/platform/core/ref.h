// Weak handles to scene objects and components. A destroyed target reads as gone at once,
// even before the engine releases its memory at the end of the frame.
#pragma once

#include <cstddef>
#include <memory>

namespace vd {

// Base of everything a Ref can point at: the engine clears `alive_` when it destroys the target.
class Lifetime {
 public:
  bool alive() const { return alive_; }

 protected:
  Lifetime() = default;
  ~Lifetime() = default;
  Lifetime(const Lifetime&) = default;
  Lifetime& operator=(const Lifetime&) = default;
  void MarkGone() { alive_ = false; }

 private:
  bool alive_ = true;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: an empty handle reads as absent
  Ref(const std::shared_ptr<T>& target) : target_(target) {}  // NOLINT
  template <class U>
  Ref(const Ref<U>& other) : target_(other.weak()) {}  // NOLINT: derived to base

  // The target, or null when absent or destroyed. The pointer stays valid until the end of the
  // frame in which the target is destroyed; keep the Ref, not the pointer, across frames.
  T* get() const {
    auto locked = target_.lock();
    if (!locked || !locked->alive())
      return nullptr;
    return locked.get();
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool gone() const { return get() == nullptr; }
  void reset() { target_.reset(); }

  const std::weak_ptr<T>& weak() const { return target_; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  std::weak_ptr<T> target_;
};

// A handle of a more derived type, or an empty one when the target is of another type.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& ref) {
  return Ref<T>(std::dynamic_pointer_cast<T>(ref.weak().lock()));
}

}  // namespace vd
