/*
 * Waits out the delay in a routine, then puts the listed objects into FailFinish in one pass.
 */
#include "devscenes/ObjectGalleryMain.h"

#include "platform/core/Log.h"

POISE_COMPONENT(ObjectGalleryMain);

void ObjectGalleryMain::Start() {
  if (_breakAfterSeconds > 0) StartRoutine(Co_BreakAll());
}

platform::Routine ObjectGalleryMain::Co_BreakAll() {
  co_await platform::Seconds{_breakAfterSeconds};
  platform::Log::Infof("[ObjectGalleryMain] breaking {} objects apart", _objects.size());
  // A Ref whose object is already gone yields null and is skipped.
  for (const auto& ref : _objects)
    if (BalancingObject* o = ref.Get()) o->ChangePhysicState(EBObjPhysicState::FailFinish);
}
