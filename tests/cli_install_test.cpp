// The command as an installed user meets it: where downloaded pictures go, pictures in a
// parallel batch, exit statuses by severity, inputs and outputs judged by their content,
// and the options table. Pictures come from a local HTTP server on 127.0.0.1.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/common/batch.h"
#include "app/common/picture_folder.h"
#include "support/local_http.h"
#include "support/package_files.h"
#include "support/temp_files.h"

namespace fs = std::filesystem;

namespace {

struct Ran {
  int exit;
  std::string out;  // standard output and error together
};

std::string Program() {
  const char* p = std::getenv("VANTREL_PROGRAM");
  return p && *p ? p : std::string(VANTREL_BINARY_DIR) + "/vantrel";
}

// Runs the program with `env` (NAME=VALUE ... or "env -u NAME ...") before it.
Ran Vantrel(const std::string& args, const std::string& env = "") {
  std::string cmd = (env.empty() ? "" : "env " + env + " ") + Program() + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  int st = pclose(p);
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

// The pictures embedded in a .docx, in the order of their part names.
std::vector<std::string> Media(const std::string& docx) {
  std::vector<std::string> out;
  for (const auto& [name, bytes] : pkg::Entries(docx))
    if (name.rfind("word/media/", 0) == 0) out.push_back(bytes);
  return out;
}

// Where the picture goes with no folder given: $XDG_DATA_HOME/vantrel, else
// ~/.local/share/vantrel; images/ is made when missing, and the picture is embedded.
TEST(CliPictures, DefaultFolderIsTheUsersDataFolder) {
  fixture::LocalHttpServer http;
  std::string png = fixture::PngBytes(3, 2);
  http.Route("/pics/logo.png", fixture::LocalHttpServer::Fixed(200, png));
  struct Case {
    const char* name;
    std::string env;         // "@" stands for the scratch folder
    std::string flags;
    std::string downloaded;  // where the picture must be
  };
  std::vector<Case> cases = {
      {"xdg", "XDG_DATA_HOME=@/data HOME=@/home", "", "@/data/vantrel/images/logo.png"},
      {"home", "-u XDG_DATA_HOME HOME=@/home", "", "@/home/.local/share/vantrel/images/logo.png"},
      {"relative_xdg_ignored", "XDG_DATA_HOME=data HOME=@/home", "",
       "@/home/.local/share/vantrel/images/logo.png"},
      {"picture_folder", "HOME=@/home", "--picture-folder @/mine", "@/mine/images/logo.png"},
      {"addin_folder", "HOME=@/home", "--addin-folder @/old/", "@/old/images/logo.png"},
  };
  for (auto c : cases) {
    std::string dir = pkg::ScratchDir(std::string("cli-default-folder-") + c.name);
    auto at = [&](std::string s) {
      for (size_t i; (i = s.find('@')) != std::string::npos;) s.replace(i, 1, dir);
      return s;
    };
    pkg::WriteFile(dir + "/in.md", "![the logo](" + http.Url("/pics/logo.png") + ")\n");
    fs::create_directories(dir + "/home");
    Ran r = Vantrel("convert -q " + at(c.flags) + " " + dir + "/in.md", at(c.env));
    EXPECT_EQ(r.exit, 0) << c.name << "\n" << r.out;
    EXPECT_EQ(fixture::ReadFile(at(c.downloaded)), png) << c.name;
    EXPECT_EQ(Media(dir + "/in.docx"), std::vector<std::string>{png}) << c.name;
  }
}

TEST(CliPictures, DefaultPictureFolderFunction) {
  std::string dir = pkg::ScratchDir("cli-default-picture-folder");
  const char* old = std::getenv("XDG_DATA_HOME");
  std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", (dir + "/d").c_str(), 1);
  std::string folder = app::DefaultPictureFolder();
  if (old)
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(folder, dir + "/d/vantrel/");
  EXPECT_TRUE(fs::is_directory(dir + "/d/vantrel/images"));
  // A folder that cannot be made is reported, not thrown.
  pkg::WriteFile(dir + "/file", "x");
  EXPECT_NE(app::EnsurePictureFolder(dir + "/file/sub"), "");
}

// Documents in different folders linking pictures of one name, converted four at a time:
// each embeds the picture its own address gave, every round.
TEST(CliPictures, ParallelBatchEmbedsEachDocumentsOwnPicture) {
  fixture::LocalHttpServer http;
  std::string dir = pkg::ScratchDir("cli-parallel-pictures");
  const int n = 8;
  std::vector<std::string> pngs;
  std::string inputs;
  for (int i = 0; i < n; ++i) {
    pngs.push_back(fixture::PngBytes(i + 1, 1));
    std::string path = "/d" + std::to_string(i) + "/logo.png";
    http.Route(path, fixture::LocalHttpServer::Fixed(200, pngs.back()));
    fs::create_directories(dir + "/in" + std::to_string(i));
    std::string in = dir + "/in" + std::to_string(i) + "/doc" + std::to_string(i) + ".md";
    pkg::WriteFile(in, "![logo " + std::to_string(i) + "](" + http.Url(path) + ")\n");
    inputs += " " + in;
  }
  for (int round = 0; round < 3; ++round) {
    std::string out = dir + "/out" + std::to_string(round);
    Ran r = Vantrel("convert -q -j 4 --picture-folder " + dir + "/pics -d " + out + inputs);
    ASSERT_EQ(r.exit, 0) << r.out;
    for (int i = 0; i < n; ++i)
      EXPECT_EQ(Media(out + "/doc" + std::to_string(i) + ".docx"), std::vector<std::string>{pngs[i]})
          << "round " << round << ", document " << i;
    // The folder keeps one whole picture under the name, and nothing half written.
    std::string kept = fixture::ReadFile(dir + "/pics/images/logo.png");
    EXPECT_NE(std::find(pngs.begin(), pngs.end(), kept), pngs.end());
    for (const auto& e : fs::directory_iterator(dir + "/pics/images"))
      EXPECT_EQ(e.path().filename().string(), "logo.png");
  }
}

// A picture that cannot be had keeps its markup and is a step error, named on standard
// error and in the JSON record.
TEST(CliPictures, PictureNotHadIsAStepError) {
  fixture::LocalHttpServer http;
  http.Route("/gone.png", fixture::LocalHttpServer::Fixed(404, "no such picture"));
  http.Route("/text.png", fixture::LocalHttpServer::Fixed(200, "not a picture at all"));
  std::string dir = pkg::ScratchDir("cli-picture-missing");
  for (const char* path : {"/gone.png", "/text.png"}) {
    pkg::WriteFile(dir + "/in.md", std::string("![caption](") + http.Url(path) + ")\n");
    Ran r = Vantrel("convert -q --json --picture-folder " + dir + "/pics " + dir + "/in.md");
    EXPECT_EQ(r.exit, 3) << path << "\n" << r.out;
    EXPECT_NE(r.out.find(http.Url(path) + " ("), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"messages\":[\"Vantrel: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"Vantrel: 以下图片未能插入"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"exit\":3"), std::string::npos) << r.out;
  }
  // A local picture that is not there, too.
  pkg::WriteFile(dir + "/local.md", "![caption](missing.png)\n");
  Ran r = Vantrel("convert -q " + dir + "/local.md");
  EXPECT_EQ(r.exit, 3) << r.out;
  EXPECT_NE(r.out.find("以下图片未能插入"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("missing.png (no such file: "), std::string::npos) << r.out;
}

// A batch ends with its gravest status: a file error outranks a step error.
TEST(CliExit, FileErrorOutranksStepError) {
  std::string dir = pkg::ScratchDir("cli-exit-severity");
  pkg::WriteFile(dir + "/fence.md", "```\ncode\n");  // an unpaired fence: a step error
  pkg::WriteFile(dir + "/secret.md", "text\n");
  ::chmod((dir + "/secret.md").c_str(), 0);
  bool unreadable = ::access((dir + "/secret.md").c_str(), R_OK) != 0;  // root reads all
  std::string broken = unreadable ? dir + "/secret.md" : dir + "/missing.md";
  for (const char* jobs : {"-j 1", "-j 2"}) {
    Ran r = Vantrel(std::string("convert -q ") + jobs + " --only code-blocks -d " + dir + "/out " +
                    dir + "/fence.md " + broken);
    EXPECT_EQ(r.exit, 2) << jobs << "\n" << r.out;
    Ran reversed = Vantrel(std::string("convert -q ") + jobs + " --only code-blocks -d " + dir +
                           "/out " + broken + " " + dir + "/fence.md");
    EXPECT_EQ(reversed.exit, 2) << jobs << "\n" << reversed.out;
  }
  EXPECT_EQ(cli::Graver(cli::kStepError, cli::kFileError), cli::kFileError);
  EXPECT_EQ(cli::Graver(cli::kFileError, cli::kStepError), cli::kFileError);
  EXPECT_EQ(cli::Graver(cli::kOk, cli::kStepError), cli::kStepError);
}

// Outputs are .docx packages, so they are named so; inputs are taken by their bytes.
TEST(CliNames, OutputMustEndInDocxAndInputsAreJudgedByContent) {
  std::string dir = pkg::ScratchDir("cli-names");
  pkg::WriteFile(dir + "/a.md", "**a**\n");
  Ran pdfOut = Vantrel("convert -q " + dir + "/a.md -o " + dir + "/out.pdf");
  EXPECT_EQ(pdfOut.exit, 1) << pdfOut.out;
  EXPECT_FALSE(fs::exists(dir + "/out.pdf"));
  EXPECT_NE(pdfOut.out.find("--force-name"), std::string::npos) << pdfOut.out;
  Ran forced = Vantrel("convert -q --force-name " + dir + "/a.md -o " + dir + "/out.pdf");
  EXPECT_EQ(forced.exit, 0) << forced.out;
  EXPECT_EQ(pkg::ReadFile(dir + "/out.pdf").substr(0, 2), "PK");
  EXPECT_EQ(Vantrel("convert -q " + dir + "/a.md -o " + dir + "/OUT.DOCX").exit, 0);

  struct Input {
    const char* name;
    std::string bytes;
  };
  std::vector<Input> refused = {
      {"doc.pdf", "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<<>>\nendobj\n"},
      {"picture.png", fixture::PngBytes(2, 2)},
      {"photo.jpg", fixture::JpegBytes(2, 2)},
      {"old.doc", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0')},
      {"notes.md", fixture::GifBytes(1, 1)},  // a picture named as text
      {"data.txt", std::string("\x01\x02\0\0\0\x10\0\0", 8) + std::string(100, '\x7F')},
  };
  for (const auto& in : refused) {
    pkg::WriteFile(dir + "/" + in.name, in.bytes);
    Ran r = Vantrel("convert -q " + dir + "/" + in.name + " -d " + dir + "/out");
    EXPECT_EQ(r.exit, 2) << in.name << "\n" << r.out;
    EXPECT_NE(r.out.find("not a .docx, .md or .txt file: " + dir + "/" + in.name),
              std::string::npos)
        << r.out;
  }
  // A package is read as one whatever its name says.
  Ran packed = Vantrel("convert -q " + dir + "/OUT.DOCX -o " + dir + "/again.docx");
  ASSERT_EQ(packed.exit, 0) << packed.out;
  fs::copy_file(dir + "/again.docx", dir + "/package.txt");
  EXPECT_EQ(Vantrel("convert -q " + dir + "/package.txt -o " + dir + "/third.docx").exit, 0);
}

// The options table lines up in a terminal: each column starts at the same display column,
// though the captions are CJK (two columns a character).
TEST(CliOptionsTable, ColumnsAlignByDisplayWidth) {
  EXPECT_EQ(cli::DisplayWidth("abc"), 3u);
  EXPECT_EQ(cli::DisplayWidth("表格(&0)"), 8u);
  EXPECT_EQ(cli::DisplayWidth("ｅ"), 2u);  // fullwidth Latin
  Ran r = Vantrel("options");
  ASSERT_EQ(r.exit, 0);
  std::istringstream lines(r.out);
  size_t width = 0;
  int rows = 0;
  int extras = 0;
  for (std::string line; std::getline(lines, line); ++rows) {
    // An extra's mark stands in a column of its own after the default.
    const std::string mark = " extra";
    if (line.size() > mark.size() && line.compare(line.size() - mark.size(), mark.size(), mark) == 0) {
      ++extras;
      line = line.substr(0, line.find_last_not_of(' ', line.size() - mark.size() - 1) + 1);
    }
    // The last column (on/off/default) starts after the caption's padding.
    size_t last = line.find_last_of(' ');
    ASSERT_NE(last, std::string::npos) << line;
    size_t at = cli::DisplayWidth(line.substr(0, last + 1));
    if (rows == 0) width = at;
    EXPECT_EQ(at, width) << line;
  }
  EXPECT_EQ(rows, 1 + dialog::kOptionCount);
  EXPECT_EQ(extras, dialog::kExtraCount);
}

}  // namespace
