// The side files (alias and ignore-code files) are read in line pieces: at
// most 1023 characters, up to and including a newline.  A longer line comes
// as several pieces, each taken and counted as a line of its own.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace vrinst {

constexpr std::size_t LINE_PIECE_LENGTH = 1023;

/// Reads the next piece into `piece`; false when nothing was left to read.
bool ReadLinePiece(std::FILE* file, std::string& piece);

}  // namespace vrinst
