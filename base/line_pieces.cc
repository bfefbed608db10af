/*
 * Reads a bounded piece of a text file byte by byte.
 */
#include "base/line_pieces.h"

namespace vrinst {

bool ReadLinePiece(std::FILE* file, std::string& piece) {
  piece.clear();
  while (piece.size() < LINE_PIECE_LENGTH) {
    int c = std::getc(file);
    if (c == EOF) break;
    piece.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  // A last line without a newline still counts.
  return !piece.empty();
}

}  // namespace vrinst
