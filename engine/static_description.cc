#include "engine/engine.h"

namespace vrinst {

void Engine::EmitPseudocodeLine(const std::string&, int) {}
void Engine::EmitPseudocodeRaw(const std::string&) {}
int Engine::SendDdpRecord(int, const std::string&, int, const std::string&) { return 0; }

}  // namespace vrinst
