#include "game/stacks/extension_methods.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <string>

namespace park {
namespace {

TEST(ShuffleTest, ShortLists) {
  engine::Random::Seed(11);
  std::vector<int> empty;
  Shuffle(empty);
  EXPECT_TRUE(empty.empty());
  std::vector<std::string> one{"only"};
  Shuffle(one);
  EXPECT_EQ(one, std::vector<std::string>{"only"});

  int swapped = 0;
  const int draws = 4000;
  for (int i = 0; i < draws; ++i) {
    std::vector<int> two{1, 2};
    Shuffle(two);
    if (two[0] == 2) ++swapped;
  }
  EXPECT_NEAR(swapped / static_cast<double>(draws), 0.5, 0.04);
}

TEST(ShuffleTest, EveryOrderIsEquallyLikely) {
  // Four elements: 24 orders. A biased shuffle (say, swapping with any index each step) skews
  // these counts far beyond the tolerance.
  engine::Random::Seed(12345);
  std::map<std::array<int, 4>, int> counts;
  const int draws = 48000;
  for (int i = 0; i < draws; ++i) {
    std::vector<int> v{0, 1, 2, 3};
    Shuffle(v);
    counts[{v[0], v[1], v[2], v[3]}]++;
  }
  ASSERT_EQ(counts.size(), 24u);
  double chi2 = 0;
  const double expected = draws / 24.0;
  for (const auto& [order, n] : counts) chi2 += (n - expected) * (n - expected) / expected;
  // 23 degrees of freedom: the 99.9th percentile is about 49.7.
  EXPECT_LT(chi2, 49.7);

  std::vector<int> v(50);
  std::iota(v.begin(), v.end(), 0);
  Shuffle(v);
  std::vector<int> sorted = v;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 50; ++i) EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i);
}

}  // namespace
}  // namespace park
