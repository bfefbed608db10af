// The language-aware scanner: turns the bytes of one input file into raw
// tokens (a code and a text) and keeps the counters the rest of the system
// reads.  Directive lines other than conditional-compilation lines are written
// to the output by the scanner itself, through its client.
#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include "lexer/input_source.h"

namespace vrinst {

/// What the scanner needs from the engine and the driver.
class ScannerClient {
 public:
  virtual ~ScannerClient() = default;
  /// Writes a directive line together with the file-beginning block: with
  /// `textFirst` the text first and then the block if it is still missing,
  /// otherwise the block first (if missing) and then the text.
  virtual void EchoDirective(std::string_view text, bool textFirst) = 0;
  /// Writes the file-beginning block unless it has been written for this file.
  virtual void EnsureFileBeginning() = 0;
  /// Called for #if/#ifdef/#ifndef (327), #else (328), #elif (329), #endif (330)
  /// outside look-ahead.
  virtual void TrackPreprocessorDirective(int code) = 0;
  /// The text that goes on the lines right after the #if, #else or #elif line
  /// just tracked, as part of the directive's token.
  virtual std::string TakeTextAfterDirective() { return {}; }
  /// The same directives met during a look-ahead, which may be given back
  /// (and are then tracked when read again) or kept.
  virtual void NoteCapturedDirective(int /*code*/) {}
};

/// Ends the process with status 2 ("input in flex scanner failed" and the like).
class FatalScannerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The counters a reader saves before reading ahead and restores after giving
/// the text back.
struct ScanSnapshot {
  int lineNumber = 1;
  int braceDepth = 0;
  int parenDepth = 0;
};

/// Scanner state: one record for the process.  The engine made for a file
/// resets the three counters (`ResetEngineState`); the rest carries over from
/// file to file.
struct ScannerState {
  int lineNumber = 1;
  int parenDepth = 0;
  int braceDepth = 0;
  std::string lineIndent;       // first run of blanks on the current line
  bool classLiteralPending = false;
  bool captureMode = false;     // owned by the engine: set while it reads ahead
  // Set while a reader keeps whole directive lines in the text it reads (an
  // alias call's arguments): those lines are not echoed as well.
  bool directivesInText = false;
  bool directiveState = false;  // start condition: after a directive lead
};

class Scanner {
 public:
  explicit Scanner(int language);

  void SetLanguage(int language) { language_ = language; }
  int Language() const { return language_; }
  void SetClient(ScannerClient* client) { client_ = client; }
  ScannerClient* client() const { return client_; }

  /// Makes `input` the scanner's input; the scan restarts on its first byte.
  /// A UTF-8 byte order mark there is returned as a blank token.
  /// Unread and pushed-back characters of an earlier input are dropped.
  void SetInput(InputSource* input);
  /// Makes `text` the whole input, read from no source: the scan restarts
  /// on its first byte and ends after it (and the newline every input ends
  /// with).
  void SetInputText(std::string_view text);

  /// Returns the code of the next raw token; its text is `Text()`.
  int ScanToken();
  /// The text of the last token.  It lies in the scanner's buffers: valid
  /// until the next call that reads, gives back or replaces input.
  std::string_view Text() const { return text_; }
  /// The same, also while a directive is being handed to the client.
  std::string_view MatchedText() const { return text_; }
  /// Appends what the client gives to go after the conditional directive
  /// line just scanned (TakeTextAfterDirective).
  void AppendTextAfterDirective(std::string& text) {
    if (client_ != nullptr) text += client_->TakeTextAfterDirective();
  }

  /// Raw character input, bypassing the rules: 0..255, or -1 at the end.
  int ReadChar();
  /// The next character after the blanks (spaces and tabs) that follow,
  /// without reading anything: 0..255, or -1 at the end.
  int PeekPastBlanks();
  /// Puts one character back in front of the unread input.
  void PushBackChar(int c);
  /// Puts a whole text back so that the input reads it again in order.
  /// Any amount may be given back.
  void PushBackText(std::string_view text);

  /// Adds the lines the text ends to `lineNumber`: its line feeds and, in
  /// Java, its carriage returns that no line feed follows.
  void CountNewlines(std::string_view text);
  int CountLineEnds(std::string_view text) const;
  void CaptureIndent();                   // empties lineIndent
  void CaptureIndent(std::string_view text);

  ScanSnapshot TakeSnapshot() const { return {state.lineNumber, state.braceDepth, state.parenDepth}; }
  void RestoreSnapshot(const ScanSnapshot& s) {
    state.lineNumber = s.lineNumber;
    state.braceDepth = s.braceDepth;
    state.parenDepth = s.parenDepth;
  }

  ScannerState state;

 private:
  // Character window over the input: pushed-back and buffered bytes in one
  // string, read from `position_`.  Offsets passed to `Peek` are relative to
  // `position_`; a refill may drop the consumed prefix, so no caller keeps an
  // absolute index across a `Peek`.
  int Peek(std::size_t offset);
  /// The offset after the run of characters marked in `member` that starts
  /// at offset `from`.
  std::size_t RunEnd(std::size_t from, const std::array<bool, 256>& member);
  std::size_t MatchIdentifierPattern();
  void Advance(std::size_t count);
  bool Refill();
  void MakeFrontRoom(std::size_t count);
  std::size_t FindNewline(std::size_t from);
  std::size_t FindCarriageReturn(std::size_t from, std::size_t end) const;
  void Take(std::size_t length);  // the next `length` bytes become the token text
  /// Offset of the "*/" that closes the comment opening at `position_`, or
  /// kNotFound when the input ends first.
  std::size_t FindCommentEnd();
  int EndOfInput();

  int ScanNormal();
  int ScanDirective();
  int ReadDirectiveLead(std::size_t leadLength);
  int ScanBlockComment();
  int ScanIdentifier(std::size_t length);
  int SingleByte(int c);
  std::size_t MatchIdentifier();
  long LongestIdentifierEnd(int element, std::size_t at);
  std::size_t MatchQuoted(int quote, bool escapedNewline);
  bool WordAhead(std::string_view word);
  bool IsContinuedLine(std::size_t start, std::size_t newline);
  std::size_t DirectiveLineEnd();
  int FinishDirectiveLine(std::size_t length, int code, bool echo, bool textFirst);

  int language_;
  ScannerClient* client_ = nullptr;
  InputSource* input_ = nullptr;
  std::string window_;
  std::size_t position_ = 0;
  bool inputEnded_ = false;   // the source reported its end (newline added)
  bool atInputStart_ = false;  // nothing has been scanned since SetInput
  // The last token's text: a view into `window_`, or into `leadText_` for a
  // directive lead (gathered around the characters given back).
  std::string_view text_;
  std::string leadText_;
};

}  // namespace vrinst
