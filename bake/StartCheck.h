#pragma once
// No stage or puzzle may be solved at its start. For each entry of the shipped lists the
// game is played up to it and no piece is touched: once the pieces have dropped and
// settled, the gauge must stay below the pass mark (where the finish opens). One that does
// not is reported as a content problem naming its file (`poise --validate-content`).
#include <string>
#include <vector>

namespace bake {

struct StartProblem {
  std::string file;     // the template, as a content file ("Stage/Stage_003.json")
  std::string message;
};

class StartCheck {
 public:
  static std::vector<StartProblem> CheckAll();
};

}  // namespace bake
