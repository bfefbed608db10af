/*
 * Utf8Length is the one judge of what valid UTF-8 is, and the other scans step through a text by
 * the length it returns. EscapeUtf8 copies longer sequences itself and hands single-byte
 * characters to a callback, which is all that differs between the JSON and the XML form.
 * XmlCarries refuses just those names in which XmlEscape would have to replace something by a
 * blank or U+FFFD. UniqueFunctionName stands apart: its state is the caller's set, which has to be
 * kept for as long as names must differ.
 */
#include "report/text_forms.h"

namespace vrcov {

std::size_t Utf8Length(const std::string& text, std::size_t i) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  // The high bits of the lead byte give the length. A continuation byte (0x80 to 0xBF) or a byte
  // from 0xF8 up cannot lead and gives 0.
  std::size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  // Has to come before the loop below, which reads up to text[i + length - 1]: a sequence cut
  // short by the end of the text is invalid.
  if (length == 0 || i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  // The second byte settles what the lead byte leaves open: ED 9F BF is U+D7FF and passes, ED A0
  // 80 would be the surrogate U+D800; F4 8F BF BF is U+10FFFF and passes, F4 90 80 80 lies past
  // it.
  unsigned char next = length > 1 ? static_cast<unsigned char>(text[i + 1]) : 0;
  // Overlong forms, surrogates and code points past U+10FFFF.
  if ((length == 2 && c < 0xC2) || (length == 3 && c == 0xE0 && next < 0xA0) ||
      (length == 3 && c == 0xED && next >= 0xA0) || (length == 4 && c == 0xF0 && next < 0x90) ||
      (length == 4 && (c > 0xF4 || (c == 0xF4 && next >= 0x90))))
    return 0;
  return length;
}

bool IsUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = Utf8Length(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

namespace {

// `text` with each valid UTF-8 sequence of two or more bytes copied, each
// byte of another encoding as U+FFFD, and each other byte as `escape`
// appends it.
template <typename Escape>
std::string EscapeUtf8(const std::string& text, Escape escape) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = Utf8Length(text, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      // Moves on by a single byte, so that a valid character right after a broken one is kept: C3
      // 41 gives U+FFFD and then "A".
      ++i;
    } else if (length > 1) {
      out.append(text, i, length);
      i += length;
    } else {
      // Utf8Length returned 1, so the byte is below 0x80; the callbacks need no case for parts of
      // longer sequences.
      escape(out, static_cast<unsigned char>(text[i++]));
    }
  }
  return out;
}

}  // namespace

std::string JsonString(const std::string& text) {
  return "\"" + EscapeUtf8(text, [](std::string& out, unsigned char c) {
           static const char HEX[] = "0123456789abcdef";
           switch (c) {
             case '"': out += "\\\""; break;
             case '\\': out += "\\\\"; break;
             case '\n': out += "\\n"; break;
             case '\r': out += "\\r"; break;
             case '\t': out += "\\t"; break;
             default:
               if (c < 0x20 || c == 0x7f) {
                 out += "\\u00";
                 out.push_back(HEX[c >> 4]);
                 out.push_back(HEX[c & 15]);
               } else {
                 out.push_back(static_cast<char>(c));
               }
           }
         }) + "\"";
}

std::string UniqueFunctionName(const std::string& name, std::set<std::string>* used) {
  std::string flat;
  for (char c : name) flat.push_back(c == '\n' || c == '\r' ? ' ' : c);
  if (flat.empty()) flat = "(anonymous)";
  std::string unique = flat;
  // insert both tests and reserves the name. The numbers start at 2 on every call and skip what is
  // taken, even by a function really named so: with "f" and "f #2" in the set, another "f" becomes
  // "f #3".
  for (int n = 2; !used->insert(unique).second; ++n) unique = flat + " #" + std::to_string(n);
  return unique;
}

bool XmlCarries(const std::string& name, const std::string& format, std::string* error) {
  for (std::size_t i = 0; i < name.size();) {
    std::size_t length = Utf8Length(name, i);
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (length == 0 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r')) {
      *error = "the " + format + " report cannot name the source " + name + ": XML cannot carry its " +
               (length == 0 ? "bytes that are not UTF-8" : "control characters");
      return false;
    }
    i += length;
  }
  return true;
}

std::string XmlEscape(const std::string& text) {
  return EscapeUtf8(text, [](std::string& out, unsigned char c) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      // As references, since a value of an attribute would read them as blanks.
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default:
        // Other control characters are not allowed in XML 1.0.
        out.push_back(c < 0x20 ? ' ' : static_cast<char>(c));
    }
  });
}

}  // namespace vrcov
