/*
 * Collects the errors of one load and connects object ids with the references that name them.
 * References are queued by Defer and looked up in ResolveDeferred, so every id must be registered
 * before that call. Contexts can nest: an error counts in each enclosing one.
 */
#include "platform/resources/LoadContext.h"

#include <fmt/format.h>

#include "platform/core/Log.h"

namespace platform {

std::string ContentError::Line() const {
  return fmt::format("{}: {}: {}", file, field.empty() ? "(file)" : field, message);
}

void LoadContext::Error(const std::string& field, const std::string& message) {
  ContentError e{_file, field, message};
  bool silent = false;
  for (LoadContext* c = this; c; c = c->_outer) {
    ++c->_errors;
    // One silent context in the chain suppresses the log line, but the counts and this context's
    // own sink still get the error.
    silent = silent || c->_silent;
  }
  if (!silent) Log::Error(e.Line());
  if (_sink) _sink->push_back(std::move(e));
}

void LoadContext::ErrorOfTheNesting(const std::string& field, const std::string& message) {
  LoadContext* top = this;
  while (top->_outer) top = top->_outer;
  // Looks for silence below the outermost context only; if that one is silent too, the ordinary
  // route is taken.
  bool hidden = false;
  for (LoadContext* c = this; c != top; c = c->_outer) hidden = hidden || c->_silent;
  if (hidden && !top->_silent) {
    ++_errors;  // still counts here: the nested build failed
    top->Error(_file + ": " + field, message);
  } else {
    Error(field, message);
  }
}

void LoadContext::NoteReference(std::type_index type, const std::string& path) {
  if (_references) _references->push_back({type, path});
}

void LoadContext::RegisterId(const std::string& id, SceneObject* object) {
  if (id.empty()) return;
  // The first object keeps the id.
  if (_ids.count(id)) {
    Error("id", fmt::format("duplicate object id \"{}\"", id));
    return;
  }
  _ids[id] = object;
}

SceneObject* LoadContext::FindId(const std::string& id) const {
  auto it = _ids.find(id);
  return it == _ids.end() ? nullptr : it->second;
}

void LoadContext::Defer(std::string field, std::string id, std::function<void(SceneObject*)> resolve) {
  _pending.push_back({std::move(field), std::move(id), std::move(resolve)});
}

void LoadContext::ResolveDeferred() {
  // Swapped out first, so a reference deferred by a resolve callback waits for the next call
  // instead of disturbing this loop.
  std::vector<Pending> pending;
  pending.swap(_pending);
  for (auto& p : pending) {
    SceneObject* target = FindId(p.id);
    if (!target) {
      Error(p.field, fmt::format("reference to unknown object id \"{}\"", p.id));
      continue;
    }
    p.resolve(target);
  }
}

}  // namespace platform
