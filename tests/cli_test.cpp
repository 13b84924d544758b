// The vantrel command: option parsing, outputs, exit codes, batches and JSON records, with
// the built program driven as a user would.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/common/batch.h"
#include "docx/docx.h"
#include "support/fixture.h"
#include "support/package_files.h"

namespace fs = std::filesystem;

namespace {

struct Ran {
  int exit;
  std::string out;
};

// The program under test: the one built beside the tests, or VANTREL_PROGRAM (a build of it
// under ThreadSanitizer, say). `shell` runs first in the same shell (limits, traps).
std::string Program() {
  const char* p = std::getenv("VANTREL_PROGRAM");
  return p && *p ? p : std::string(VANTREL_BINARY_DIR) + "/vantrel";
}

Ran Vantrel(const std::string& args, const std::string& shell = "") {
  std::string cmd = shell + Program() + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int st = pclose(p);
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

// A command line run by bash (for process substitution), with its output and errors.
Ran Bash(const std::string& command) {
  std::string quoted;
  for (char ch : command) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return Vantrel("", "exec bash -c '" + quoted + "' 2>&1; : ");
}

std::string Slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class CliFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("vantrel-cli-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Downloads (and the picture folder made for them) stay in the test's folder, not in
    // the user's own data folder.
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
  }
  fs::path dir;
};

std::array<int, dialog::kOptionCount> Boxes(std::initializer_list<int> on) {
  std::array<int, dialog::kOptionCount> b{};
  for (int i : on) b[static_cast<size_t>(i)] = 1;
  return b;
}

TEST(CliOptions, SelectsBoxesByNameAndIndex) {
  struct Case {
    std::vector<std::string> args;
    std::array<int, dialog::kOptionCount> boxes;
  };
  auto defaults =
      Boxes({0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21});
  auto all = Boxes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21});
  auto noBold = defaults;
  noBold[2] = 0;
  noBold[9] = 0;
  std::vector<Case> cases = {
      {{"a.md"}, defaults},
      {{"a.md", "--all"}, all},
      {{"a.md", "--none"}, Boxes({})},
      {{"a.md", "--only", "bold,6"}, Boxes({2, 6})},
      {{"a.md", "--only", "tables", "--only", "tasks"}, Boxes({15})},
      {{"a.md", "--skip", "bold", "--skip", "9"}, noBold},
      {{"a.md", "--all", "--skip", "ordered-lists"}, defaults},
      // The extras go by name and by their indexes after the sixteen.
      {{"a.md", "--only", "quotes,autolinks,18,math,escapes,code-style"},
       Boxes({16, 17, 18, 19, 20, 21})},
      {{"a.md", "--skip", "code-style"},
       [&] {
         auto b = defaults;
         b[21] = 0;
         return b;
       }()},
      {{"a.md", "--skip", "math,reference-links"},
       [&] {
         auto b = defaults;
         b[19] = b[18] = 0;
         return b;
       }()},
  };
  for (const auto& c : cases) {
    cli::Options o = cli::ParseConvert(c.args);
    EXPECT_EQ(o.boxes, c.boxes) << c.args.back();
  }
}

TEST(CliOptions, RejectsBadUsage) {
  std::vector<std::vector<std::string>> bad = {
      {},
      {"a.md", "--only", "nope"},
      {"a.md", "--only", "22"},
      {"a.md", "--only", ""},
      {"a.md", "--all", "--none"},
      {"a.md", "b.md", "-o", "x.docx"},
      {"a.md", "-o", "x.docx", "-d", "out"},
      {"a.md", "--in-place"},
      {"a/x.md", "b/x.md", "-d", "out"},  // both would be out/x.docx
      {"x.md", "x.txt"},                  // both would be x.docx
      {"x.md", "./x.md"},
      {"x.md", "x.docx"},  // x.md would be saved over the input x.docx
      {"a.docx", "./a.docx", "--in-place"},
      {"a.docx", "--backup"},
      {"a.docx", "-o", "b.docx", "--backup"},
      {"a.md", "--frobnicate"},
      {"a.md", "-j", "0"},
      {"a.md", "-o"},
  };
  for (const auto& args : bad) EXPECT_THROW(cli::ParseConvert(args), cli::UsageError);
}

TEST(CliOptions, DefaultOutputs) {
  cli::Options o;
  EXPECT_EQ(cli::OutputPath(o, "dir/notes.md"), "dir/notes.docx");
  EXPECT_EQ(cli::OutputPath(o, "dir/notes.txt"), "dir/notes.docx");
  EXPECT_EQ(cli::OutputPath(o, "dir/report.docx"), "dir/report.converted.docx");
  o.outputDir = "out";
  EXPECT_EQ(cli::OutputPath(o, "dir/report.docx"), "out/report.converted.docx");
  o = {};
  o.inPlace = true;
  EXPECT_EQ(cli::OutputPath(o, "dir/report.docx"), "dir/report.docx");
}

TEST(CliOptions, JsonStringsAreEscaped) {
  EXPECT_EQ(cli::JsonString("a\"b\\c\nd\x01"), "\"a\\\"b\\\\c\\nd\\u0001\"");
}

TEST_F(CliFiles, ConvertsMarkdownBesideItsInput) {
  auto in = Write("notes.md", "# Title\n\n**bold** text\n");
  Ran r = Vantrel("convert --quiet " + in.string());
  EXPECT_EQ(r.exit, 0) << r.out;
  EXPECT_TRUE(fs::exists(dir / "notes.docx"));
  EXPECT_EQ(Slurp(in), "# Title\n\n**bold** text\n");  // the input is untouched
}

TEST_F(CliFiles, DocxInputGetsConvertedNameAndInPlaceRewritesIt) {
  auto md = Write("a.md", "**x**\n");
  ASSERT_EQ(Vantrel("convert -q --none " + md.string() + " -o " + (dir / "a.docx").string()).exit,
            0);
  ASSERT_EQ(Vantrel("convert -q " + (dir / "a.docx").string()).exit, 0);
  EXPECT_TRUE(fs::exists(dir / "a.converted.docx"));
  std::string before = Slurp(dir / "a.docx");
  ASSERT_EQ(Vantrel("convert -q --in-place " + (dir / "a.docx").string()).exit, 0);
  EXPECT_NE(Slurp(dir / "a.docx"), before);
  for (const auto& e : fs::directory_iterator(dir))  // no temporary left behind
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// Words enough that the converted package is far larger than a few kilobytes.
std::string ManyWords(size_t n) {
  std::string s;
  unsigned x = 12345;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245 + 12345;
    s += "w" + std::to_string(x % 100000) + ((i + 1) % 12 ? " " : "\n");
  }
  return s;
}

TEST_F(CliFiles, InPlaceWithBackupKeepsTheOriginalBeside) {
  auto md = Write("a.md", "**x** and *y*\n");
  auto docx = dir / "a.docx";
  ASSERT_EQ(Vantrel("convert -q --none " + md.string() + " -o " + docx.string()).exit, 0);
  std::string original = Slurp(docx);
  Ran r = Vantrel("convert -q --in-place --backup " + docx.string());
  ASSERT_EQ(r.exit, 0) << r.out;
  EXPECT_EQ(Slurp(dir / "a.docx.bak"), original);
  EXPECT_NE(Slurp(docx), original);
  // Once more: the backup is now the first conversion, replaced whole.
  std::string converted = Slurp(docx);
  ASSERT_EQ(Vantrel("convert -q --in-place --backup " + docx.string()).exit, 0);
  EXPECT_EQ(Slurp(dir / "a.docx.bak"), converted);
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// Whatever goes wrong, an input rewritten in place is either the conversion or, byte for
// byte, what it was; never a partial file, and never a file that could not be read.
TEST_F(CliFiles, InPlaceFailuresLeaveTheInputAsItWas) {
  auto md = Write("a.md", ManyWords(20000));
  auto good = dir / "good.docx";
  ASSERT_EQ(Vantrel("convert -q --none " + md.string() + " -o " + good.string()).exit, 0);
  auto broken = Write("broken.docx", "PK\x03\x04 but not a package");
  struct Case {
    const char* name;
    fs::path input;
    std::string flags;
    std::string shell;  // run before the program
    std::function<void()> prepare;
    std::string says;  // in the error line
  };
  std::vector<Case> cases = {
      {"unreadable input", broken, "--in-place --backup", "", nullptr,
       "the file is truncated or damaged"},
      {"backup cannot be written", good, "--in-place --backup", "",
       [&] { fs::create_directories(dir / "good.docx.bak"); },
       "cannot keep a backup of " + good.string() + " as " + good.string() + ".bak: "},
      // The file size limit stops the save after its first few kilobytes.
      {"save cut short", good, "--in-place", "trap '' XFSZ; ulimit -f 8; ", nullptr,
       "cannot save " + good.string() + ": File too large"},
      {"backup cut short", good, "--in-place --backup", "trap '' XFSZ; ulimit -f 8; ", nullptr,
       "File too large"},
  };
  for (const auto& c : cases) {
    if (c.prepare) c.prepare();
    std::string before = Slurp(c.input);
    Ran r = Vantrel("convert -q " + c.flags + " " + c.input.string(), c.shell);
    EXPECT_EQ(r.exit, 2) << c.name << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.name << "\n" << r.out;
    EXPECT_EQ(Slurp(c.input), before) << c.name;
    for (const auto& e : fs::directory_iterator(dir)) {
      std::string name = e.path().filename().string();
      EXPECT_EQ(name.find(".tmp"), std::string::npos) << c.name << ": " << name;
      if (name.ends_with(".bak")) {
        EXPECT_TRUE(fs::is_directory(e.path())) << c.name << ": " << name;
      }
    }
  }
}

// What a save replaces keeps what it was: a symbolic link stays a link and the file it
// leads to is converted; the permissions, and the owner and group where this user may set
// them (root: any), stay; something that is not a file is never replaced by one; another
// name of the file (a hard link) keeps the old document, and the command says so.
TEST_F(CliFiles, SavingKeepsWhatItReplaces) {
  auto md = Write("a.md", "**x**\n");
  auto plain = dir / "plain.docx";
  ASSERT_EQ(Vantrel("convert -q --none " + md.string() + " -o " + plain.string()).exit, 0);
  const std::string original = Slurp(plain);
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* name;
    std::function<fs::path()> prepare;  // makes the file and returns what to name
    std::string flags;                  // "--in-place" or "-o"
    int exit;
    std::function<void(const fs::path&, const Ran&)> check;
  };
  auto converted = [&](const fs::path& p) {
    return fs::is_regular_file(p) && Slurp(p) != original;
  };
  std::vector<Case> cases = {
      {"in_place_on_a_link",
       [&] {
         fs::create_directories(dir / "real");
         fs::copy_file(plain, dir / "real/doc.docx");
         fs::create_symlink("real/doc.docx", dir / "link.docx");
         return dir / "link.docx";
       },
       "--in-place", 0,
       [&](const fs::path& named, const Ran&) {
         EXPECT_TRUE(fs::is_symlink(named));
         EXPECT_EQ(fs::read_symlink(named), "real/doc.docx");
         EXPECT_TRUE(converted(dir / "real/doc.docx"));
       }},
      {"mode_owner_and_group",
       [&] {
         fs::copy_file(plain, dir / "kept.docx");
         EXPECT_EQ(::chmod((dir / "kept.docx").c_str(), 0640), 0);
         if (root) {
           EXPECT_EQ(::chown((dir / "kept.docx").c_str(), 4321, 8765), 0);
         }
         return dir / "kept.docx";
       },
       "--in-place", 0,
       [&](const fs::path& named, const Ran&) {
         struct stat st {};
         ASSERT_EQ(::stat(named.c_str(), &st), 0);
         EXPECT_EQ(st.st_mode & 07777, 0640u);
         if (root) {
           EXPECT_EQ(st.st_uid, 4321u);
           EXPECT_EQ(st.st_gid, 8765u);
         }
         EXPECT_TRUE(converted(named));
       }},
      {"output_is_a_fifo",
       [&] {
         EXPECT_EQ(::mkfifo((dir / "pipe.docx").c_str(), 0600), 0);
         return dir / "pipe.docx";
       },
       "-o", 2,
       [&](const fs::path& named, const Ran& r) {
         EXPECT_TRUE(fs::is_fifo(named));
         EXPECT_NE(r.out.find("cannot save " + named.string() +
                              ": it is a named pipe (FIFO), not a file: nothing was written"),
                   std::string::npos)
             << r.out;
       }},
      {"output_is_a_link_to_a_character_device",
       [&] {
         fs::path device = "/dev/null";
         if (root) {  // a device of the test's own, so that a fault cannot touch /dev/null
           device = dir / "null";
           EXPECT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
         }
         fs::create_symlink(device, dir / "device.docx");
         return dir / "device.docx";
       },
       "-o", 2,
       [&](const fs::path& named, const Ran& r) {
         EXPECT_TRUE(fs::is_character_file(named));
         EXPECT_NE(r.out.find("it is a character device, not a file"), std::string::npos) << r.out;
       }},
      {"output_is_a_folder",
       [&] {
         fs::create_directories(dir / "folder.docx");
         return dir / "folder.docx";
       },
       "--force-name -o", 2,
       [&](const fs::path& named, const Ran& r) {
         EXPECT_TRUE(fs::is_directory(named));
         EXPECT_NE(r.out.find("it is a folder"), std::string::npos) << r.out;
       }},
      {"in_place_on_a_hard_link",
       [&] {
         fs::copy_file(plain, dir / "one.docx");
         fs::create_hard_link(dir / "one.docx", dir / "two.docx");
         return dir / "one.docx";
       },
       "--in-place", 0,
       [&](const fs::path& named, const Ran& r) {
         EXPECT_TRUE(converted(named));
         EXPECT_EQ(Slurp(dir / "two.docx"), original);
         EXPECT_NE(r.out.find("note: " + named.string() +
                              " had 1 other name (a hard link), which keeps the document as "
                              "it was"),
                   std::string::npos)
             << r.out;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path named = c.prepare();
    std::string args = c.flags == "--in-place" ? "--in-place " + named.string()
                                               : md.string() + " " + c.flags + " " + named.string();
    Ran r = Vantrel("convert -q --only bold " + args);
    EXPECT_EQ(r.exit, c.exit) << r.out;
    c.check(named, r);
  }
  for (const auto& e : fs::recursive_directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// A save cut short by a kill leaves its temporary file; the next save in that folder removes
// it, and only such files: not one of a process still running, nor a name of another form.
TEST_F(CliFiles, TheNextSaveInAFolderRemovesWhatAnInterruptedOneLeft) {
  auto md = Write("a.md", "**x**\n");
  // A process that is gone: a child that has ended and been waited for.
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  waitpid(gone, nullptr, 0);
  const std::string dead = std::to_string(gone), alive = std::to_string(::getpid());
  const std::vector<std::string> stale = {".a.docx.vantrel-" + dead + "-0.tmp.docx",
                                          ".b.png.vantrel-" + dead + "-12.tmp.png",
                                          ".c.vantrel-" + dead + "-3.tmp"};
  const std::vector<std::string> kept = {
      ".a.docx.vantrel-" + alive + "-0.tmp.docx",  // a save under way
      "a.docx.vantrel-" + dead + "-0.tmp.docx",    // not hidden: a name of another form
      ".a.docx.vantrel-" + dead + "-0.tmp.docx.orig", ".a.docx.vantrel-x" + dead + "-0.tmp",
      "notes.tmp"};
  for (const auto& n : stale) Write(n, "partial");
  for (const auto& n : kept) Write(n, "keep");
  fs::create_directories(dir / ".d.vantrel-1-1.tmp");  // a folder is never ours
  Ran r = Vantrel("convert -q " + md.string() + " -o " + (dir / "a.docx").string());
  ASSERT_EQ(r.exit, 0) << r.out;
  for (const auto& n : stale) EXPECT_FALSE(fs::exists(dir / n)) << n;
  for (const auto& n : kept) EXPECT_TRUE(fs::exists(dir / n)) << n;
  EXPECT_TRUE(fs::is_directory(dir / ".d.vantrel-1-1.tmp"));
}

// Several documents on several threads: each output is what converting it alone gives.
TEST_F(CliFiles, ParallelBatchConvertsEachAsAlone) {
  std::vector<std::string> inputs;
  const char* kinds[] = {"# Title\n\n**bold** and *italic* `code`\n",
                         "| a | b |\n|---|---|\n| 1 | 2 |\n",
                         "- one\n- two\n  - nested\n\n1. first\n2. second\n",
                         "text[^1]\n\n[^1]: the note\n\n```\ncode\n```\n",
                         "[link](http://127.0.0.1:9/x \"tip\")\n\n---\n\nline<br>break\n"};
  for (int i = 0; i < 8; ++i) {
    auto p = Write("in" + std::to_string(i) + ".md", std::string(kinds[i % 5]) + ManyWords(2000));
    inputs.push_back(p.string());
  }
  // Half of them as packages, which take the other road in.
  for (int i = 0; i < 8; i += 2) {
    std::string docx = (dir / ("in" + std::to_string(i) + ".docx")).string();
    ASSERT_EQ(Vantrel("convert -q --none " + inputs[i] + " -o " + docx).exit, 0);
    fs::remove(inputs[i]);
    inputs[i] = docx;
  }
  std::string all;
  for (const auto& in : inputs) all += " " + in;
  fs::create_directories(dir / "one");
  fs::create_directories(dir / "many");
  Ran alone = Vantrel("convert -q --all -j 1 -d " + (dir / "one").string() + all);
  ASSERT_EQ(alone.exit, 0) << alone.out;
  Ran together = Vantrel("convert -q --all -j 4 -d " + (dir / "many").string() + all);
  ASSERT_EQ(together.exit, 0) << together.out;
  for (int i = 0; i < 8; ++i) {
    std::string name = "in" + std::to_string(i) + (i % 2 ? ".docx" : ".converted.docx");
    auto a = docx::Load((dir / "one" / name).string());
    auto b = docx::Load((dir / "many" / name).string());
    EXPECT_EQ(fixture::Dump(*b), fixture::Dump(*a)) << name;
  }
}

TEST_F(CliFiles, ExitCodes) {
  auto good = Write("good.md", "text\n");
  auto broken = Write("broken.docx", "this is not a zip");
  EXPECT_EQ(Vantrel("convert -q " + good.string()).exit, 0);
  EXPECT_EQ(Vantrel("convert -q --only nope " + good.string()).exit, 1);
  EXPECT_EQ(Vantrel("convert -q " + broken.string()).exit, 2);
  EXPECT_EQ(Vantrel("convert -q " + (dir / "missing.md").string()).exit, 2);
  // A picture that cannot be inserted is reported by its step: converted, exit 3.
  auto picture = Write("picture.md", "![p](no-such-picture.png)\n");
  Ran r = Vantrel("convert -q --only images " + picture.string());
  EXPECT_EQ(r.exit, 3) << r.out;
  EXPECT_NE(r.out.find("no-such-picture.png"), std::string::npos) << r.out;
  // A fence left open is a block running to the end, as a GFM renderer shows it: no error.
  auto fence = Write("fence.md", "```\ncode\n");
  EXPECT_EQ(Vantrel("convert -q --only code-blocks " + fence.string()).exit, 0);
}

// A formula left as typed is reported like a step's error: printed, exit 3; one translated is
// no report at all.
TEST_F(CliFiles, FormulasLeftAsTypedEndWithAStepError) {
  auto left = Write("left.md", "$\\nosuchcommand{x}$ and $x_1$\n");
  Ran r = Vantrel("convert -q --only math " + left.string());
  EXPECT_EQ(r.exit, 3) << r.out;
  EXPECT_NE(r.out.find("Vantrel: 1 个公式无法转换为公式对象，已按原样保留。"), std::string::npos)
      << r.out;
  auto good = Write("good.md", "$x_1$\n");
  EXPECT_EQ(Vantrel("convert -q --only math " + good.string()).exit, 0);
}

TEST_F(CliFiles, BatchWithOneBrokenFileConvertsTheOthersAndReportsJson) {
  auto a = Write("a.md", "**a**\n");
  auto b = Write("b.docx", "PK not really");
  auto c = Write("c.txt", "*c*\n");
  fs::create_directories(dir / "out");
  Ran r = Vantrel("convert --json -q -j 2 -d " + (dir / "out").string() + " " + a.string() + " " +
                  b.string() + " " + c.string());
  EXPECT_EQ(r.exit, 2);
  EXPECT_TRUE(fs::exists(dir / "out" / "a.docx"));
  EXPECT_TRUE(fs::exists(dir / "out" / "c.docx"));
  EXPECT_FALSE(fs::exists(dir / "out" / "b.converted.docx"));
  // One record per document; each a JSON object with the fields we promise.
  int records = 0;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] != '{') continue;
    ++records;
    for (const char* key : {"\"input\":", "\"output\":", "\"steps\":[", "\"messages\":[",
                            "\"seconds\":", "\"exit\":"})
      EXPECT_NE(line.find(key), std::string::npos) << line;
    if (line.find("b.docx") != std::string::npos) {
      EXPECT_NE(line.find("\"exit\":2"), std::string::npos) << line;
      EXPECT_NE(line.find("\"output\":null"), std::string::npos) << line;
    } else {
      EXPECT_NE(
          line.find("\"steps\":[20,21,22,1,2,3,4,5,6,7,8,9,10,12,13,14,15,16,17,18,19,23,24]"),
          std::string::npos)
          << line;
    }
  }
  EXPECT_EQ(records, 3) << r.out;
}

TEST_F(CliFiles, RefusesToOverwriteTheInputWithoutInPlace) {
  auto md = Write("a.md", "x\n");
  ASSERT_EQ(Vantrel("convert -q " + md.string() + " -o " + (dir / "a.docx").string()).exit, 0);
  Ran r = Vantrel("convert -q " + (dir / "a.docx").string() + " -o " + (dir / "a.docx").string());
  EXPECT_EQ(r.exit, 1) << r.out;
}

// An input that is a stream reads whole, from its first byte: the look at its content that
// decides how to read it takes nothing away from the reading. The text is longer than any
// buffer, and its first line and last line are unlike any other.
TEST_F(CliFiles, StreamsReadWholeOnce) {
  std::string text = "first line of the input\n\n";
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + " of the text\n";
  text += "\nlast line\n";
  auto md = Write("in.md", text);
  auto docx = dir / "in.docx";
  ASSERT_EQ(Vantrel("convert -q --none " + md.string() + " -o " + docx.string()).exit, 0);
  fs::create_directories(dir / "out");
  const std::string out = (dir / "out" / "x.docx").string(), fifo = (dir / "fifo").string();
  struct Case {
    const char* name;
    std::string command;  // run by bash; `out` is the output
    std::string said;     // a line the command prints, or ""
  };
  const std::string v = Program() + " convert -q --none";
  const Case cases[] = {
      {"pipe to /dev/stdin", "cat " + md.string() + " | " + v + " /dev/stdin -o " + out, ""},
      {"pipe to -", "cat " + md.string() + " | " + v + " - -o " + out, ""},
      {"redirection to -", v + " - -o " + out + " < " + md.string(), ""},
      {"process substitution", v + " <(cat " + md.string() + ") -o " + out, ""},
      {".docx through a pipe", "cat " + docx.string() + " | " + v + " - -o " + out, ""},
      // A named pipe that no program writes to yet: waited for, and said so.
      {"named pipe written late",
       "rm -f " + fifo + "; mkfifo " + fifo + "; (sleep 1.5; cat " + md.string() + " > " + fifo +
           ") & " + v + " " + fifo + " -o " + out + "; s=$?; wait; exit $s",
       "vantrel: " + fifo + ": waiting for a program to write to this pipe (Ctrl-C to stop)"},
  };
  for (const auto& c : cases) {
    fs::remove(out);
    Ran r = Bash(c.command);
    ASSERT_EQ(r.exit, 0) << c.name << ": " << r.out;
    EXPECT_NE(r.out.find(c.said), std::string::npos) << c.name << ": " << r.out;
    std::string got = fixture::PlainText(*docx::Load(out));
    EXPECT_EQ(got, text.substr(0, text.size() - 1) + "\n") << c.name;
  }
  // Standard input has no name to make an output's from.
  Ran r = Vantrel("convert -q - < " + md.string());
  EXPECT_EQ(r.exit, 1) << r.out;
  EXPECT_NE(r.out.find("standard input (-) needs an output named with -o"), std::string::npos)
      << r.out;
  // What cannot be read from standard input is said of standard input.
  r = Vantrel("convert -q - -o " + out + " < /dev/null");
  EXPECT_EQ(r.exit, 0) << r.out;
  r = Vantrel("convert -q - -o " + out, "printf 'a\\377\\376b' | ");
  EXPECT_EQ(r.exit, 2) << r.out;
  EXPECT_NE(r.out.find("vantrel: standard input: not UTF-8 text: the byte 0xFF at offset 1"),
            std::string::npos)
      << r.out;
}

// A named pipe that nothing ever writes to does not hang in silence.
TEST_F(CliFiles, NamedPipeWithoutWriterSaysWhatItWaitsFor) {
  const std::string fifo = (dir / "never").string();
  Ran r = Vantrel("convert -q " + fifo + " -o " + (dir / "x.docx").string(),
                  "mkfifo " + fifo + " && timeout 2 ");
  EXPECT_NE(r.exit, 0);
  EXPECT_NE(r.out.find("vantrel: " + fifo + ": waiting for a program to write to this pipe"),
            std::string::npos)
      << r.out;
}

// Messages name the file and the trouble in words, never in a library's terms.
TEST_F(CliFiles, MessagesSayWhatIsWrong) {
  auto md = Write("a.md", "x\n");
  auto docx = dir / "a.docx";
  ASSERT_EQ(Vantrel("convert -q " + md.string() + " -o " + docx.string()).exit, 0);
  std::string whole = Slurp(docx);
  auto cut = Write("cut.docx", whole.substr(0, whole.size() - 30));
  auto file = Write("file", "not a folder");
  struct Case {
    std::string args, said;
  } cases[] = {
      {cut.string(), cut.string() + ": the file is truncated or damaged"},
      {"-d " + (dir / "file" / "sub").string() + " " + md.string(),
       md.string() + ": cannot save " + (dir / "file" / "sub" / "a.docx").string() + ": "},
  };
  for (const auto& c : cases) {
    Ran r = Vantrel("convert -q " + c.args);
    EXPECT_EQ(r.exit, 2) << r.out;
    EXPECT_NE(r.out.find("vantrel: " + c.said), std::string::npos) << r.out;
    for (const char* jargon : {"filesystem error", "std::", "_M_", "not a zip archive"})
      EXPECT_EQ(r.out.find(jargon), std::string::npos) << r.out;
  }
}

// Numbers read from a .docx are held to what they can mean: a row no wider than the table
// could be, margins within a page, ids that never overflow. A value past its bound is
// clamped where it stands; the document converts, and what is saved reads back.
TEST_F(CliFiles, NumbersFromTheFileAreBounded) {
  const std::string kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
  const std::string kRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  auto row = [](const std::string& trPr, const std::string& cells) {
    return "<w:tbl><w:tr>" + trPr + cells + "</w:tr></w:tbl><w:p/>";
  };
  auto cell = [](const std::string& tcPr, const std::string& text) {
    return "<w:tc>" + tcPr + "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:tc>";
  };
  auto para = [](const std::string& text) {
    return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>";
  };
  const std::string numbering =
      "<w:numbering xmlns:w=\"" + kW +
      "\"><w:abstractNum w:abstractNumId=\"2147483647\"><w:lvl w:ilvl=\"0\"><w:numFmt "
      "w:val=\"decimal\"/></w:lvl></w:abstractNum><w:num w:numId=\"2147483647\"><w:abstractNumId "
      "w:val=\"2147483647\"/></w:num></w:numbering>";
  struct Case {
    const char* name;
    std::vector<pkg::ZipEntry> package;
    const char* part;  // the part saved that shows the bound
    std::vector<std::string> has, hasNot;
    std::string text;  // the text the saved document reads back with
  } cases[] = {
      {"grid_after",
       pkg::MinimalPackage(
           row("<w:trPr><w:gridAfter w:val=\"100000000\"/></w:trPr>", cell("", "a"))),
       "word/document.xml",
       {"<w:gridAfter w:val=\"62\"/>"},
       {"100000000"},
       "a\n\n\n"},
      {"grid_before_and_span_at_int_max",
       pkg::MinimalPackage(
           row("<w:trPr><w:gridBefore w:val=\"2147483647\"/></w:trPr>",
               cell("<w:tcPr><w:gridSpan w:val=\"2147483647\"/></w:tcPr>", "a") + cell("", "b"))),
       "word/document.xml",
       {"<w:gridBefore w:val=\"61\"/>", "<w:gridSpan w:val=\"1\"/>"},
       {"2147483647"},
       "a\nb\n\n\n"},
      {"grid_span_past_any_integer",
       pkg::MinimalPackage(
           row("", cell("<w:tcPr><w:gridSpan w:val=\"99999999999999999999999\"/></w:tcPr>", "a"))),
       "word/document.xml",
       {"<w:gridSpan w:val=\"63\"/>"},
       {"9999"},
       "a\n\n\n"},
      {"grid_span_negative",
       pkg::MinimalPackage(row("", cell("<w:tcPr><w:gridSpan w:val=\"-5\"/></w:tcPr>", "a"))),
       "word/document.xml",
       {"<w:gridSpan w:val=\"1\"/>"},
       {"-5"},
       "a\n\n\n"},
      // A Markdown table is fitted to the text width, which margins past any page leave
      // unknown: the fitted columns are of an ordinary page's width.
      {"page_margins_at_long_max",
       pkg::MinimalPackage(para("| a | b |") + para("|---|---|") + para("| 1 | 2 |") +
                           "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar "
                           "w:left=\"9223372036854775807\" w:right=\"9223372036854775807\" "
                           "w:top=\"1440\" w:bottom=\"1440\"/></w:sectPr>"),
       "word/document.xml",
       {"<w:gridCol w:w=\""},
       {"w:w=\"-"},
       "a\nb\n\n1\n2\n\n\n"},
      {"relationship_id_at_long_max",
       pkg::MinimalPackage(
           para("[x](http://example.com/)") +
               "<w:p><w:hyperlink r:id=\"rId9223372036854775806\"><w:r><w:t>old</"
               "w:t></w:r></w:hyperlink></w:p>",
           {},
           "<Relationship Id=\"rId9223372036854775806\" Type=\"" + kRels +
               "hyperlink\" Target=\"http://old.example/\" TargetMode=\"External\"/>"),
       "word/_rels/document.xml.rels",
       {"Id=\"rId1\"", "Id=\"rId9223372036854775806\""},
       {"rId-", "9223372036854775807"},
       "x\nold\n"},
      {"list_ids_at_int_max",
       pkg::MinimalPackage(
           "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId "
           "w:val=\"2147483647\"/></w:numPr></w:pPr><w:r><w:t>kept</w:t></w:r></"
           "w:p>" +
               para("- one") + para("- two"),
           {{"word/numbering.xml", numbering, {}}},
           "<Relationship Id=\"rId1\" Type=\"" + kRels + "numbering\" Target=\"numbering.xml\"/>"),
       "word/numbering.xml",
       {"w:numId=\"2147483647\"", "w:numId=\"1\""},
       {"-2147483648"},
       "kept\none\ntwo\n"},
  };
  for (const auto& c : cases) {
    auto in = dir / (std::string(c.name) + ".docx");
    auto out = dir / (std::string(c.name) + ".out.docx");
    pkg::WriteZip(in.string(), c.package);
    Ran r = Vantrel("convert -q " + in.string() + " -o " + out.string());
    ASSERT_EQ(r.exit, 0) << c.name << ": " << r.out;
    std::string part = pkg::Entry(out.string(), c.part);
    for (const auto& s : c.has) EXPECT_NE(part.find(s), std::string::npos) << c.name << ": " << s;
    for (const auto& s : c.hasNot)
      EXPECT_EQ(part.find(s), std::string::npos) << c.name << ": " << s;
    size_t columns = 0;
    for (size_t at = part.find("<w:gridCol "); at != std::string::npos;
         at = part.find("<w:gridCol ", at + 1))
      ++columns;
    EXPECT_LE(columns, 63u) << c.name;
    EXPECT_EQ(fixture::PlainText(*docx::Load(out.string())), c.text) << c.name;
  }
}

// The namespace an element's name stands for, as its own and its ancestors' declarations
// bind its prefix.
std::string NamespaceOf(pugi::xml_node n) {
  std::string name = n.name();
  size_t colon = name.find(':');
  std::string decl = colon == std::string::npos ? "xmlns" : "xmlns:" + name.substr(0, colon);
  for (pugi::xml_node e = n; e; e = e.parent())
    if (pugi::xml_attribute a = e.attribute(decl.c_str())) return a.value();
  return "";
}

pugi::xml_node FirstByLocalName(pugi::xml_node n, const std::string& local) {
  for (pugi::xml_node c : n.children()) {
    std::string name = c.name();
    if (name == local ||
        (name.size() > local.size() &&
         name.compare(name.size() - local.size() - 1, std::string::npos, ":" + local) == 0))
      return c;
    if (pugi::xml_node d = FirstByLocalName(c, local)) return d;
  }
  return {};
}

// Names are read and written by the namespace their prefix stands for: a "w" or "r" bound to
// another namespace does not put what is written in that namespace.
TEST_F(CliFiles, NamespacesByUriNotByPrefix) {
  const std::string kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
  const std::string kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string body =
      "<p><r><t>**bold** text</t></r></p><w:foreign w:at=\"1\"/>"
      "<p><pPr><jc v:val=\"center\"/></pPr><r><t>second</t></r></p>";
  auto in = [&](const std::string& prefix) {
    std::string b = body;
    for (const char* tag : {"p>", "r>", "t>", "pPr>", "jc "}) {
      std::string t = tag;
      for (size_t at = 0; (at = b.find("<" + t, at)) != std::string::npos; at += 2)
        b.insert(at + 1, prefix);
      for (size_t at = 0; (at = b.find("</" + t, at)) != std::string::npos; at += 3)
        b.insert(at + 2, prefix);
    }
    return b;
  };
  struct Case {
    const char* name;
    std::string document;
  } cases[] = {
      {"w_foreign_ns0_main", "<ns0:document xmlns:w=\"urn:foreign\" xmlns:ns0=\"" + kW +
                                 "\" xmlns:v=\"" + kW + "\"><ns0:body>" + in("ns0:") +
                                 "</ns0:body></ns0:document>"},
      {"w_foreign_main_by_default", "<document xmlns=\"" + kW +
                                        "\" xmlns:w=\"urn:foreign\" xmlns:v=\"" + kW + "\"><body>" +
                                        in("") + "</body></document>"},
      {"w_foreign_on_the_body", "<x:document xmlns:x=\"" + kW + "\" xmlns:v=\"" + kW +
                                    "\"><x:body xmlns:w=\"urn:foreign\">" + in("x:") +
                                    "</x:body></x:document>"},
      {"r_foreign", "<m:document xmlns:w=\"urn:foreign\" xmlns:r=\"urn:foreign-r\" xmlns:m=\"" +
                        kW + "\" xmlns:rel=\"" + kR + "\" xmlns:v=\"" + kW + "\"><m:body>" +
                        in("m:") +
                        "<m:p><m:hyperlink rel:id=\"rId7\" r:id=\"x\"><m:r><m:t>link</m:t></m:r>"
                        "</m:hyperlink></m:p></m:body></m:document>"},
  };
  for (const auto& c : cases) {
    auto pkgFiles = pkg::MinimalPackage("");
    for (auto& e : pkgFiles)
      if (e.name == "word/document.xml") e.data = c.document;
    pkgFiles.push_back({"word/_rels/document.xml.rels",
                        "<Relationships "
                        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId7\" Type=\"" +
                            kR +
                            "/hyperlink\" Target=\"http://example.com/\" TargetMode=\"External\"/>"
                            "</Relationships>",
                        {}});
    auto path = dir / (std::string(c.name) + ".docx");
    auto out = dir / (std::string(c.name) + ".out.docx");
    pkg::WriteZip(path.string(), pkgFiles);
    Ran r = Vantrel("convert -q " + path.string() + " -o " + out.string());
    ASSERT_EQ(r.exit, 0) << c.name << ": " << r.out;
    std::string xml = pkg::Entry(out.string(), "word/document.xml");
    pugi::xml_document d;
    ASSERT_TRUE(d.load_string(xml.c_str())) << c.name;
    pugi::xml_node root = d.document_element();
    EXPECT_EQ(NamespaceOf(root), kW) << c.name << ": " << xml;
    for (const char* local : {"body", "p", "t", "jc", "rPr", "b"})
      EXPECT_EQ(NamespaceOf(FirstByLocalName(root, local)), kW)
          << c.name << " " << local << ": " << xml;
    pugi::xml_node foreign = FirstByLocalName(root, "foreign");
    EXPECT_EQ(NamespaceOf(foreign), "urn:foreign") << c.name << ": " << xml;
    std::string at = std::string(foreign.name()).substr(0, std::string(foreign.name()).find(':'));
    EXPECT_TRUE(foreign.attribute((at + ":at").c_str())) << c.name << ": " << xml;
    std::string text = fixture::PlainText(*docx::Load(out.string()));
    EXPECT_EQ(text.substr(0, 17), "bold text\nsecond\n") << c.name;
    if (pugi::xml_node link = FirstByLocalName(root, "hyperlink")) {
      EXPECT_EQ(std::string(link.attribute("r:id").value()), "rId7") << xml;
      EXPECT_EQ(NamespaceOf(link), kW);
      EXPECT_EQ(std::string(root.attribute("xmlns:r").value()), kR) << xml;
    }
  }
  // The styles part the same: the styles a step adds are WordprocessingML styles.
  auto styled = dir / "styles.docx";
  pkg::WriteZip(styled.string(),
                pkg::MinimalPackage("<w:p><w:r><w:t># Heading</w:t></w:r></w:p>",
                                    {{"word/styles.xml",
                                      "<s:styles xmlns:s=\"" + kW +
                                          "\" xmlns:w=\"urn:foreign\"><w:thing w:a=\"1\"/><s:style "
                                          "s:type=\"paragraph\" s:styleId=\"Normal\"><s:name "
                                          "s:val=\"Normal\"/></s:style></s:styles>",
                                      {}}},
                                    "<Relationship Id=\"rId1\" Type=\"" + kR +
                                        "/styles\" Target=\"styles.xml\"/>"));
  auto out = dir / "styles.out.docx";
  ASSERT_EQ(Vantrel("convert -q " + styled.string() + " -o " + out.string()).exit, 0);
  pugi::xml_document d;
  ASSERT_TRUE(d.load_string(pkg::Entry(out.string(), "word/styles.xml").c_str()));
  pugi::xml_node root = d.document_element();
  EXPECT_EQ(NamespaceOf(root), kW);
  int styles = 0;
  for (pugi::xml_node st : root.children()) {
    std::string name = st.name();
    if (name.ends_with(":thing")) {
      EXPECT_EQ(NamespaceOf(st), "urn:foreign");
    }
    if (!name.ends_with(":style")) continue;
    ++styles;
    EXPECT_EQ(NamespaceOf(st), kW) << name;
  }
  EXPECT_GE(styles, 2);  // Normal and the heading's
}

// The paragraphs of a saved body, in order, each as its text ("\\v" a break, "\\t" a tab).
std::vector<std::string> BodyParagraphs(const std::string& docx) {
  std::string xml = pkg::Entry(docx, "word/document.xml");
  pugi::xml_document d;
  EXPECT_TRUE(d.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata));
  std::vector<std::string> out;
  for (pugi::xpath_node p : d.select_nodes("//w:body//w:p")) {
    std::string t;
    pugi::xpath_node_set bits = p.node().select_nodes(".//w:t | .//w:br | .//w:tab");
    bits.sort();
    for (pugi::xpath_node b : bits) {
      std::string name = b.node().name();
      t += name == "w:br" ? "\\v" : name == "w:tab" ? "\\t" : b.node().text().get();
    }
    out.push_back(t);
  }
  return out;
}

// With --none the body comes back paragraph for paragraph, whatever it holds; with every
// option the document's own numbered heading keeps its manual break.
TEST_F(CliFiles, NoneWritesTheBodyBackParagraphForParagraph) {
  const std::string heading =
      "<w:p><w:r><w:t>7.</w:t><w:tab/><w:t>Ответственность сторон</w:t><w:br/><w:t>Стороны "
      "несут ответственность</w:t></w:r></w:p>";
  const std::string table =
      "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r>"
      "<w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
  struct Case {
    const char* name;
    std::string body;
  } cases[] = {
      {"bookmarks_before_a_content_control",
       "<w:bookmarkStart w:id=\"0\" w:name=\"_GoBack\"/><w:bookmarkEnd w:id=\"0\"/><w:sdt>"
       "<w:sdtPr><w:id w:val=\"5\"/></w:sdtPr><w:sdtContent><w:p><w:r><w:t>in the control</w:t>"
       "</w:r></w:p></w:sdtContent></w:sdt><w:sectPr/>"},
      {"table_last", heading + table + "<w:sectPr/>"},
      {"no_paragraph", "<w:sectPr/>"},
      {"numbered_heading_with_a_break", heading + "<w:p><w:r><w:t>text</w:t></w:r></w:p>"},
      {"pasted_lines",
       "<w:p><w:r><w:t># A</w:t><w:br/><w:t>- a</w:t><w:br/><w:t>- b</w:t></w:r>"
       "</w:p><w:sectPr/>"},
  };
  for (const Case& c : cases) {
    std::string in = (dir / (std::string(c.name) + ".docx")).string();
    std::string out = (dir / (std::string(c.name) + ".out.docx")).string();
    pkg::WriteZip(in, pkg::MinimalPackage(c.body));
    Ran r = Vantrel("convert -q --none " + in + " -o " + out);
    ASSERT_EQ(r.exit, 0) << c.name << ": " << r.out;
    EXPECT_EQ(BodyParagraphs(out), BodyParagraphs(in)) << c.name;
  }
  std::string in = (dir / "numbered_heading_with_a_break.docx").string();
  std::string out = (dir / "all.docx").string();
  ASSERT_EQ(Vantrel("convert -q --all " + in + " -o " + out).exit, 0);
  auto paras = BodyParagraphs(out);
  ASSERT_EQ(paras.size(), 2u);
  EXPECT_NE(paras[0].find("Ответственность сторон\\vСтороны несут ответственность"),
            std::string::npos)
      << paras[0];
}

// Lists on both sides of a table: the text between tables is read piece by piece, and each
// piece's list items are its own (an overflow once, under every option).
TEST_F(CliFiles, ListsAroundATableConvert) {
  const std::string table =
      "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r>"
      "<w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
  auto para = [](const char* t) {
    return std::string("<w:p><w:r><w:t>") + t + "</w:t></w:r></w:p>";
  };
  std::string in = (dir / "lists_around.docx").string(),
              out = (dir / "lists_around.out.docx").string();
  pkg::WriteZip(
      in, pkg::MinimalPackage(para("- a") + table + para("7. B") + para("1. c") + "<w:sectPr/>"));
  Ran r = Vantrel("convert -q --all " + in + " -o " + out);
  ASSERT_EQ(r.exit, 0) << r.out;
  auto paras = BodyParagraphs(out);
  ASSERT_EQ(paras.size(), 4u);
  for (const std::string& p : paras) EXPECT_EQ(p.find("- "), std::string::npos) << p;
  EXPECT_EQ(paras[2].find("7. "), std::string::npos) << paras[2];
}

TEST(Cli, HelpVersionAndOptions) {
  Ran v = Vantrel("--version");
  EXPECT_EQ(v.exit, 0);
  EXPECT_EQ(v.out, "vantrel " VANTREL_VERSION "\n");
  Ran h = Vantrel("--help");
  EXPECT_NE(h.out.find("Exit status"), std::string::npos);
  Ran o = Vantrel("options");
  EXPECT_NE(o.out.find("ordered-lists"), std::string::npos);
  EXPECT_NE(o.out.find("有序列表(&6)"), std::string::npos);
  // The extras follow the sixteen, each marked as one.
  for (const char* row : {"16    quotes          引用块(&Q)         on      extra",
                          "19    math            公式(&M)           on      extra"})
    EXPECT_NE(o.out.find(row), std::string::npos) << o.out;
  EXPECT_EQ(o.out.find("tasks           任务列表(&R)       on      extra"), std::string::npos);
  EXPECT_EQ(Vantrel("frob").exit, 1);
}

}  // namespace

// The code style unticked: a real answer's body is written byte for byte as before the
// style existed (the files beside the answers were written then); ticked, its code blocks
// are compact: paragraph shading, no italic, no East Asian font of their own, no line grid.
TEST_F(CliFiles, CodeStyleOffWritesCodeAsItAlwaysWas) {
  for (const char* name : {"python_zh", "cpp_mixed"}) {
    const std::string data = VANTREL_SOURCE_DIR "/tests/data/";
    const std::string out = (dir / (std::string(name) + ".docx")).string();
    Ran r =
        Vantrel("convert -q --all --skip code-style " + data + "answers/" + name + ".md -o " + out);
    ASSERT_EQ(r.exit, 0) << r.out;
    EXPECT_TRUE(pkg::Entry(out, "word/document.xml") ==
                Slurp(data + "plain_code/" + name + ".document.xml"))
        << name;
    ASSERT_EQ(Vantrel("convert -q --all " + data + "answers/" + name + ".md -o " + out).exit, 0);
    pugi::xml_document x;
    std::string xml = pkg::Entry(out, "word/document.xml");
    ASSERT_TRUE(x.load_buffer(xml.data(), xml.size()));
    auto shaded = x.select_nodes("//w:p[w:pPr/w:shd]");
    ASSERT_FALSE(shaded.empty()) << name;
    for (auto p : shaded) {
      EXPECT_FALSE(p.node().select_node(".//w:r/w:rPr/w:i")) << name;
      EXPECT_FALSE(p.node().select_node(".//w:r/w:rPr/w:shd")) << name;
      EXPECT_FALSE(p.node().select_node(".//w:rFonts[@w:eastAsia]")) << name;
      // Lines at their own height, not at a Chinese template's line grid.
      EXPECT_TRUE(p.node().select_node("w:pPr/w:snapToGrid[@w:val='0']")) << name;
    }
  }
}
