/*
 * Checks signals, which call their receivers for as long as the Connection handles live, and then
 * scene services and the current App. A Connection owns its link: disconnecting, overwriting or
 * destroying it ends the link, so the result of Connect must be kept. Receivers may connect and
 * disconnect while an emit is running. The last tests cover objects whose life ends with a scene's
 * contents or with an App.
 */
#include "engine/core/signal.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine.hpp"

namespace {

using engine::Connection;
using engine::Signal;

TEST(SignalTest, ReceiversHearInConnectionOrderUntilTheirHandleGoes) {
  Signal<void(int)> changed;
  std::vector<std::string> heard;
  EXPECT_FALSE(changed.Emit(1)) << "nobody connected";
  Connection first = changed.Connect([&](int v) { heard.push_back("first " + std::to_string(v)); });
  {
    Connection second = changed.Connect([&](int v) { heard.push_back("second " + std::to_string(v)); });
    EXPECT_TRUE(changed.Emit(2));
  }
  // The handle of the second receiver died with the block, so only the first hears 3.
  EXPECT_TRUE(changed.Emit(3));
  first.Disconnect();
  EXPECT_FALSE(changed.Emit(4));
  EXPECT_FALSE(changed.HasReceivers());
  EXPECT_EQ(heard, (std::vector<std::string>{"first 2", "second 2", "first 3"}));

  Connection empty = changed.Connect(nullptr);
  EXPECT_FALSE(empty.Connected()) << "an empty receiver connects nothing";
  EXPECT_FALSE(changed.Emit(5));
}

TEST(SignalTest, AnAnsweringSignalRepliesWithTheLatestReceiverOrNothing) {
  Signal<int()> step;
  // A signal with a return type answers with an optional, so "no receiver" stays distinct from any
  // value.
  EXPECT_EQ(step.Emit(), std::nullopt);
  Connection a = step.Connect([] { return 1; });
  EXPECT_EQ(step.Emit(), 1);
  Connection b = step.Connect([] { return 2; });
  EXPECT_EQ(step.Emit(), 2);
  // Overwriting b drops its connection, which makes a the latest receiver again.
  b = Connection();
  EXPECT_EQ(step.Emit(), 1);
}

TEST(SignalTest, ReceiversThatConnectOrDisconnectDuringAnEmitAreSafe) {
  Signal<void()> ping;
  std::vector<std::string> heard;
  // Declared ahead of the receivers because they capture these handles by reference.
  Connection late, second;
  Connection first = ping.Connect([&] {
    heard.push_back("first");
    second.Disconnect();  // not called in this emit any more
    // Without the check, each emit would replace the handle and so the receiver. One connected
    // during an emit is first called in the next, which is why "late" is missing from the first
    // list.
    if (!late.Connected()) late = ping.Connect([&] { heard.push_back("late"); });
  });
  second = ping.Connect([&] { heard.push_back("second"); });
  // Declared apart from the Connect call so that the lambda can name its own handle.
  Connection self;
  self = ping.Connect([&] {
    heard.push_back("self");
    self.Disconnect();  // its own handle, while it runs
  });
  ping.Emit();
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "self"}));
  heard.clear();
  ping.Emit();
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "late"}));
}

TEST(SignalTest, AHandleOutlivingItsSignalIsDisconnected) {
  Connection kept;
  {
    auto signal = std::make_unique<Signal<void()>>();
    kept = signal->Connect([] {});
    EXPECT_TRUE(kept.Connected());
  }
  EXPECT_FALSE(kept.Connected());
  kept.Disconnect();  // nothing left to reach
}

struct Counter {
  int uses = 0;
};

TEST(SignalTest, ASceneServiceLastsUntilTheSceneIsClearedAndIsMadeAnewAfter) {
  engine::App app;
  engine::Scene& scene = app.scene();
  // FindService only looks, while Service makes the object on first use.
  EXPECT_EQ(scene.FindService<Counter>(), nullptr);
  scene.Service<Counter>().uses = 3;
  EXPECT_EQ(scene.Service<Counter>().uses, 3);
  ASSERT_NE(scene.FindService<Counter>(), nullptr);
  scene.Clear(true);
  EXPECT_EQ(scene.FindService<Counter>(), nullptr);
  EXPECT_EQ(scene.Service<Counter>().uses, 0);
}

TEST(AppTest, CurrentWithoutAnAppIsAnErrorNamingTheCaller) {
  // The rest means nothing while an App is alive, so the test stops here if one is.
  ASSERT_FALSE(engine::App::HasCurrent());
  try {
    engine::App::Current();
    FAIL() << "no error";
  } catch (const std::logic_error& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("No engine::App"), std::string::npos) << what;
    // The message names the calling source file, so Current() has to report its caller's place and
    // not its own.
    EXPECT_NE(what.find("signal_test.cpp"), std::string::npos) << what;
  }
  // Time reads from the current App and fails the same way without one.
  EXPECT_THROW(engine::Time::deltaTime(), std::logic_error);
  {
    // Constructing an App makes it the current one, and leaving the block clears that again.
    engine::App app;
    EXPECT_EQ(&engine::App::Current(), &app);
  }
  EXPECT_FALSE(engine::App::HasCurrent());
}

}  // namespace
