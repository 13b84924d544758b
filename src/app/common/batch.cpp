#include "app/common/batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

#include "app/common/picture_folder.h"
#include "docx/docx.h"
#include "model/host_impl.h"
#include "platform/atomic_file.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

bool HasExt(const std::string& path, const char* ext) {
  std::string e = fs::path(path).extension().string();
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e == ext;
}

int ParseInt(const std::string& s, const std::string& what) {
  if (s.empty() || s.size() > 6 || s.find_first_not_of("0123456789") != std::string::npos)
    throw UsageError{what + " needs a number, not '" + s + "'"};
  return std::stoi(s);
}

// Message boxes become lines; the run needs no answers from a batch.
class BatchServices : public platform::Services {
 public:
  BatchServices(std::string folder, std::string documentFolder, Result& result,
                const Progress& progress)
      : folder_(std::move(folder)),
        documentFolder_(std::move(documentFolder)),
        result_(result),
        progress_(progress) {}
  int MsgBox(const std::string& prompt, int buttons, const std::string& title) override {
    std::string line = title + ": " + prompt;
    result_.messages.push_back(line);
    // A failure (critical) and what a step left for the user to do by hand (exclamation:
    // formulas left as typed) both end the command with a step error. The icon is a field
    // of the buttons, not a bit: vbExclamation holds vbCritical's bit.
    int icon = buttons & 0x70;
    if (icon == platform::vbCritical || icon == platform::vbExclamation) result_.exit = kStepError;
    if (progress_.onMessage) progress_.onMessage(line);
    return 1;
  }
  void DoEvents() override {}
  std::string LibraryFolder() override { return folder_; }
  // Relative picture paths in a document are relative to the document's own folder.
  std::string CurrentFolder() override { return documentFolder_; }

 private:
  std::string folder_;
  std::string documentFolder_;
  Result& result_;
  const Progress& progress_;
};

// Copies `input` to its backup through the atomic writer, so that a copy cut short (a full
// disk) never leaves a truncated backup, nor spoils an older one. The copy keeps the
// input's permissions. Throws std::runtime_error naming the backup and the cause.
void MakeBackup(const std::string& input) {
  const std::string backup = BackupPath(input);
  auto fail = [&](const std::string& why) {
    throw std::runtime_error("cannot keep a backup of " + input + " as " + backup + ": " + why);
  };
  int in = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) fail(std::strerror(errno));
  struct stat st {};
  std::string bytes;
  int err = ::fstat(in, &st) != 0 ? errno : 0;
  if (!err && S_ISREG(st.st_mode)) bytes.reserve(static_cast<size_t>(st.st_size));
  char buf[1 << 16];
  while (!err) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n <= 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(in);
  if (err) fail(std::strerror(err));
  std::string failure =
      platform::WriteFileAtomic(backup, bytes, static_cast<int>(st.st_mode & 07777));
  if (!failure.empty()) fail(failure);
}

// A path in a form that two spellings of one place share (./a, dir/../a, a symbolic link to
// a folder), whether or not the file exists yet.
std::string SamePlace(const std::string& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec).lexically_normal();
  fs::path p = fs::weakly_canonical(absolute, ec);
  return (ec ? absolute : p).string();
}

}  // namespace

std::vector<int> ParseOptionList(const std::string& list) {
  std::vector<int> out;
  size_t from = 0;
  while (from <= list.size()) {
    size_t comma = list.find(',', from);
    std::string item =
        list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    from = comma == std::string::npos ? list.size() + 1 : comma + 1;
    if (item.empty()) continue;
    int found = -1;
    for (int i = 0; i < dialog::kOptionCount; ++i)
      if (item == dialog::Option(i).name) found = i;
    if (found < 0 && item.find_first_not_of("0123456789") == std::string::npos && item.size() < 3) {
      found = std::stoi(item);
      if (found >= dialog::kOptionCount) found = -1;
    }
    if (found < 0) throw UsageError{"unknown option '" + item + "' (see 'vantrel options')"};
    out.push_back(found);
  }
  if (out.empty()) throw UsageError{"an empty option list"};
  return out;
}

namespace {

// The flags that do not go together, and the outputs a flag cannot give.
void CheckFlags(const Options& o, bool all, bool none, bool only) {
  if (o.inputs.empty()) throw UsageError{"no input file"};
  if (int(all) + int(none) + int(only) > 1)
    throw UsageError{"--all, --none and --only exclude each other"};
  if (int(!o.output.empty()) + int(!o.outputDir.empty()) + int(o.inPlace) > 1)
    throw UsageError{"-o, -d and --in-place exclude each other"};
  if (!o.output.empty() && o.inputs.size() > 1)
    throw UsageError{"-o takes one input; use -d for many"};
  // Standard input has no name to make an output's name from.
  for (const auto& in : o.inputs)
    if (in == "-" && o.output.empty())
      throw UsageError{"standard input (-) needs an output named with -o"};
  // What is written is always a .docx package: under another name (out.pdf) it would be
  // taken for what it is not.
  if (!o.output.empty() && !HasExt(o.output, ".docx") && !o.forceName)
    throw UsageError{"the output " + o.output +
                     " does not end in .docx, but a .docx is what is written (--force-name "
                     "writes it all the same)"};
  // A backup only means something where the input is replaced; elsewhere the flag would be
  // silently ignored and the user believe a copy was kept.
  if (o.backup && !o.inPlace) throw UsageError{"--backup goes with --in-place"};
  if (o.inPlace) {
    for (const auto& in : o.inputs)
      if (!HasExt(in, ".docx")) throw UsageError{"--in-place rewrites .docx inputs only: " + in};
  }
}

void CheckOutputs(const Options& o) {
  // Two inputs saved to one file (a/x.md and b/x.md with -d, x.md beside x.txt), or one
  // saved over another input, would lose a conversion or an input without a word; and in a
  // parallel batch two threads would write the same file.
  std::map<std::string, std::string> outputs;  // where each output goes -> its input
  std::set<std::string> inputs;
  for (const auto& in : o.inputs) inputs.insert(SamePlace(in));
  for (const auto& in : o.inputs) {
    std::string out = OutputPath(o, in);
    std::error_code ec;
    if (!o.inPlace && fs::exists(out, ec) && fs::equivalent(out, in, ec))
      throw UsageError{"the output would overwrite the input " + in + " (use --in-place)"};
    auto [it, fresh] = outputs.emplace(SamePlace(out), in);
    if (!fresh && o.inPlace) throw UsageError{in + " is given twice"};
    if (!fresh) throw UsageError{it->second + " and " + in + " would both be saved as " + out};
    if (!o.inPlace && inputs.count(SamePlace(out)))
      throw UsageError{"the output of " + in + " would overwrite the input " + out};
  }
}

}  // namespace

Options ParseConvert(const std::vector<std::string>& args) {
  Options o;
  for (int i = 0; i < dialog::kOptionCount; ++i)
    o.boxes[static_cast<size_t>(i)] = dialog::Option(i).defaultValue;
  bool all = false, none = false;
  std::optional<std::vector<int>> only;
  std::vector<int> skip;
  auto value = [&](size_t& i, const std::string& flag) -> std::string {
    if (i + 1 >= args.size()) throw UsageError{flag + " needs a value"};
    return args[++i];
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-o" || a == "--output") {
      o.output = value(i, a);
    } else if (a == "-d" || a == "--dir") {
      o.outputDir = value(i, a);
    } else if (a == "--in-place") {
      o.inPlace = true;
    } else if (a == "--backup") {
      o.backup = true;
    } else if (a == "--only") {
      only = ParseOptionList(value(i, a));
    } else if (a == "--skip") {
      auto s = ParseOptionList(value(i, a));
      skip.insert(skip.end(), s.begin(), s.end());
    } else if (a == "--all") {
      all = true;
    } else if (a == "--none") {
      none = true;
    } else if (a == "--quiet" || a == "-q") {
      o.quiet = true;
    } else if (a == "--profile") {
      o.profile = true;
    } else if (a == "--json") {
      o.json = true;
    } else if (a == "-j" || a == "--jobs") {
      o.jobs = ParseInt(value(i, a), a);
      if (o.jobs < 1) throw UsageError{"-j needs at least 1"};
    } else if (a.rfind("-j", 0) == 0 && a.size() > 2) {
      o.jobs = ParseInt(a.substr(2), "-j");
      if (o.jobs < 1) throw UsageError{"-j needs at least 1"};
    } else if (a == "--addin-folder" || a == "--picture-folder") {
      o.addinFolder = value(i, a);
      if (o.addinFolder.empty()) throw UsageError{a + " needs a folder"};
    } else if (a == "--force-name") {
      o.forceName = true;
    } else if (a == "--") {
      for (++i; i < args.size(); ++i) o.inputs.push_back(args[i]);
    } else if (a.size() > 1 && a[0] == '-') {  // "-" alone is standard input
      throw UsageError{"unknown flag '" + a + "'"};
    } else {
      o.inputs.push_back(a);
    }
  }
  CheckFlags(o, all, none, only.has_value());
  if (all) o.boxes.fill(1);
  if (none) o.boxes.fill(0);
  if (only) {
    o.boxes.fill(0);
    for (int i : *only) o.boxes[static_cast<size_t>(i)] = 1;
  }
  for (int i : skip) o.boxes[static_cast<size_t>(i)] = 0;
  CheckOutputs(o);
  return o;
}

std::string BackupPath(const std::string& input) { return input + ".bak"; }

int Graver(int a, int b) {
  auto rank = [](int e) {
    switch (e) {
      case kOk:
        return 0;
      case kStepError:
        return 1;
      case kFileError:
        return 2;
      default:
        return 3;  // usage
    }
  };
  return rank(a) >= rank(b) ? a : b;
}

std::string OutputPath(const Options& o, const std::string& input) {
  if (o.inPlace) return input;
  if (!o.output.empty()) return o.output;
  fs::path in(input);
  std::string name = in.stem().string() + (HasExt(input, ".docx") ? ".converted.docx" : ".docx");
  if (!o.outputDir.empty()) return (fs::path(o.outputDir) / name).string();
  return (in.parent_path() / name).string();
}

Result ConvertFile(const Options& o, const std::string& input, const Progress& progress) {
  auto t0 = std::chrono::steady_clock::now();
  Result r;
  r.input = input;
  r.output = OutputPath(o, input);
  using Clock = std::chrono::steady_clock;
  auto mark = Clock::now();
  std::string current;
  auto lap = [&](const std::string& next) {
    auto now = Clock::now();
    if (o.profile && !current.empty())
      r.profile.emplace_back(current, std::chrono::duration<double>(now - mark).count());
    current = next;
    mark = now;
  };
  try {
    lap("load");
    auto doc = docx::LoadAny(input, progress.onWait);
    lap("run");
    model::Application app;
    app.Open(doc);
    std::string pictures = o.addinFolder;
    if (pictures.empty())
      pictures = app::DefaultPictureFolder();
    else
      app::EnsurePictureFolder(pictures);  // if it cannot be, each download says why
    BatchServices services(pictures, fs::path(input).parent_path().string(), r, progress);
    dialog::Frmaddin form(app, services);
    form.Chk_Type = o.boxes;
    int stepCount = 0;
    for (const auto& s : dialog::StepTable())
      if (o.boxes[static_cast<size_t>(s.box)] == 1) ++stepCount;
    int k = 0;
    form.onLabtip = [&](const std::string& t) {
      if (progress.onLabel) progress.onLabel(t);
    };
    form.onStep = [&](const dialog::Step& s) {
      lap(std::to_string(s.number) + " " + s.routineName);
      r.steps.push_back(s.number);
      if (progress.onStep) progress.onStep(s.number, ++k, stepCount);
    };
    form.OKButton_Click();
    lap("save");
    if (!o.outputDir.empty()) fs::create_directories(o.outputDir);
    // The original is copied before anything is written over it; without a copy the
    // document is not replaced.
    if (o.inPlace && o.backup) MakeBackup(input);
    // A saved document is a new file: another name the old one had (a hard link) keeps the
    // old content. Said, so that nobody believes both names converted.
    long others = platform::OtherNames(platform::FinalTarget(r.output));
    docx::Save(*doc, r.output);
    if (others > 0) {
      std::string note = "note: " + r.output + " had " + std::to_string(others) +
                         (others == 1 ? " other name (a hard link), which keeps"
                                      : " other names (hard links), which keep") +
                         " the document as it was";
      r.messages.push_back(note);
      if (progress.onMessage) progress.onMessage(note);
    }
    lap("");
  } catch (const docx::LoadError& e) {
    r.exit = kFileError;
    r.error = e.what();
  } catch (const docx::SaveError& e) {
    r.exit = kFileError;
    r.error = e.what();
  } catch (const fs::filesystem_error& e) {
    // The library's text ("filesystem error: cannot create directories: ...") in words.
    r.exit = kFileError;
    r.error = input + ": cannot " + (current == "save" ? "save " + r.output : "convert it") + ": " +
              e.code().message() + (e.path1().empty() ? "" : " (" + e.path1().string() + ")");
  } catch (const std::bad_alloc&) {
    r.exit = kFileError;
    r.error = input + ": too large: there is not enough memory to convert it";
  } catch (const std::length_error&) {
    r.exit = kFileError;
    r.error = input + ": too large: it holds more than the program can convert";
  } catch (const std::exception& e) {
    r.exit = kFileError;
    std::string what = e.what();
    r.error = what.find(input) != std::string::npos ? what : input + ": " + what;
  }
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return r;
}

size_t DisplayWidth(std::string_view utf8) {
  size_t width = 0;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    char32_t cp = len == 1 ? c : c & (0x3F >> (len - 1));
    for (size_t k = 1; k < len && i + k < utf8.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += len;
    bool wide = (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) ||
                (cp >= 0x3041 && cp <= 0x33FF) || (cp >= 0x3400 && cp <= 0x4DBF) ||
                (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xA000 && cp <= 0xA4CF) ||
                (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
                (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
                (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x1F300 && cp <= 0x1F64F) ||
                (cp >= 0x20000 && cp <= 0x3FFFD);
    width += wide ? 2 : 1;
  }
  return width;
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  return out + "\"";
}

std::string ResultJson(const Result& r) {
  std::string s = "{\"input\":" + JsonString(r.input) + ",\"output\":";
  s += r.exit == kFileError ? "null" : JsonString(r.output);
  s += ",\"steps\":[";
  for (size_t i = 0; i < r.steps.size(); ++i) {
    if (i) s += ',';
    s += std::to_string(r.steps[i]);
  }
  s += "],\"messages\":[";
  for (size_t i = 0; i < r.messages.size(); ++i) {
    if (i) s += ',';
    s += JsonString(r.messages[i]);
  }
  char secs[32];
  std::snprintf(secs, sizeof secs, "%.3f", r.seconds);
  s += "],\"seconds\":" + std::string(secs) + ",\"exit\":" + std::to_string(r.exit);
  if (!r.error.empty()) s += ",\"error\":" + JsonString(r.error);
  if (!r.profile.empty()) {
    s += ",\"profile\":{";
    for (size_t i = 0; i < r.profile.size(); ++i) {
      std::snprintf(secs, sizeof secs, "%.4f", r.profile[i].second);
      if (i) s += ',';
      s += JsonString(r.profile[i].first);
      s += ':';
      s += secs;
    }
    s += "}";
  }
  return s + "}";
}

}  // namespace cli
