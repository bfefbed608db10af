#include "driver/run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iomanip>
#include <memory>
#include <new>
#include <stdexcept>
#include <optional>
#include <sstream>

#include "alias/alias_table.h"
#include "base/diagnostics.h"
#include "base/file_state.h"
#include "base/line_record.h"
#include "base/output_sink.h"
#include "driver/command_line.h"
#include "driver/file_pipeline.h"
#include "driver/paths.h"
#include "driver/run_options.h"
#include "ignore/ignore_code.h"
#include "lexer/input_source.h"
#include "lexer/scanner.h"
#include "probes/tcl_probes.h"

namespace vrinst {

namespace {

void PrintError(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stderr); }

/// The progress line of a file: flushed at once, so that it stands before
/// whatever the probes print while the file is instrumented.
void PrintProgress(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

/// Closes a stdio file when it goes out of scope.
struct FileCloser {
  // unique_ptr calls this for a non-null pointer only, so a failed fopen needs no check here.
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using InputFile = std::unique_ptr<std::FILE, FileCloser>;

/// Reads an open input file and keeps the reason of a read error.
class CheckedFileInput : public InputSource {
 public:
  explicit CheckedFileInput(std::FILE* file) : file_(file) {}
  // Returns the byte count, 0 at the end of the file and -1 on an error. When fread delivers some
  // bytes before it fails, they are returned as data; the stream's error flag stays set, so a
  // later call that gets no bytes reports the failure.
  long Read(char* buffer, std::size_t size) override {
    // fread leaves errno alone on success, so an old value has to be cleared; if a failure sets
    // none, EIO stands in and ReadErrno() is still nonzero.
    errno = 0;
    std::size_t n = std::fread(buffer, 1, size, file_);
    if (n == 0 && std::ferror(file_)) {
      readErrno_ = errno != 0 ? errno : EIO;
      return -1;
    }
    return static_cast<long>(n);
  }
  int ReadErrno() const { return readErrno_; }

 private:
  std::FILE* file_;
  int readErrno_ = 0;
};

// A file is processed to its end, abandoned, or ends the whole run.
enum class FileOutcome { Done, EndRun };

class Run {
 public:
  Run(const char* programPath, RunOptions& options, Diagnostics& diagnostics)
      : programPath_(programPath), options_(options), diagnostics_(diagnostics), scanner_(options.language) {
    variables_.language = options.language;
  }

  /// False when the alias file has a bad line: the run ends with status 3.
  bool LoadSideTables();
  /// Every input file in order; returns the exit status.
  int ProcessFiles();

 private:
  FileOutcome ProcessFile(const std::string& inputPath);
  FileOutcome InstrumentOneFile(const std::string& inputPath);
  void EmitFileBeginning(OutputSink& output, Probes& probes, FileState& fileState,
                         const std::optional<long long>& modificationTime);

  const char* programPath_;
  RunOptions& options_;
  Diagnostics& diagnostics_;
  Scanner scanner_;
  ProbeVariables variables_;  // InstrDate keeps its text from file to file
  std::unique_ptr<CIgnoreCode> ignoreCode_;
  std::unique_ptr<CTableOfCorrespondence> aliasTable_;
  std::optional<RunFiles> runFiles_;  // what no output may overwrite
};

bool Run::LoadSideTables() {
  if (!options_.ignoreFile.empty()) {
    ignoreCode_ = GetIgnoreCode(options_.ignoreFile, diagnostics_);
    // Rules that turn out empty are dropped, so the pipeline gets a null pointer, just as when no
    // ignore file was named.
    if (ignoreCode_ && !ignoreCode_->HasRules()) ignoreCode_.reset();
  }
  if (options_.aliasFile.empty()) return true;
  aliasTable_ = GetAliasTable(options_.aliasFile);
  const std::string& name = options_.aliasFile;
  switch (aliasTable_->Status()) {
    case 0:
      return true;
    // The table object is kept here and for status 1, so the pipeline still receives a non-null
    // table; the default case drops it and stops the run.
    case 2:
      diagnostics_.ReportMessage(SEVERITY_ERROR, 1048, "", NO_LINE,
                                 "Could not open alias file: \"" + name +
                                     "\"\t\t\t    ---->Will continue without using this feature,\n"
                                     "---->but the result may be unusable!");
      return true;
    case 1:
      diagnostics_.ReportMessage(SEVERITY_WARNING, 1049, "", NO_LINE,
                                 "The alias file: \"" + name +
                                     "\" is empty\t\t\t    ---->Will continue without using this feature,\n"
                                     "---->but the result may be unusable!");
      return true;
    default:
      diagnostics_.ReportMessage(SEVERITY_ERROR, 1050, "", NO_LINE,
                                 "Could not read alias file: \"" + name + "\"!\n\t\t\t    ---->Line(" +
                                     std::to_string(aliasTable_->ErrorLineNumber()) +
                                     "): " + aliasTable_->ErrorLine() +
                                     "\n\t\t\t    Program will be terminated!!!");
      aliasTable_.reset();
      return false;
  }
}

int Run::ProcessFiles() {
  scanner_.SetLanguage(options_.language);
  // Built from the complete input list before any output is opened, so the first file's output can
  // already be checked against the last input.
  runFiles_.emplace(options_.inputFiles);
  for (const std::string& inputPath : options_.inputFiles) {
    if (ProcessFile(inputPath) == FileOutcome::EndRun) return 1;
  }
  return 0;
}

void Run::EmitFileBeginning(OutputSink& output, Probes& probes, FileState& fileState,
                            const std::optional<long long>& modificationTime) {
  output.WriteAdded("\n");
  ProbeResult text = probes.FileBeginning();
  output.WriteAdded(ProbeText(text));
  output.WriteAdded("\n");
  // Without a readable modification time the previous date stays.
  if (modificationTime) variables_.instrDate = FormatInstrDate(*modificationTime);
  fileState.fileBeginningDone = true;
}

// A file that needs more memory than there is, or hands Tcl a text longer
// than a Tcl value may be, is reported and skipped: its copy and interpreter
// are dropped as the stack unwinds, and the next file has a fresh
// interpreter.
FileOutcome Run::ProcessFile(const std::string& inputPath) {
  std::string reason;
  try {
    return InstrumentOneFile(inputPath);
  } catch (const ProbeLimitError& error) {
    reason = error.what();
  } catch (const std::bad_alloc&) {
    reason = "memory is exhausted";
  } catch (const std::length_error&) {
    reason = "a text is longer than the process can hold";
  }
  diagnostics_.ReportMessage(SEVERITY_ERROR, 1059, inputPath, NO_LINE,
                             "Could not instrument the file: " + reason +
                                 "!\t\t\t---->No copy is written; will continue with next input file(if present)!");
  return FileOutcome::Done;
}

FileOutcome Run::InstrumentOneFile(const std::string& inputPath) {
  std::optional<std::string> outputPath = BuildOutputPath(inputPath, options_, diagnostics_);
  if (!outputPath) return FileOutcome::Done;

  std::optional<long long> modificationTime;
  struct stat status;
  if (stat(inputPath.c_str(), &status) == 0) modificationTime = static_cast<long long>(status.st_mtime);
  variables_.origFile = options_.originalName.empty() ? inputPath : options_.originalName;
  variables_.instrFile = *outputPath;

  std::unique_ptr<TclProbes> probes = TclProbes::Create(programPath_, options_.tclFile, variables_);
  if (!probes) return FileOutcome::EndRun;
  probes->FileBeforeOpen();

  InputFile inputFile(std::fopen(inputPath.c_str(), "r"));
  struct stat opened;
  // A directory opens for reading but cannot be read; it is a file we cannot open.
  if (inputFile && fstat(fileno(inputFile.get()), &opened) == 0 && S_ISDIR(opened.st_mode)) inputFile.reset();
  if (!inputFile) {
    diagnostics_.ReportMessage(SEVERITY_ERROR, 1053, "", NO_LINE,
                               "Could not open input file: \"" + inputPath +
                                   "\"!\t\t\t---->Will continue with next input file(if present)!");
    return FileOutcome::Done;
  }

  // An output that is an input of the run, or the copy of an earlier input,
  // would destroy that file: the output is refused.
  std::optional<RunFiles::Clash> clash;
  if (SameFile(fileno(inputFile.get()), inputPath, *outputPath)) {
    clash = RunFiles::Clash{true, inputPath, ""};
  } else {
    clash = runFiles_->ClashOf(*outputPath);
  }
  FileOutput output;
  if (clash || !output.Open(*outputPath)) {
    std::string reason;
    if (clash && clash->isInput) {
      reason = ": it names the input file \"" + clash->inputPath + "\" of this run";
    } else if (clash) {
      reason = ": it names the output file \"" + clash->outputPath + "\" of \"" + clash->inputPath +
               "\", already written in this run";
    }
    diagnostics_.ReportMessage(SEVERITY_ERROR, 1054, "", NO_LINE,
                               "Could not open output file \"" + *outputPath + "\"" + reason +
                                   "!\t\t\t---->Will continue with next input file(if present)!");
    return FileOutcome::Done;
  }
  // A device written directly destroys no copy, and may take several.
  bool isCopy = !output.TemporaryPath().empty();

  // The record of original lines goes beside the copy and appears with it;
  // a copy written to a device has none.
  FileOutput recordOutput;
  std::optional<LineRecorder> lineRecord;
  std::string recordPath = *outputPath + ".vrnlines";
  if (options_.lineRecord && isCopy) {
    std::optional<RunFiles::Clash> recordClash = runFiles_->ClashOf(recordPath);
    if (recordClash || !recordOutput.Open(recordPath)) {
      std::string reason = recordClash ? std::string(": it names a file of this run")
                                       : ": " + std::string(std::strerror(errno));
      diagnostics_.ReportMessage(SEVERITY_ERROR, 1054, "", NO_LINE,
                                 "Could not open output file \"" + recordPath + "\"" + reason +
                                     "!\t\t\t---->Will continue with next input file(if present)!");
      return FileOutcome::Done;
    }
    lineRecord.emplace(recordOutput);
    output.SetLineRecorder(&*lineRecord);
  }

  FileState fileState;
  fileState.inputPath = inputPath;
  fileState.emitFileBeginning = [&] { EmitFileBeginning(output, *probes, fileState, modificationTime); };

  bool endedInLookahead = false;
  {
    FilePipeline pipeline(scanner_, output, *probes, diagnostics_, fileState,
                          SideTables{ignoreCode_.get(), aliasTable_.get()});
    PrintProgress("Instrumenting: " + inputPath + "...\n");
    CheckedFileInput input(inputFile.get());
    try {
      endedInLookahead = !pipeline.Instrument(input);  // error 1014 is reported
    } catch (const FatalScannerError& error) {
      // The run ends; the message says which file could not be read and why.
      if (input.ReadErrno() == 0) throw;
      throw FatalScannerError(std::string(error.what()) + "\nCould not read input file \"" + inputPath +
                              "\": " + std::strerror(input.ReadErrno()) + "!");
    }
  }
  inputFile.reset();

  if (endedInLookahead) {
    diagnostics_.ReportMessage(SEVERITY_ERROR, 1055, inputPath, NO_LINE, "Unexpected end of file.");
    output.WriteAdded("**** Intrumentation error ****\n");
  }
  ProbeResult end = probes->FileEnd();
  output.WriteAdded(ProbeText(end));
  output.WriteAdded("\n");

  std::string writeError;
  // With a record, both files are finished before either is put in place:
  // the record goes first, and goes again when the copy cannot follow it.
  // A file not put in place leaves no temporary file when it is dropped.
  bool recorded = true;
  if (lineRecord) {
    lineRecord->Finish();
    output.SetLineRecorder(nullptr);
    std::string failedPath = *outputPath;
    recorded = output.Finish(writeError);
    if (recorded && !(recordOutput.Finish(writeError) && recordOutput.Commit(writeError))) {
      recorded = false;
      failedPath = recordPath;
    }
    if (!recorded) {
      diagnostics_.ReportMessage(SEVERITY_ERROR, 1051, "", NO_LINE,
                                 "Could not write output file \"" + failedPath + "\": " + writeError + "!");
    }
  }
  if (!recorded) {
    // The copy is dropped with `output`.
  } else if (!output.Close(writeError)) {
    if (lineRecord) unlink(recordPath.c_str());
    diagnostics_.ReportMessage(SEVERITY_ERROR, 1051, "", NO_LINE,
                               "Could not write output file \"" + *outputPath + "\": " + writeError + "!");
  } else if (isCopy) {
    runFiles_->AddOutput(*outputPath, inputPath);
  }
  probes->FileAfterClose();
  return FileOutcome::Done;
}

}  // namespace

// In a UTC environment, 0 gives "01/01/70-00:00:00".
std::string FormatInstrDate(long long modificationTime) {
  std::time_t time = static_cast<std::time_t>(modificationTime);
  std::tm local{};
  localtime_r(&time, &local);
  std::ostringstream text;
  text << std::put_time(&local, "%m/%d/%y-%H:%M:%S");
  return text.str();
}

std::string DeriveUtilDirectory(const char* programPath) {
  std::string path = programPath ? programPath : "";
  std::size_t slashes = 0;
  for (char c : path) slashes += c == '/';
  if (slashes < 2) {
    char* executable = realpath("/proc/self/exe", nullptr);
    if (!executable) return {};
    path = executable;
    std::free(executable);
  }
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  path.erase(slash);  // the program's directory
  slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  path.erase(slash);  // its parent
  path += "/util";
  const char* current = std::getenv("VRN_UTIL");
  if (!current || !*current) setenv("VRN_UTIL", path.c_str(), 1);
  return path;
}

int RunProgram(int argc, char** argv) {
  const char* programPath = argc > 0 ? argv[0] : "vrinst";
  RunOptions options;
  options.installedUtilDirectory = DeriveUtilDirectory(programPath);
  Diagnostics diagnostics;
  if (!ParseCommandLine(argc, argv, options, diagnostics)) {
    if (!options.versionShown) PrintUsage(programPath);
    std::fflush(stdout);
    return options.helpAsked ? 0 : 255;
  }

  int status;
  try {
    Run run(programPath, options, diagnostics);
    if (!run.LoadSideTables()) {
      status = 3;
    } else {
      status = run.ProcessFiles();
    }
  } catch (const FatalScannerError& error) {
    std::fflush(stdout);
    PrintError(std::string(error.what()) + "\n");
    status = 2;
  }
  std::fflush(stdout);
  return status;
}

}  // namespace vrinst
