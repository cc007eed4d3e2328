// The owned connection: broken by its owner's end, by a new connection in its place and on
// request; handed over by a move; harmless once its signal is gone.
#include <gtest/gtest.h>
#include <sigc++/sigc++.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/scoped_connection.h"

namespace cv {
namespace {

struct Source {
  sigc::signal<void()> signal;
  int heard = 0;
  sigc::connection listen() {
    return signal.connect([this] { ++heard; });
  }
  int emit() {
    heard = 0;
    signal.emit();
    return heard;
  }
};

TEST(ScopedConnection, BreaksWhenItEndsIsReplacedOrAskedAndMovesHandOver) {
  Source s;
  {
    ScopedConnection c = s.listen();
    EXPECT_TRUE(c.connected());
    EXPECT_EQ(s.emit(), 1);
  }
  EXPECT_EQ(s.emit(), 0) << "broken when it ends";

  ScopedConnection c = s.listen();
  c = s.listen();
  EXPECT_EQ(s.emit(), 1) << "the one replaced is broken";
  c.block();
  EXPECT_EQ(s.emit(), 0);
  c.unblock();
  EXPECT_EQ(s.emit(), 1);
  c.disconnect();
  EXPECT_FALSE(c.connected());
  EXPECT_EQ(s.emit(), 0);

  // A move hands the connection over: the moved-from one breaks nothing when it ends.
  auto from = std::make_unique<ScopedConnection>(s.listen());
  ScopedConnection to(std::move(*from));
  from.reset();
  EXPECT_TRUE(to.connected());
  EXPECT_EQ(s.emit(), 1);
  ScopedConnection other = s.listen();
  other = std::move(to);
  EXPECT_EQ(s.emit(), 1) << "the target's own connection is broken by the move";
  EXPECT_FALSE(to.connected());  // NOLINT: checked after the move on purpose

  // In a vector that grows and erases, each element keeps its own.
  std::vector<ScopedConnection> many;
  for (int i = 0; i < 5; ++i) many.emplace_back(s.listen());
  many.erase(many.begin());
  EXPECT_EQ(s.emit(), 1 + 4);
  many.clear();
  EXPECT_EQ(s.emit(), 1);
}

TEST(ScopedConnection, OutlivingItsSignalIsHarmless) {
  auto s = std::make_unique<Source>();
  ScopedConnection c = s->listen();
  s.reset();
  EXPECT_FALSE(c.connected());
  c.disconnect();
  c = sigc::connection();
}

}  // namespace
}  // namespace cv
