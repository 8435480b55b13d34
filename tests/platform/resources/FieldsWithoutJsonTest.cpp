// The engine headers that components include must not pull in the whole JSON library: a
// component that only describes its fields compiles against the forward declaration of the
// JSON type. This file includes them, describes a component with every kind of field and
// loads it from content, all without <nlohmann/json.hpp>.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/camera/Camera.h"
#include "platform/physics/Collider.h"
#include "platform/physics/FractureRigid.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Picture.h"
#include "platform/resources/FieldTraits.h"
#include "platform/resources/Fields.h"
#include "platform/resources/ObjectBuilder.h"
#include "platform/resources/Resources.h"
#include "platform/resources/SettingsAsset.h"
#include "platform/resources/Template.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"

#if defined(INCLUDE_NLOHMANN_JSON_HPP_)
#error "an engine header pulled in <nlohmann/json.hpp>; keep it to <nlohmann/json_fwd.hpp>"
#endif

#include "platform/app/Engine.h"
#include "support/TempContent.h"

using namespace platform;

namespace fields_without_json_test {

// The content file writes this enum by name, and the lookup goes through the EnumNames overload
// for the type. "Dark" in Thing.json is matched to 1, which is EShade::Dark.
enum class EShade { Light = 0, Dark = 1 };
inline const EnumNameList& EnumNames(EShade) {
  // The function returns a reference, so the list has to be static: it is built on the first call
  // and outlives every caller.
  static const EnumNameList names{{"Light", 0}, {"Dark", 1}};
  return names;
}

// A settings asset in a file of its own, told apart by the "$type" key, which must match the name
// registered below.
class Tunable : public SettingsAsset {
 public:
  int Level = 0;
  static void Describe(Fields<Tunable>& f) { f.Field("Level", &Tunable::Level); }
};
POISE_TYPE(Tunable);

class Everything : public Component {
 public:
  // The initial values here differ from those in Thing.json (false against true, 0 against 7,
  // Light against Dark), so a field that was skipped while loading cannot pass for a loaded one.
  bool On = false;
  int Count = 0;
  float Speed = 0;
  double Precise = 0;
  std::string Label;
  EShade Shade = EShade::Light;
  Vec2 Size;
  Vec3 Where;
  Quat Turn;
  Color Tint;
  Curve Ramp;
  std::vector<int> Ids;
  // Content gives an object reference as an id, not as a path.
  Ref<SceneObject> Target;
  // Both pointers are given in content as a path under the root without ".json": "Spawned" stands
  // for Spawned.json.
  std::shared_ptr<Template> Spawn;
  std::shared_ptr<Tunable> Tuning;
  // The strings are the keys content must use. They need not equal the member names: Target is
  // read from "_target".
  static void Describe(Fields<Everything>& f) {
    f.Field("On", &Everything::On)
        .Field("Count", &Everything::Count)
        .Field("Speed", &Everything::Speed)
        .Field("Precise", &Everything::Precise)
        .Field("Label", &Everything::Label)
        .Field("Shade", &Everything::Shade)
        .Field("Size", &Everything::Size)
        .Field("Where", &Everything::Where)
        .Field("Turn", &Everything::Turn)
        .Field("Tint", &Everything::Tint)
        .Field("Ramp", &Everything::Ramp)
        .Field("Ids", &Everything::Ids)
        .Private("_target", &Everything::Target)
        .Field("Spawn", &Everything::Spawn)
        .Field("Tuning", &Everything::Tuning);
  }
};
POISE_COMPONENT(Everything);

}  // namespace fields_without_json_test

namespace {

using namespace fields_without_json_test;

TEST(FieldsWithoutJsonTest, AComponentDescribedWithoutTheJsonLibraryLoadsEveryKindOfField) {
  // Declared before the engine, so the engine is destroyed first. The files must be written before
  // the load below reads them.
  poise_test::TempContent content;
  content.Write("Spawned.json", R"({"name": "Spawned"})");
  content.Write("Tuning.json", R"({"$type": "Tunable", "Level": 3})");
  content.Write("Thing.json", R"({"name": "Thing", "id": "me", "components": [{"type": "Everything",
      "On": true, "Count": 7, "Speed": 1.5, "Precise": 0.25, "Label": "hi", "Shade": "Dark",
      "Size": [1, 2], "Where": [1, 2, 3], "Turn": [0, 90, 0], "Tint": "#FF0000", "Ramp": [{"time": 0, "value": 2}],
      "Ids": [4, 5], "_target": "me", "Spawn": "Spawned", "Tuning": "Tuning"}]})");
  Engine engine;
  auto thing = Resources::Load<Template>("Thing");
  ASSERT_NE(thing, nullptr);
  // The template is only a description; the component and its field values exist once it is
  // instantiated in a scene.
  SceneObject* o = Instantiate(*thing, engine.ActiveScene());
  ASSERT_NE(o, nullptr);
  auto* e = o->GetComponent<Everything>();
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->On);
  EXPECT_EQ(e->Count, 7);
  EXPECT_FLOAT_EQ(e->Speed, 1.5f);
  EXPECT_DOUBLE_EQ(e->Precise, 0.25);
  EXPECT_EQ(e->Label, "hi");
  EXPECT_EQ(e->Shade, EShade::Dark);
  EXPECT_EQ(e->Size, (Vec2{1, 2}));
  EXPECT_EQ(e->Where, (Vec3{1, 2, 3}));
  // The file gives three Euler angles in degrees, not four quaternion components, so the angle is
  // read back through a conversion and compared with a tolerance.
  EXPECT_NEAR(e->Turn.Euler().y, 90, 1e-3);
  EXPECT_FLOAT_EQ(e->Tint.r, 1);
  EXPECT_FLOAT_EQ(e->Ramp.Evaluate(0), 2);
  EXPECT_EQ(e->Ids, (std::vector<int>{4, 5}));
  // "me" is the id of the very object that carries the component, so the reference leads back to
  // its owner.
  EXPECT_EQ(e->Target.Get(), o);
  ASSERT_NE(e->Spawn, nullptr);
  // Spawn holds a template rather than an object; instantiating it shows that the right file was
  // loaded.
  EXPECT_EQ(Instantiate(*e->Spawn, engine.ActiveScene())->Name(), "Spawned");
  ASSERT_NE(e->Tuning, nullptr);
  EXPECT_EQ(e->Tuning->Level, 3);
  // A clone copies through the same description.
  SceneObject* copy = Clone(*o, engine.ActiveScene());
  auto* c = copy->GetComponent<Everything>();
  // The original's target was the original itself, which lies inside the cloned tree, so the copy
  // must point at the copy.
  EXPECT_EQ(c->Target.Get(), copy);
  EXPECT_EQ(c->Ids, e->Ids);
  // Assets are shared, not duplicated: both components hold the same pointer.
  EXPECT_EQ(c->Tuning, e->Tuning);
  // This checks only that a save function is set. Calling it would yield a JSON value, whose full
  // type this test does without.
  EXPECT_TRUE(static_cast<bool>(TypeOf<Everything>().FindField("Ramp")->save));
}

}  // namespace
