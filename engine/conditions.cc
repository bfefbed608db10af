#include "engine/engine.h"

namespace vrinst {

int Engine::ReadStatementHead(bool& matched) {
  matched = false;
  return 0;
}
void Engine::StatementNotMatched() {}
int Engine::HandleIfWhile(int) {
  Write(run.echoText);
  return 0;
}
int Engine::HandleDo() {
  Write(run.echoText);
  return 0;
}
int Engine::HandleElse() { return 0; }
void Engine::CloseFinishedStatements(int, int, bool, bool, bool) {}

}  // namespace vrinst
