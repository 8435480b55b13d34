// Plain records (structs with a field description) as fields: lists of them load from
// JSON objects, report bad fields by their full path and clone with their references.
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/app/Engine.h"
#include "platform/resources/Fields.h"
#include "platform/resources/RecordTraits.h"
#include "platform/resources/ObjectBuilder.h"
#include "support/LogCapture.h"

using namespace platform;

namespace {

// A record needs only Describe; unlike Ledger below, it is not registered, because content never
// names its type.
struct Entry {
  // No item in the test gives -1, so finding it means the value was not loaded.
  int Index = -1;
  Vec3 Where{};
  Ref<SceneObject> Target;
  static void Describe(Fields<Entry>& f) {
    f.Field("Index", &Entry::Index).Field("Where", &Entry::Where).Field("Target", &Entry::Target);
  }
};

class Ledger : public Component {
 public:
  std::vector<Entry> Entries;
  static void Describe(Fields<Ledger>& f) { f.Field("Entries", &Ledger::Entries); }
};
POISE_COMPONENT(Ledger);

TEST(RecordFieldsTest, ListsOfRecordsLoadReportAndClone) {
  poise_test::LogRecorder log;
  Engine engine;
  std::vector<ContentError> errors;
  LoadContext ctx("ledger.json", &errors);
  // The three items are a good record, a record with a wrongly typed value and an unknown key, and
  // a number where an object belongs.
  auto doc = nlohmann::json::parse(R"({"name": "root", "components": [{"type": "Ledger", "Entries": [
      {"Index": 4, "Where": [1, 2, 3], "Target": "kid"},
      {"Index": "five", "Nope": 1},
      7]}],
    "children": [{"name": "kid", "id": "kid"}]})");
  SceneObject* root = BuildObject(engine.ActiveScene(), doc, ctx, nullptr, "root");
  // The whole tree exists by now, so "kid", a child of the object whose component names it, can be
  // found by its id.
  ctx.ResolveDeferred();
  std::vector<std::string> lines;
  for (const auto& e : errors) lines.push_back(e.field + ": " + e.message);
  EXPECT_EQ(lines, (std::vector<std::string>{"root.components[0].Entries[1].Index: expected a 32-bit integer, found a string",
                                             "root.components[0].Entries[1].Nope: unknown field of Entry",
                                             "root.components[0].Entries[2]: expected an object, found an integer"}));
  auto& entries = root->GetComponent<Ledger>()->Entries;
  // Bad items keep their place in the list, so the indices in the error paths match those in the
  // vector.
  ASSERT_EQ(entries.size(), 3u);
  SceneObject* kid = &root->Node().Child(0)->Object();
  EXPECT_EQ(entries[0].Index, 4);
  EXPECT_EQ(entries[0].Where, Vec3(1, 2, 3));
  EXPECT_EQ(entries[0].Target.Get(), kid);
  EXPECT_EQ(entries[1].Index, -1) << "a bad value keeps the default";

  SceneObject* copy = Clone(*root, engine.ActiveScene());
  auto& copied = copy->GetComponent<Ledger>()->Entries;
  ASSERT_EQ(copied.size(), 3u);
  EXPECT_EQ(copied[0].Index, 4);
  EXPECT_EQ(copied[0].Target.Get(), &copy->Node().Child(0)->Object()) << "references inside the copy point into it";

  const TypeInfo& type = TypeOf<Ledger>();
  // Saving goes through the field's description and takes the component's address. The reference
  // comes back as the id "kid", the same form it was loaded from.
  nlohmann::json saved = type.FindField("Entries")->save(root->GetComponent<Ledger>());
  EXPECT_EQ(saved[0]["Index"], 4);
  EXPECT_EQ(saved[0]["Target"], "kid");
}

}  // namespace
