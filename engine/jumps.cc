#include "engine/engine.h"

namespace vrinst {

int Engine::HandleGoto() {
  Write(run.echoText);
  return 0;
}
int Engine::HandleBreak() {
  Write(run.echoText);
  return 0;
}
int Engine::HandleContinue() {
  Write(run.echoText);
  return 0;
}
int Engine::HandleThrow() {
  Write(run.echoText);
  return 0;
}
int Engine::HandleTry() {
  Write(run.echoText);
  return 0;
}
int Engine::HandleCatchSynchronized(int) {
  Write(run.echoText);
  return 0;
}
int Engine::HandleFinally() {
  Write(run.echoText);
  return 0;
}
void Engine::CloseCatch(int, int, bool) {}

}  // namespace vrinst
