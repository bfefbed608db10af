#include "driver/run.h"

namespace vrinst {

int RunProgram(int, char**) { return 255; }

}  // namespace vrinst
