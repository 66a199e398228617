// A random source that returns the draws a test lists, in order, and records every range asked
// for: the set-up's draw functions take it in place of vd::Random.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace vorlan::test {

class ScriptedRandom {
 public:
  explicit ScriptedRandom(std::vector<int> draws) : draws_(std::move(draws)) {}

  // Throws std::out_of_range once the listed draws are used up: a draw the test did not expect.
  int Range(int min, int max_exclusive) {
    asked_.emplace_back(min, max_exclusive);
    return draws_.at(next_++);
  }

  const std::vector<std::pair<int, int>>& asked() const { return asked_; }

 private:
  std::vector<int> draws_;
  std::size_t next_ = 0;
  std::vector<std::pair<int, int>> asked_;
};

}  // namespace vorlan::test
