#include "engine/engine.h"

namespace vrinst {

void Engine::TrackPreprocessorDirective(int) {}
void Engine::CountSwitchOpened() {}
void Engine::CountSwitchClosed() {}
bool Engine::DdpConsistent(const PreprocessorRecord&, int) { return true; }
bool Engine::SwitchCountsConsistent(const PreprocessorRecord&) const { return true; }

}  // namespace vrinst
