/*
 * Builds a stage from its template, measures where its objects stand and writes those numbers back
 * into the template together with a picture of the arrangement. BakeStage and BakeAll both go
 * through BakeWith, which clears the resource cache around one StageBake run. That run keeps the
 * template as ordered JSON for editing while a second parse of the same text is built into a
 * scene; it measures the answers, renders the picture, then writes the picture and last the
 * template. An answer that cannot be measured stops the run before either file is written.
 */
#include "bake/StageAnswerBaker.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <regex>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "bake/CanonicalJson.h"
#include "bake/OffscreenBake.h"
#include "platform/core/FileIo.h"
#include "platform/core/Log.h"
#include "platform/resources/Fields.h"
#include "platform/resources/Json.h"
#include "platform/resources/ObjectBuilder.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"
#include "stage/BalancingStage.h"
#include "stage/BalancingStageAnswer.h"
#include "stage/StageSettings.h"
#include "util/NumberText.h"

namespace bake {

namespace {

using nlohmann::ordered_json;
using platform::Vec3;

constexpr const char* kWho = "StageAnswerBaker.BakeStage";
// The link fields: measured for an answer with a linked object, dropped for one without.
constexpr const char* kLinkFields[] = {"AngleForLinkedObject", "AngleNormalForLInkedObject", "LengthForLinkedObject"};

// Each coordinate goes through Measured on its own, giving a three-number array in x, y, z order.
ordered_json MeasuredVec(Vec3 v) { return ordered_json::array({Measured(v.x), Measured(v.y), Measured(v.z)}); }

// The keys of `object` in the declared order of `type`'s fields, after `first` and before
// any key the type does not describe.
ordered_json InDeclaredOrder(const ordered_json& object, const platform::TypeInfo& type, const char* first) {
  // With declared fields A, B and an object holding x, B, A, the result is A, B, x. A fixed order
  // keeps the file's bytes the same from one bake to the next, which WriteIfChanged relies on.
  ordered_json out = ordered_json::object();
  if (first && object.contains(first)) out[first] = object[first];
  for (const platform::FieldInfo& f : type.fields)
    if (object.contains(f.name)) out[f.name] = object[f.name];
  for (auto it = object.begin(); it != object.end(); ++it)
    if (!out.contains(it.key())) out[it.key()] = it.value();
  return out;
}

// The bake of a single stage. It fills the caller's result through a reference as it goes, so
// after a failure the result holds what was known up to that point.
class StageBake {
 public:
  StageBake(int id, StageBakeResult& out) : _id(id), _out(out) {}

  bool Run(OffscreenBaker& baker) {
    _out.stageId = _id;
    const std::string path = StageSettings::StagePath(_id);
    _out.templateFile = platform::Resources::FileFor(path, ".json");
    // Set before the first possible failure, because Fail puts it into each error line.
    _file = _out.templateFile.generic_string();
    // As the game reads content: a regular file of a bounded size, never a pipe that blocks.
    platform::FileRead read = _out.templateFile.empty()
                                  ? platform::FileRead{{}, platform::FileFault::Missing, {}}
                                  : platform::ReadRegularFile(_out.templateFile, platform::kMaxJsonFileBytes);
    // A path that gives no file name was turned into the same fault above, so both cases end in
    // this message.
    if (read.fault == platform::FileFault::Missing) return Fail("", fmt::format("no stage template {} to bake", path));
    if (!read) return Fail("", platform::FileErrorText(_out.templateFile, read.error));
    const std::string& text = read.data;
    // The last argument turns exceptions off; broken JSON comes back as a discarded value, which
    // the next line tests.
    ordered_json doc = ordered_json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return Fail("", "not a JSON object");
    // Points into `doc`, so every edit through it ends up in the text written at the end. `doc`
    // must not be reassigned while it is in use.
    ordered_json* stageJson = FindStageComponent(doc);
    if (!stageJson) return Fail("components", "no BalancingStage component on the template's root");

    // Built without the answer picture: it is what this makes (and may not exist yet).
    nlohmann::json build = nlohmann::json::parse(text);
    // Only the copy to be built loses its _answerIcon; `doc` gets the new path further down.
    for (auto& c : build["components"])
      if (c.value("type", "") == "BalancingStage") c.erase("_answerIcon");
    platform::Template tmpl(std::move(build), _file);
    platform::Scene scene(baker.GetEngine(), "Bake Stage");
    platform::SceneObject* root = platform::Instantiate(tmpl, scene);
    BalancingStage* stage = root ? root->GetComponent<BalancingStage>() : nullptr;
    if (!stage) return Fail("components", "the template does not build a BalancingStage");

    // Measured before Render, which changes the stage, and before any write.
    if (!MeasureAnswers(*stage, *stageJson)) return false;
    const std::string picturePath = StageAnswerBaker::AnswerPicturePath(_id);
    (*stageJson)["_answerIcon"] = picturePath;
    *stageJson = InDeclaredOrder(*stageJson, platform::TypeOf<BalancingStage>(), "type");

    _out.pictureFile = platform::Resources::FileFor(picturePath, ".png");
    auto pixels = Render(baker, scene, *stage);
    if (!pixels) return false;
    // The picture goes first, so the template is not rewritten to name a picture that failed to be
    // written.
    if (!WritePngIfChanged(_out.pictureFile, *pixels, _out.pictureWritten, kWho)) return false;
    return WriteIfChanged(_out.templateFile, CanonicalJson(doc), _out.templateWritten, kWho);
  }

 private:
  // Returns false so that a caller can log and leave in one statement, or store the result and
  // carry on.
  bool Fail(const std::string& field, const std::string& message) {
    platform::Log::Errorf("[{}] {}: {}: {}", kWho, _file, field.empty() ? "(file)" : field, message);
    return false;
  }

  // Looks only at the components of the template's root and takes the first match; null covers a
  // missing list, one that is no array, and one without a stage.
  static ordered_json* FindStageComponent(ordered_json& doc) {
    auto components = doc.find("components");
    if (components == doc.end() || !components->is_array()) return nullptr;
    for (auto& c : *components)
      if (c.is_object() && c.value("type", "") == "BalancingStage") return &c;
    return nullptr;
  }

  bool MeasureAnswers(const BalancingStage& stage, ordered_json& stageJson) {
    const std::vector<BalancingStageAnswer>& answers = stage.Answers();
    auto list = stageJson.find("_answers");
    // Built answers and JSON records are paired by position below, so the two lists must have the
    // same length.
    if (list == stageJson.end() || !list->is_array() || list->size() != answers.size())
      return Fail("_answers", "the answers do not load as a list");
    bool ok = true;
    for (size_t i = 0; i < answers.size(); ++i) {
      const BalancingStageAnswer& a = answers[i];
      ordered_json& record = (*list)[i];
      const std::string field = fmt::format("_answers[{}]", i);
      const BalancingObject* object = a.Balancingobject.Get();
      if (!object) {
        // Goes on to the next answer after a failure, so one run reports every answer that needs
        // attention.
        ok = Fail(field + ".Balancingobject", "names no balancing object of the stage, so there is nothing to measure");
        continue;
      }
      const Vec3 at = object->MainModelPosition();
      record["AnswerPosition"] = MeasuredVec(at);
      ordered_json angle = Measured(object->MainModelRotationZ());
      // 359.99997 rounds to 360, which is 0.
      if (angle.get<double>() >= 360) angle = 0;
      record["AnswerRotationZ"] = angle;
      if (const BalancingObject* linked = a.LinkedBalancingObject.Get()) {
        // The offset runs from the answer's object to the linked one, and despite its key
        // AngleForLinkedObject holds this vector, not an angle. An offset of (3, 4, 0) is stored
        // with length 5 and direction (0.6, 0.8, 0).
        const Vec3 offset = linked->MainModelPosition() - at;
        const float length = offset.Length();
        record["AngleForLinkedObject"] = MeasuredVec(offset);
        // Two objects in the same place have no direction; the zero vector is stored and a
        // division by nearly zero avoided.
        record["AngleNormalForLInkedObject"] = MeasuredVec(length > 0.00001f ? offset / length : Vec3{});
        record["LengthForLinkedObject"] = Measured(length);
      } else if (a.LinkedBalancingObjectId != -1) {
        ok = Fail(field + ".LinkedBalancingObject",
                  fmt::format("LinkedBalancingObjectId is {} but no linked object is named to measure", a.LinkedBalancingObjectId));
      } else {
        // Takes out numbers left from an earlier bake, when the answer still had a linked object.
        for (const char* key : kLinkFields) record.erase(key);
      }
      record = InDeclaredOrder(record, platform::TypeOf<BalancingStageAnswer>(), nullptr);
    }
    return ok;
  }

  std::shared_ptr<platform::Picture> Render(OffscreenBaker& baker, platform::Scene& scene, BalancingStage& stage) {
    // As the stage looks once play is over: no walls and no gravity source in the way.
    stage.SetVisibleWalls(false);
    if (platform::SceneObject* gravity = stage.VariableGravitySource()) gravity->SetActive(false);
    Bounds b;
    // Hidden objects do not count here, so something that is not drawn cannot widen the frame.
    for (const auto& ref : stage.BalancingObjects())
      if (BalancingObject* o = ref.Get()) AddMeshBounds(o->GetObject(), b, true, false);
    // Tested before the goal is added, because the goal's own mesh would make the bounds non-empty
    // and hide a stage with no object to show.
    if (b.Empty()) {
      Fail("_balancingObjects", "the stage's objects have no meshes to show");
      return nullptr;
    }
    // The goal's top, so the picture shows what the arrangement stands on.
    if (BalancingStageGoalChecker* goal = stage.SuccessGoal()) AddMeshBounds(goal->GetObject(), b, false, false);
    auto pixels = baker.RenderFramed(scene, b, StageAnswerBaker::kAnswerSize, false);
    if (!pixels) Fail("", "nothing was rendered");
    return pixels;
  }

  int _id;
  StageBakeResult& _out;
  std::string _file;
};

bool BakeWith(OffscreenBaker& baker, int stageId, StageBakeResult* result) {
  StageBakeResult local;
  StageBakeResult& out = result ? *result : local;
  // Fresh from disk: a bake reads what the previous one wrote.
  platform::Resources::ClearCache();
  bool ok = StageBake(stageId, out).Run(baker);
  // Cleared again so that nothing loaded after this bake sees content cached from before the files
  // were written.
  platform::Resources::ClearCache();
  if (ok)
    platform::Log::Infof("[{}] stage {}: {} ({}), {} ({})", kWho, stageId, out.templateFile.string(),
                         out.templateWritten ? "written" : "unchanged", out.pictureFile.string(),
                         out.pictureWritten ? "written" : "unchanged");
  return ok;
}

}  // namespace

// The path has no extension: Run stores it like this in _answerIcon and adds .png only to find the
// file.
std::string StageAnswerBaker::AnswerPicturePath(int stageId) {
  return "Stage/Answers/Stage_" + Quarvendo::Util::PaddedIntText(stageId, 3);
}

// Lists the templates found on disk and does not consult the stage settings. A folder that cannot
// be opened gives an empty list, with no error raised.
std::vector<int> StageAnswerBaker::StageTemplateIds() {
  std::vector<int> ids;
  std::error_code ec;
  const std::filesystem::path folder = platform::Resources::Root() / "Stage";
  // At least three digits and nothing else around them: Stage_012.json matches, Stage_12.json and
  // Stage_012_old.json do not.
  static const std::regex kName("Stage_([0-9]{3,})\\.json");
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    std::smatch m;
    const std::string name = it->path().filename().string();
    if (!it->is_regular_file() || !std::regex_match(name, m, kName)) continue;
    int id = 0;
    const std::string digits = m[1].str();
    auto [ptr, err] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    // A number too large for an int fails to parse and its file is left out. Leading zeros are
    // accepted, so 012 gives 12.
    if (err == std::errc() && ptr == digits.data() + digits.size()) ids.push_back(id);
  }
  // A directory is read in no particular order; sorting makes BakeAll run and report by rising id.
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Makes a renderer for this one stage. BakeAll shares one among all its stages, so it is the
// better choice for several.
bool StageAnswerBaker::BakeStage(int stageId, StageBakeResult* result) {
  auto baker = OffscreenBaker::Create(kWho);
  return baker && BakeWith(*baker, stageId, result);
}

bool StageAnswerBaker::BakeAll(std::vector<StageBakeResult>* results) {
  auto baker = OffscreenBaker::Create("StageAnswerBaker.BakeAll");
  if (!baker) return false;
  bool ok = true;
  for (int id : StageTemplateIds()) {
    StageBakeResult r;
    // BakeWith stands left of the &&, so it runs for each stage even after an earlier one failed.
    ok = BakeWith(*baker, id, &r) && ok;
    if (results) results->push_back(r);
  }
  return ok;
}

}  // namespace bake
