// The command line: input files and options into RunOptions.
#pragma once

#include <string>

#include "base/diagnostics.h"
#include "driver/run_options.h"

namespace vrinst {

/// True when the run can start.  Reports every problem itself; sets
/// `diagnostics.batch` as soon as -batch is read.
bool ParseCommandLine(int argc, char** argv, RunOptions& options, Diagnostics& diagnostics);
/// Fills in and checks the default side files from VRN_UTIL (warnings 1041-1046;
/// the installed ones, from `installedUtilDirectory`, are taken quietly).
bool ResolveSideFiles(RunOptions& options, Diagnostics& diagnostics);
/// The arguments as one line: an argument holding a blank is put between
/// double quotes, each is followed by a blank, and the line is trimmed.
std::string JoinArguments(int argc, char** argv);
/// The next blank-separated or double-quoted token from `position`; returns
/// the position after it, or -1 when `position` is at or past the end.
int NextArgument(const std::string& line, int position, std::string& token);
/// Removes a leading and a trailing double quote when both are there.
void StripQuotes(std::string& token);
/// The usage text on standard output.
void PrintUsage(const char* programPath);
/// The version banner on standard error.
void PrintVersionBanner();

}  // namespace vrinst
