// The vantrel command: option parsing, outputs, exit codes, batches and JSON records, with
// the built program driven as a user would.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/common/batch.h"
#include "docx/docx.h"
#include "support/fixture.h"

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
  auto defaults = Boxes({0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
  auto all = Boxes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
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
      {{"a.md", "--only", "quotes,autolinks,18,math,escapes"}, Boxes({16, 17, 18, 19, 20})},
      {{"a.md", "--skip", "math,reference-links"}, [&] {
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
      {"a.md", "--only", "21"},
      {"a.md", "--only", ""},
      {"a.md", "--all", "--none"},
      {"a.md", "b.md", "-o", "x.docx"},
      {"a.md", "-o", "x.docx", "-d", "out"},
      {"a.md", "--in-place"},
      {"a/x.md", "b/x.md", "-d", "out"},  // both would be out/x.docx
      {"x.md", "x.txt"},                  // both would be x.docx
      {"x.md", "./x.md"},
      {"x.md", "x.docx"},                 // x.md would be saved over the input x.docx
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
  ASSERT_EQ(Vantrel("convert -q --none " + md.string() + " -o " + (dir / "a.docx").string()).exit, 0);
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
      {"unreadable input", broken, "--in-place --backup", "", nullptr, "not a .docx file"},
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
      EXPECT_NE(line.find("\"steps\":[20,21,22,1,2,3,4,5,6,7,8,9,10,12,13,14,15,16,17,18,19,23,24]"),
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
