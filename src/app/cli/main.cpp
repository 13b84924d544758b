// vantrel: converts the Markdown written in documents into their own formatting.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "app/common/batch.h"
#include "platform/memory.h"

namespace {

// The one version number is the project's, given by the build.
constexpr const char* kVersion = VANTREL_VERSION;

// The flags are parsed by hand in cli::ParseConvert and the exit codes ranked in cli::Graver, so a
// change there has to be repeated in this text.
constexpr const char* kHelp = R"(usage: vantrel convert INPUT... [options]
       vantrel options
       vantrel --help | --version

Converts the Markdown that stands as plain text in each INPUT (.docx, .md, .txt) into the
document's own formatting and saves a .docx. The input is never changed, except with
--in-place. An INPUT may be a pipe or named pipe (<(cmd), /dev/stdin); - reads standard
input (with -o).

Output:
  -o, --output OUT      the output file (one input only); it must end in .docx
      --force-name      with -o: write the .docx under a name of another ending
  -d, --dir DIR         put outputs in DIR
      --in-place        rewrite each .docx input (atomically)
      --backup          with --in-place: first copy each input to INPUT.bak beside it;
                        an input whose copy cannot be written is left as it is
  default: NAME.docx beside a .md/.txt input, NAME.converted.docx beside a .docx input

What to convert (names or indexes from 'vantrel options'; LIST is comma-separated):
      --only LIST       only these
      --skip LIST       the defaults but these
      --all             everything
      --none            nothing: load and save only
  default: everything but ordered lists

Other:
  -j, --jobs N          convert N documents at once (default: the number of cores)
      --picture-folder DIR, --addin-folder DIR
                        remote pictures are downloaded into DIR/images/ (created when
                        missing); default: $XDG_DATA_HOME/vantrel, else
                        ~/.local/share/vantrel (so ~/.local/share/vantrel/images/)
      --profile         print the time of the load, of each step and of the save
  -q, --quiet           no progress
      --json            one JSON record per document on standard output
                        (input, output, steps, messages, seconds, exit)

Exit status:
  0  every document converted
  1  usage error
  2  a file could not be read or written, or is not a .docx, .md or .txt file
  3  converted, but a step reported an error (a picture that could not be
     downloaded or embedded counts as one, and so do formulas left as typed)
  In a batch the gravest wins: 2 before 3 before 0.
)";

// `text` padded with blanks to `width` columns as a terminal shows it (a CJK character takes
// two).
std::string Pad(const std::string& text, size_t width) {
  size_t w = cli::DisplayWidth(text);
  // Text already at or past the width gets no blanks; the test also keeps the unsigned subtraction
  // from wrapping. Two CJK characters padded to 5 count as 4 columns and get one blank.
  return text + std::string(w < width ? width - w : 0, ' ');
}

void PrintOptions() {
  // The widths 5, 15 and 18 are repeated in the row format below and must change together.
  std::printf("%s %s %s %s\n", Pad("index", 5).c_str(), Pad("name", 15).c_str(),
              Pad("caption", 18).c_str(), "default");
  // The extras (the dialog's second group, "更多") carry a mark after their default.
  for (int i = 0; i < dialog::kOptionCount; ++i) {
    const auto& b = dialog::Option(i);
    std::string value = b.defaultValue ? "on" : "off";
    if (dialog::IsExtra(i)) value = Pad(value, 7) + " extra";
    std::printf("%s %s %s %s\n", Pad(std::to_string(i), 5).c_str(), Pad(b.name, 15).c_str(),
                Pad(b.caption, 18).c_str(), value.c_str());
  }
}

// Runs the batch on a pool of threads sharing one counter, and returns the gravest exit code.
// Inputs are started in order but may finish in another.
int Convert(const cli::Options& o) {
  const size_t total = o.inputs.size();
  const bool tty = isatty(2) != 0;
  const bool many = total > 1;
  // Guards stderr, stdout and `worst` while the workers run.
  std::mutex out;
  std::atomic<size_t> next{0};
  std::atomic<size_t> done{0};
  int worst = cli::kOk;
  auto t0 = std::chrono::steady_clock::now();
  auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };

  auto worker = [&] {
    // The atomic increment hands each index to one worker only; a worker that draws an index past
    // the end stops.
    for (size_t i; (i = next++) < total;) {
      const std::string& input = o.inputs[i];
      std::string who = many ? input + ": " : "";
      cli::Progress p;
      int step = 0, steps = 0;
      std::string label;
      // Must be called without `out` held, since it takes the lock itself.
      auto show = [&] {
        if (o.quiet) return;
        std::lock_guard lock(out);
        if (tty) {
          // Carriage return and erase-line redraw one status line in place, hence no newline. The
          // first number is finished documents plus one, not this input's index: with 3 of 10
          // done, every running worker shows [4/10].
          std::fprintf(stderr, "\r\033[K[%zu/%zu] %s step %d/%d %s %.1fs", done.load() + 1, total,
                       input.c_str(), step, steps, label.c_str(), elapsed());
        } else {
          std::fprintf(stderr, "%s%s\n", who.c_str(), label.c_str());
        }
        std::fflush(stderr);
      };
      p.onLabel = [&](const std::string& t) {
        label = t;
        show();
      };
      // Only stores the numbers; they appear when the next label is shown.
      p.onStep = [&](int, int k, int n) {
        step = k;
        steps = n;
      };
      // Messages are printed under --quiet too; only the erasing of the status line depends on it,
      // as a quiet run draws none.
      p.onMessage = [&](const std::string& m) {
        std::lock_guard lock(out);
        if (tty && !o.quiet) std::fprintf(stderr, "\r\033[K");
        std::fprintf(stderr, "%s%s\n", who.c_str(), m.c_str());
      };
      p.onWait = [&](const std::string& m) {
        std::lock_guard lock(out);
        if (tty && !o.quiet) std::fprintf(stderr, "\r\033[K");
        std::fprintf(stderr, "vantrel: %s\n", m.c_str());
      };
      // Called without the lock: the callbacks above take it, and std::mutex cannot be locked
      // twice by one thread. It also lets documents convert side by side.
      cli::Result r = cli::ConvertFile(o, input, p);
      ++done;
      // Held to the end of the iteration, so one document's result line, profile and JSON record
      // are not mixed with another's.
      std::lock_guard lock(out);
      if (tty && !o.quiet) std::fprintf(stderr, "\r\033[K");
      if (r.exit == cli::kFileError)
        std::fprintf(stderr, "vantrel: %s\n", r.error.c_str());
      else if (!o.quiet)
        std::fprintf(stderr, "%s -> %s (%.2fs)\n", input == "-" ? "standard input" : input.c_str(),
                     r.output.c_str(), r.seconds);
      // With --json the profile goes into the record instead.
      if (o.profile && !o.json) {
        for (const auto& [what, t] : r.profile)
          std::fprintf(stderr, "%s%8.4fs  %s\n", who.c_str(), t, what.c_str());
      }
      if (o.json) {
        std::printf("%s\n", cli::ResultJson(r).c_str());
        std::fflush(stdout);
      }
      // Severity is not numeric order: by Graver, 3 followed by 2 gives 2.
      worst = cli::Graver(worst, r.exit);
    }
  };
  // hardware_concurrency may return 0 when the count is unknown, so at least one job is forced.
  size_t jobs = o.jobs > 0 ? static_cast<size_t>(o.jobs)
                           : std::max<size_t>(1, std::thread::hardware_concurrency());
  jobs = std::min(jobs, total);
  std::vector<std::thread> threads;
  // Counts from 1 because this thread works too: 8 jobs for 3 inputs become 3, two new threads and
  // the caller.
  for (size_t t = 1; t < jobs; ++t) threads.emplace_back(worker);
  worker();
  // The workers use this function's locals by reference, so all must end before it returns; after
  // the joins `worst` can be read without the lock.
  for (auto& t : threads) t.join();
  return worst;
}

}  // namespace

int main(int argc, char** argv) {
  platform::TuneHeap();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    // Help nobody asked for is a usage error and goes to stderr; when requested it goes to stdout
    // with status 0.
    std::fputs(kHelp, stderr);
    return cli::kUsage;
  }
  const std::string& cmd = args[0];
  if (cmd == "--help" || cmd == "-h" || cmd == "help") {
    std::fputs(kHelp, stdout);
    return cli::kOk;
  }
  if (cmd == "--version") {
    std::printf("vantrel %s\n", kVersion);
    return cli::kOk;
  }
  if (cmd == "options") {
    PrintOptions();
    return cli::kOk;
  }
  if (cmd != "convert") {
    std::fprintf(stderr, "vantrel: unknown command '%s' (try 'vantrel --help')\n", cmd.c_str());
    return cli::kUsage;
  }
  try {
    // ParseConvert also rejects inputs whose outputs would collide, before any document is
    // touched, so the parallel workers rely on it having run. Failures inside a conversion come
    // back as exit codes, not as UsageError.
    cli::Options o = cli::ParseConvert({args.begin() + 1, args.end()});
    return Convert(o);
  } catch (const cli::UsageError& e) {
    std::fprintf(stderr, "vantrel: %s (try 'vantrel --help')\n", e.message.c_str());
    return cli::kUsage;
  }
}
