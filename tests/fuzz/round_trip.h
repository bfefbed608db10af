// The round-trip check: a copy made with the marker probe file
// (tests/fuzz/marker_probes.tcl) gives back its original once every probe
// text and every text the engine adds around the probe texts is taken out.
//
// The markers are a byte 1, a tag and a byte 2.  The added texts that carry
// no marker of their own (the brace that closes a return block or the block
// in front of a switch, the line break after a Java finally's brace) are
// found by following the copy's braces and parentheses, past comments and
// literals.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vrinst::roundtrip {

/// `text` without carriage returns, where C and C++ scanners pass over
/// them; in Java a carriage return alone is a line end, and becomes one.
std::string WithoutCarriageReturns(std::string_view text, bool java);

/// `copy` without the markers and the engine's added texts.  Carriage
/// returns are dropped first.  `java` tells whether `finally` blocks and
/// enhanced for loops can occur.
std::string RemoveInstrumentation(std::string_view copy, bool java);

/// Whether `text` can be checked at all: a text holding the marker bytes
/// cannot.
bool Checkable(std::string_view text);

/// Whether `text` reads as a program of the language (Java or C and C++):
/// no control or non-ASCII bytes, and no '#', outside comments, literals and
/// directive lines, comments, literals and brackets closed (each clause of
/// an #if from the brackets open at the #if; an #if 0 block's lines are
/// passed over), known and balanced directive lines, no trigraph that is
/// not a bracket's, no empty character literal, and statements of the
/// right form where the keywords stand (a condition's parentheses not empty, a case label inside
/// a switch's body with its value (an operand or a unary operator first,
/// an operand last) and its ':', a jump followed by its
/// operand or its ';', a statement keyword after the end of a statement).
/// A copy of any other text proves nothing when it does not give the text
/// back.  NoProgramReason says which rule the text breaks (empty: none).
std::string NoProgramReason(std::string_view text, bool java);
inline bool ReadsAsProgram(std::string_view text, bool java) { return NoProgramReason(text, java).empty(); }

/// Whether `original` ends inside a conditional-compilation block (an #if
/// without its #endif).  The engine then keeps the switches that a clause
/// closed open to the end (they are closed at the #endif), and the braces it
/// adds follow that state, which the check does not follow.
bool EndsInsideConditional(std::string_view original, bool java);

/// Nothing when `copy` gives back `original` (carriage returns aside, and
/// the line break the scanner adds at the end); otherwise where the two
/// part, with some text of both around that point.
std::optional<std::string> Mismatch(std::string_view original, std::string_view copy, bool java);

}  // namespace vrinst::roundtrip
