// The command line's work, apart from its arguments' spelling: which options a conversion
// runs with, where each output goes, and converting one file with the run behind OK.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/frmaddin.h"

namespace cli {

struct Options {
  std::vector<std::string> inputs;
  std::string output;     // -o
  std::string outputDir;  // -d
  bool inPlace = false;
  bool backup = false;  // with inPlace: keep the original as NAME.bak beside it
  std::array<int, dialog::kOptionCount> boxes{};
  bool quiet = false;
  bool json = false;
  int jobs = 0;          // 0: the number of cores
  bool profile = false;  // time each step, the load and the save
  // The folder remote pictures are downloaded under (into its images/, created when
  // missing); empty: app::DefaultPictureFolder(), the user's own data folder.
  std::string addinFolder;
  bool forceName = false;  // -o may name a file that does not end in .docx
};

struct UsageError {
  std::string message;
};

// Parses the arguments after "convert". Throws UsageError.
Options ParseConvert(const std::vector<std::string>& args);
// A list of option names or indexes ("bold,3,tables") as box indexes. Throws UsageError.
std::vector<int> ParseOptionList(const std::string& list);
// Where the converted document of `input` goes.
std::string OutputPath(const Options& o, const std::string& input);
// Where --backup keeps the original of `input`.
std::string BackupPath(const std::string& input);

enum Exit : int { kOk = 0, kUsage = 1, kFileError = 2, kStepError = 3 };

// The exit status of a batch whose documents ended with `a` and `b`: the graver one. A
// file that could not be read or written outranks a step error, although its number is
// smaller.
int Graver(int a, int b);

struct Result {
  std::string input, output;
  std::vector<int> steps;
  std::vector<std::string> messages;
  double seconds = 0;
  // With Options::profile: (what, seconds) for the load, each step that ran, and the save.
  std::vector<std::pair<std::string, double>> profile;
  int exit = kOk;
  std::string error;  // why the file could not be read or written
};

struct Progress {
  std::function<void(const std::string& label)> onLabel;
  std::function<void(int step, int stepIndex, int stepCount)> onStep;
  std::function<void(const std::string& message)> onMessage;
  // What reading the input waits for (a named pipe no program writes to yet), naming it.
  std::function<void(const std::string& message)> onWait;
};

// Loads, converts and saves one document. Never throws.
Result ConvertFile(const Options& o, const std::string& input, const Progress& progress);

std::string ResultJson(const Result& r);
// The columns `utf8` takes on a terminal: two for each East Asian wide or fullwidth
// character (CJK ideographs, kana, Hangul, fullwidth forms), one for any other.
size_t DisplayWidth(std::string_view utf8);
std::string JsonString(const std::string& s);

}  // namespace cli
