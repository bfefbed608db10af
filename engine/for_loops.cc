#include "engine/engine.h"

namespace vrinst {

int Engine::HandleFor() {
  Write(run.echoText);
  return 0;
}
void Engine::CloseFor(const ForRecord&, int) {}

}  // namespace vrinst
