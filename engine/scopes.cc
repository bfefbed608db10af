#include "engine/engine.h"

namespace vrinst {

int Engine::HandleScopeHead(int) {
  Write(run.echoText);
  return 0;
}
void Engine::EndScope() {}
int Engine::HandleJavaNew() {
  Write(run.echoText);
  return 0;
}
int Engine::ReadJavaAllocation(std::string&, std::string&) { return 0; }
int Engine::HandleTemplate() {
  Write(run.echoText);
  return 0;
}
int Engine::HandlePackage() {
  Write(run.echoText);
  return 0;
}

}  // namespace vrinst
