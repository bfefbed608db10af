/*
 * Accepts a message and does nothing with any of its arguments.
 */
#include "driver/diagnostics.h"

namespace vrinst {

void Diagnostics::ReportMessage(int, int, std::string_view, int, std::string_view) {}

}  // namespace vrinst
