#pragma once
// How a state machine owns the in-game screen's four buttons (exit, finish, Retry, Next):
// each binds them to its own handlers, in Init and again in Began, so whichever machine is
// current answers them. A button may outlive its machine if the driver goes first; the
// owner's handle says whether the machine is still there.
#include "platform/scene/Ref.h"
#include "scene/IngameSceneUI_Ingame.h"

class IngameSceneMain;

namespace IngameScene {

template <typename M>
void BindIngameScreen(IngameSceneUI_Ingame& ui, const platform::Ref<IngameSceneMain>& owner, M* machine,
                      void (M::*onExit)(), void (M::*onTryFinish)(), void (M::*onRetry)(), void (M::*onNext)()) {
  platform::Ref<IngameSceneMain> alive = owner;
  auto bind = [machine, alive](void (M::*handler)()) {
    return [machine, alive, handler] {
      if (alive) (machine->*handler)();
    };
  };
  ui.Init(bind(onExit), bind(onTryFinish), bind(onRetry), bind(onNext));
}

}  // namespace IngameScene
