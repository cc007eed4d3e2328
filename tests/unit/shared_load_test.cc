// SharedLoad: one load shared by every caller, cached on success only, and eviction versus reset
// while a load runs.
#include "platform/shared_load.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "unit/support/pump_until.h"

namespace cv {
namespace {

using test::waitFor;

// Loads completed by the test, in the order they were started.
struct Loads {
  std::vector<Promise<int>> started;
  SharedLoad<int> load{[this] {
    started.emplace_back();
    return started.back().future();
  }};
};

TEST(SharedLoad, AFailedLoadIsNotCachedAndTheNextCallStartsAgain) {
  Loads l;
  const auto first = l.load.get();
  EXPECT_EQ(l.load.get(), first);
  l.started[0].setError(std::make_exception_ptr(std::runtime_error("unreadable")));
  ASSERT_TRUE(waitFor(first));
  EXPECT_FALSE(l.load.isLoaded());
  EXPECT_FALSE(l.load.isLoading());
  const auto second = l.load.get();
  EXPECT_NE(second, first);
  l.started[1].setValue(7);
  ASSERT_TRUE(waitFor(second));
  EXPECT_TRUE(l.load.isLoaded());
  EXPECT_EQ(l.load.loaded(), 7);
  EXPECT_EQ(l.load.get(), second);
  EXPECT_EQ(l.started.size(), 2u);
}

TEST(SharedLoad, EvictSharesTheRunningLoadWithoutCachingItAndResetStartsANewOne) {
  Loads l;
  const auto first = l.load.get();
  l.load.evict();
  EXPECT_EQ(l.load.get(), first);
  l.load.reset();
  const auto second = l.load.get();
  EXPECT_NE(second, first);
  l.started[1].setValue(2);
  l.started[0].setValue(1);  // the older load ends last and must not overwrite the newer one
  ASSERT_TRUE(waitFor(first));
  EXPECT_EQ(l.load.loaded(), 2);
  EXPECT_EQ(l.started.size(), 2u);
}

}  // namespace
}  // namespace cv
