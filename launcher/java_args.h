// What a javac command line holds, as far as vrjavac cares.
#pragma once

#include <string>
#include <vector>

namespace vrinst::launcher {

/// The arguments of an @argfile: separated by white space, grouped by
/// single or double quotes, with backslash escapes inside quotes.
std::vector<std::string> SplitArgumentFile(const std::string& text);

/// One argument for a new argfile: quoted so that SplitArgumentFile and
/// javac read it back as it is.
std::string QuoteForArgumentFile(const std::string& argument);

struct JavacPlan {
  std::vector<size_t> sources;      ///< indices of the .java sources
  std::vector<size_t> patchValues;  ///< indices of --patch-module values (module=path:path)
  bool hasOutputDirectory = false;  ///< -d was given
  std::string outputDirectory;      ///< its value
  bool query = false;               ///< --version, -version, --help, -X and the like
  /// The Java release the sources are compiled for: --release's value, else
  /// -source's (the last of each); empty when neither is given.
  std::string release;
};

/// Classifies javac's arguments once every @argfile has been expanded into
/// them; options with a separate value are skipped with it.
JavacPlan ClassifyJavacArguments(const std::vector<std::string>& arguments);

}  // namespace vrinst::launcher
