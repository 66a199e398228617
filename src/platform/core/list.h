// A list shared by handle: copies of a List are the same list, as the game's records expect
// ("the very list the inventory lookup holds"). An absent list is empty and reads as [].
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

namespace vd {

template <class T>
class List {
 public:
  using value_type = T;
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;

  List() = default;  // absent
  static List Make() { return List(std::make_shared<std::vector<T>>()); }
  static List Make(std::initializer_list<T> items) {
    return List(std::make_shared<std::vector<T>>(items));
  }
  static List FromVector(std::vector<T> items) {
    return List(std::make_shared<std::vector<T>>(std::move(items)));
  }

  bool absent() const { return !items_; }
  bool SameAs(const List& other) const { return items_ == other.items_; }
  std::size_t size() const { return items_ ? items_->size() : 0; }
  bool empty() const { return size() == 0; }

  T& operator[](std::size_t i) { return (*items_)[i]; }
  const T& operator[](std::size_t i) const { return (*items_)[i]; }
  T* at_or_null(std::size_t i) { return items_ && i < items_->size() ? &(*items_)[i] : nullptr; }

  // Adding to an absent list creates it: nobody shares an absent list, so nothing is lost.
  void push_back(T value) {
    if (!items_)
      items_ = std::make_shared<std::vector<T>>();
    items_->push_back(std::move(value));
  }
  void clear() {
    if (items_)
      items_->clear();
  }
  bool contains(const T& value) const requires std::equality_comparable<T> {
    return items_ && std::find(items_->begin(), items_->end(), value) != items_->end();
  }
  iterator erase(iterator pos) { return items_->erase(pos); }

  iterator begin() { return items_ ? items_->begin() : iterator(); }
  iterator end() { return items_ ? items_->end() : iterator(); }
  const_iterator begin() const { return items_ ? items_->cbegin() : const_iterator(); }
  const_iterator end() const { return items_ ? items_->cend() : const_iterator(); }

  // The underlying vector, created when absent.
  std::vector<T>& vector() {
    if (!items_)
      items_ = std::make_shared<std::vector<T>>();
    return *items_;
  }

 private:
  explicit List(std::shared_ptr<std::vector<T>> items) : items_(std::move(items)) {}
  std::shared_ptr<std::vector<T>> items_;
};

}  // namespace vd
