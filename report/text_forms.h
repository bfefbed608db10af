// The forms names and texts take in the report formats: UTF-8 checked,
// XML and JSON strings, function names made unique within a file.
#pragma once

#include <set>
#include <string>

namespace vrcov {

/// The length of the valid UTF-8 sequence at `i`, 0 when it is not one
/// (overlong forms, surrogates and code points past U+10FFFF are not).
std::size_t Utf8Length(const std::string& text, std::size_t i);

/// Whether `text` is valid UTF-8.
bool IsUtf8(const std::string& text);

/// Whether an XML report can name the source `name`: false, with why in
/// `error` (`format` names the report), when it is not UTF-8 or holds a
/// control character other than TAB, LF and CR.
bool XmlCarries(const std::string& name, const std::string& format, std::string* error);

/// Escapes &, <, >, " and ' for XML and HTML text and attribute values, and
/// TAB, LF and CR as character references; other control characters become
/// blanks and bytes that are not UTF-8 U+FFFD.
std::string XmlEscape(const std::string& text);

/// `text` as a JSON string, quotes included: control characters, '"' and
/// '\' escaped, bytes that are not UTF-8 as U+FFFD.
std::string JsonString(const std::string& text);

/// A function's name as the formats that key functions by name need it:
/// line breaks as blanks, "(anonymous)" for none, and " #2", " #3" ... for
/// a name `used` already holds in the file (overloads, statics of the same
/// name).  The name is added to `used`.
std::string UniqueFunctionName(const std::string& name, std::set<std::string>* used);

}  // namespace vrcov
