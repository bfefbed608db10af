/*
 * Exercises the reading and rewriting of line numbers in Java class files, using one embedded
 * class. ReadClassLines fills a ClassLines with names and the byte offsets of the line numbers,
 * and MapClassLines patches the bytes at those offsets, so it needs a successful read of the same
 * bytes first.
 */
#include "launcher/class_lines.h"

#include <gtest/gtest.h>

namespace vrinst::launcher {
namespace {

// javac 17's class for
//   package p;                       // 1
//   class A {                        // 2
//       static long big = 1L;        // 3
//       int f(int x) {               // 4
//           if (x > 0)               // 5
//               return 1;            // 6
//           return 2;                // 7
//       }
//   }
std::string ClassOfA() {
  const char* hex =
    "cafebabe0000003d00150a000200030700040c000500060100106a6176612f6c616e672f4f626a6563740100063c696e"
    "69743e010003282956090008000907000a0c000b000c010003702f410100036269670100014a010004436f646501000f"
    "4c696e654e756d6265725461626c65010001660100042849294901000d537461636b4d61705461626c650100083c636c"
    "696e69743e01000a536f7572636546696c65010006412e6a617661002000080002000000010008000b000c0000000300"
    "00000500060001000d0000001d00010001000000052ab70001b100000001000e000000060001000000020000000f0010"
    "0001000d0000003100010002000000081b9e000504ac05ac00000002000e0000000e0003000000050004000600060007"
    "0011000000030001060008001200060001000d0000001d00020000000000050ab30007b100000001000e000000060001"
    "0000000300010013000000020014";
  std::string bytes;
  // Turns each pair of hex digits into one byte. Appending byte by byte keeps the zero bytes,
  // which would end a C string.
  for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) bytes += static_cast<char>(std::stoi(std::string(hex + i, 2), nullptr, 16));
  return bytes;
}

// Reads the bytes afresh and decodes each recorded position as a big-endian 16-bit number, so 0x01
// 0x2c gives 300.
std::vector<long> LinesOf(const std::string& bytes) {
  ClassLines lines;
  EXPECT_TRUE(ReadClassLines(bytes, lines));
  std::vector<long> numbers;
  for (size_t at : lines.linePositions)
    numbers.push_back((static_cast<unsigned char>(bytes[at]) << 8) | static_cast<unsigned char>(bytes[at + 1]));
  return numbers;
}

TEST(ClassLinesTest, ReadsAndMapsTheLineNumberTables) {
  std::string bytes = ClassOfA();
  ClassLines lines;
  ASSERT_TRUE(ReadClassLines(bytes, lines));
  EXPECT_EQ(lines.className, "p/A");
  EXPECT_EQ(lines.sourceFile, "A.java");
  // The constructor (line 2), f (5, 6, 7) and the static initialiser (3).
  EXPECT_EQ(LinesOf(bytes), (std::vector<long>{2, 5, 6, 7, 3}));
  std::string before = bytes;
  MapClassLines(bytes, lines, [](long line) { return line * 100; });
  EXPECT_EQ(LinesOf(bytes), (std::vector<long>{200, 500, 600, 700, 300}));
  EXPECT_EQ(bytes.size(), before.size());
  // A line number has two bytes and ends at 65535, so 70000 cannot be stored and the earlier
  // result stays.
  MapClassLines(bytes, lines, [](long) { return 70000; });  // no room: left alone
  EXPECT_EQ(LinesOf(bytes), (std::vector<long>{200, 500, 600, 700, 300}));
}

TEST(ClassLinesTest, TruncatedOrForeignBytesAreRefused) {
  std::string bytes = ClassOfA();
  // Cuts the class at every length from empty to one byte short, so a missing end must be noticed
  // wherever it falls.
  for (size_t size = 0; size < bytes.size(); ++size) {
    ClassLines lines;
    EXPECT_FALSE(ReadClassLines(bytes.substr(0, size), lines)) << size;
  }
  ClassLines lines;
  EXPECT_FALSE(ReadClassLines("PK\x03\x04 not a class", lines));
  std::string badTag = bytes;
  // Offset 10 follows the 4-byte magic number, two 2-byte version fields and the 2-byte constant
  // count.
  badTag[10] = 99;  // the first constant's tag
  EXPECT_FALSE(ReadClassLines(badTag, lines));
}

}  // namespace
}  // namespace vrinst::launcher
