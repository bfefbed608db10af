/*
 * Finds where a class file keeps its line numbers and overwrites them in place. ReadClassLines
 * walks the format in its fixed order, constant pool first because attribute names are only
 * indexes into it, and records byte offsets rather than values. MapClassLines then patches two
 * bytes at each offset, so it needs the same bytes, not resized since, and a read that returned
 * true.
 */
#include "launcher/class_lines.h"

#include <map>

namespace vrinst::launcher {
namespace {

// Big-endian reads over the bytes of a class file; any read past the end
// clears `ok` and yields 0.
struct CReader {
  const std::string& bytes;
  size_t at = 0;
  bool ok = true;

  unsigned long Read(int count) {
    // Failure is sticky: once `ok` is false `at` stops moving and further reads give 0, so callers
    // can chain reads and test `ok` at the end.
    if (!ok || at + static_cast<size_t>(count) > bytes.size()) {
      ok = false;
      return 0;
    }
    unsigned long value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at++]);
    return value;
  }
  unsigned long U1() { return Read(1); }
  unsigned long U2() { return Read(2); }
  unsigned long U4() { return Read(4); }
  void Skip(size_t count) {
    if (!ok || at + count > bytes.size()) ok = false;
    else at += count;
  }
};

struct CPool {
  std::map<unsigned long, std::string> utf8;
  // Keeps the index and not the text, since the Utf8 entry it points to may come later in the
  // pool.
  std::map<unsigned long, unsigned long> classNames;  // Class entry -> its name's Utf8 entry
};

bool ReadPool(CReader& in, CPool& pool) {
  unsigned long count = in.U2();
  // Entries are numbered from 1, and the stored count is one more than the highest number.
  for (unsigned long i = 1; i < count && in.ok; ++i) {
    switch (in.U1()) {
      case 1: {  // Utf8
        unsigned long length = in.U2();
        if (in.ok && in.at + length <= in.bytes.size()) pool.utf8[i] = in.bytes.substr(in.at, length);
        in.Skip(length);
        break;
      }
      case 7:  // Class
        pool.classNames[i] = in.U2();
        break;
      case 8: case 16: case 19: case 20:  // String, MethodType, Module, Package
        in.Skip(2);
        break;
      case 15:  // MethodHandle
        in.Skip(3);
        break;
      case 3: case 4: case 9: case 10: case 11: case 12: case 17: case 18:
        in.Skip(4);
        break;
      case 5: case 6:  // Long and Double take two entries
        in.Skip(8);
        // A Long at entry 5 makes the next tag entry 7.
        ++i;
        break;
      default:
        // The size of an entry with an unknown tag is unknown too, so nothing after it can be
        // located.
        return false;
    }
  }
  return in.ok;
}

const std::string& Utf8(const CPool& pool, unsigned long index) {
  static const std::string none;
  auto it = pool.utf8.find(index);
  return it == pool.utf8.end() ? none : it->second;
}

void ReadAttributes(CReader& in, const CPool& pool, ClassLines& lines) {
  unsigned long count = in.U2();
  for (unsigned long a = 0; a < count && in.ok; ++a) {
    const std::string& name = Utf8(pool, in.U2());
    unsigned long length = in.U4();
    // Taken before the body is parsed: the jump to `end` below steps over unknown attributes and
    // whatever a known one leaves unread.
    size_t end = in.at + length;
    if (name == "Code") {
      in.Skip(4);  // max_stack, max_locals
      in.Skip(in.U4());
      in.Skip(in.U2() * 8);  // exception table
      // Line number tables sit among the attributes nested in Code, hence the recursion.
      ReadAttributes(in, pool, lines);
    } else if (name == "LineNumberTable") {
      unsigned long entries = in.U2();
      for (unsigned long e = 0; e < entries && in.ok; ++e) {
        in.Skip(2);  // start_pc
        lines.linePositions.push_back(in.at);
        in.Skip(2);
      }
    } else if (name == "SourceFile") {
      lines.sourceFile = Utf8(pool, in.U2());
    }
    if (!in.ok || end > in.bytes.size()) {
      in.ok = false;
      return;
    }
    in.at = end;
  }
}

}  // namespace

bool ReadClassLines(const std::string& bytes, ClassLines& lines) {
  CReader in{bytes};
  if (in.U4() != 0xCAFEBABEul) return false;
  in.Skip(4);  // versions
  CPool pool;
  if (!ReadPool(in, pool)) return false;
  in.Skip(2);  // access flags
  auto self = pool.classNames.find(in.U2());
  if (self != pool.classNames.end()) lines.className = Utf8(pool, self->second);
  in.Skip(2);  // super class
  in.Skip(in.U2() * 2);  // interfaces
  for (int part = 0; part < 2 && in.ok; ++part) {  // fields, then methods
    unsigned long count = in.U2();
    for (unsigned long m = 0; m < count && in.ok; ++m) {
      in.Skip(6);  // access flags, name, descriptor
      ReadAttributes(in, pool, lines);
    }
  }
  ReadAttributes(in, pool, lines);
  return in.ok;
}

void MapClassLines(std::string& bytes, const ClassLines& lines, const std::function<long(long)>& map) {
  for (size_t at : lines.linePositions) {
    long line = (static_cast<unsigned char>(bytes[at]) << 8) | static_cast<unsigned char>(bytes[at + 1]);
    long mapped = map(line);
    // A result that does not fit the two-byte field, or is not positive, leaves the old number in
    // place.
    if (mapped <= 0 || mapped > 0xFFFF) continue;
    bytes[at] = static_cast<char>((mapped >> 8) & 0xFF);
    bytes[at + 1] = static_cast<char>(mapped & 0xFF);
  }
}

}  // namespace vrinst::launcher
