#include "engine/engine.h"

namespace vrinst {

int Engine::HandleSwitch() {
  Write(run.echoText);
  return 0;
}
int Engine::HandleCaseDefault(int) {
  Write(run.echoText);
  return 0;
}
void Engine::WriteImplicitDefault() {}
void Engine::CloseSwitch() {}
void Engine::ReportCaseWithoutSwitch(int) {}

}  // namespace vrinst
