#include "driver/output_sink.h"

namespace vrinst {

FileOutput::~FileOutput() {
  if (file_) std::fclose(file_);
}
bool FileOutput::Open(const std::string&) { return false; }
void FileOutput::Write(std::string_view) {}
bool FileOutput::Close(std::string&) { return false; }

}  // namespace vrinst
