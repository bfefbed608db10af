#include "engine/engine.h"

namespace vrinst {

int Engine::HandleIdentifierGroup(int) {
  Write(run.echoText);
  return 0;
}
int Engine::HandleFunctionHead(int) { return 0; }
int Engine::ReadQualifiedName(std::string&, std::string&, bool, bool) { return 0; }
int Engine::ReadOperatorSymbol(std::string&, std::string&) { return 0; }
int Engine::ReadFunctionHeadTail(std::string&, std::string&) { return 0; }
int Engine::HandleStatic() {
  Write(run.echoText);
  return 0;
}
int Engine::HandleReturn() {
  Write(run.echoText);
  return 0;
}
void Engine::EndFunction() {}

}  // namespace vrinst
