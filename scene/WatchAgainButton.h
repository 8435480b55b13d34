#pragma once
// "다시 보기" on the result screen: plays the attempt just made again from the replay the
// engine kept of it (platform/app/ReplaySession.h), through the program's viewer (a window
// of its own). It sits on a button of the result (one under Next, one under Retry, so that
// it shows and moves with them) and can be pressed only when that attempt was kept.
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"

class WatchAgainButton : public platform::Component {
 public:
  static void Describe(platform::Fields<WatchAgainButton>&) {}

  void Awake() override;
  void OnEnable() override { Refresh(); }
  void Update() override { Refresh(); }

 private:
  void Refresh();
  void Watch();
};
