#pragma once
// What loading one content file needs: where errors go (each one a line
// "file: field: message"), the ids of the objects built so far, and the references
// waiting for them. A file built inside another one (a nested template instance) gets a
// context of its own, with private ids, whose errors also count for the outer file.
#include <functional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace platform {

class SceneObject;

struct ContentError {
  std::string file;
  std::string field;
  std::string message;
  std::string Line() const;
};

// An asset named by a field of the file being loaded: its type and resource path.
struct AssetReference {
  std::type_index type;
  std::string path;
};

class LoadContext {
 public:
  explicit LoadContext(std::string file, std::vector<ContentError>* sink = nullptr, LoadContext* outer = nullptr)
      : _file(std::move(file)), _sink(sink), _outer(outer) {}

  const std::string& File() const { return _file; }
  std::vector<ContentError>* Sink() const { return _sink; }
  // The context of the file this one is nested in, or null.
  const LoadContext* Outer() const { return _outer; }
  // Records and logs one problem.
  void Error(const std::string& field, const std::string& message);
  // A problem of the whole nesting (a template that includes itself through others): where
  // this context is silent inside an outer one that is not (content validation builds the
  // nested files quietly), it is recorded in the outermost file, the field naming this file.
  void ErrorOfTheNesting(const std::string& field, const std::string& message);
  int ErrorCount() const { return _errors; }

  // Content validation: the assets the file's fields name are listed here, and the loads
  // of those assets made on the way are silent (each one is validated on its own).
  void CollectReferences(std::vector<AssetReference>* references) { _references = references; }
  bool CollectsReferences() const { return _references != nullptr; }
  void NoteReference(std::type_index type, const std::string& path);
  // Errors are counted (and sunk) but not logged; a nested context is silent with its outer.
  void SetSilent(bool silent) { _silent = silent; }

  void RegisterId(const std::string& id, SceneObject* object);
  SceneObject* FindId(const std::string& id) const;
  // A reference to an object id, resolved once the whole document is built.
  void Defer(std::string field, std::string id, std::function<void(SceneObject*)> resolve);
  void ResolveDeferred();

 private:
  struct Pending {
    std::string field;
    std::string id;
    std::function<void(SceneObject*)> resolve;
  };
  std::string _file;
  std::vector<ContentError>* _sink;
  LoadContext* _outer;
  std::vector<AssetReference>* _references = nullptr;
  bool _silent = false;
  int _errors = 0;
  std::unordered_map<std::string, SceneObject*> _ids;
  std::vector<Pending> _pending;
};

// Original → copy, for references inside a cloned tree.
class CloneMap {
 public:
  void Add(const void* original, void* copy) { _map[original] = copy; }
  // The copy of `original` when it lies inside the cloned tree, else `original` itself.
  template <typename T>
  T* Remap(T* original) const {
    if (!original) return nullptr;
    auto it = _map.find(original);
    return it == _map.end() ? original : static_cast<T*>(it->second);
  }

 private:
  std::unordered_map<const void*, void*> _map;
};

}  // namespace platform
