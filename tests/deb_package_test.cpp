// The .deb as a user gets it: built by cpack, unpacked into a scratch root (dpkg -x), its
// files and dependencies checked, and the installed vantrel run on the showcase and on a
// remote picture, which goes to the user's default picture folder. Runs as the ctest
// "deb_package", which names the build folder; elsewhere it is skipped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/local_http.h"
#include "support/package_files.h"
#include "support/temp_files.h"

namespace fs = std::filesystem;

namespace {

std::string Quote(const std::string& s) { return "'" + s + "'"; }

TEST(DebPackage, InstallsAndConvertsThroughItsDefaultFolder) {
  const char* build = std::getenv("VANTREL_DEB_BUILD");
  if (!build || !*build) GTEST_SKIP() << "run as the ctest deb_package (it names the build)";
  std::string dir = pkg::ScratchDir("deb-package");
  std::string out;
  ASSERT_EQ(pkg::Run("cpack -G DEB --config " + Quote(std::string(build) + "/CPackConfig.cmake") +
                         " -B " + Quote(dir + "/pkg"),
                     &out),
            0)
      << out;
  std::string deb;
  for (const auto& e : fs::directory_iterator(dir + "/pkg"))
    if (e.path().extension() == ".deb") deb = e.path().string();
  ASSERT_FALSE(deb.empty()) << out;

  std::string root = dir + "/root";
  ASSERT_EQ(pkg::Run("dpkg -x " + Quote(deb) + " " + Quote(root), &out), 0) << out;
  std::vector<std::string> files = {"/usr/bin/vantrel", "/usr/share/man/man1/vantrel.1"};
  if (std::getenv("VANTREL_DEB_DESKTOP")) {
    files.push_back("/usr/bin/vantrel-desktop");
    files.push_back("/usr/share/applications/vantrel-desktop.desktop");
    files.push_back("/usr/share/icons/hicolor/scalable/apps/vantrel.svg");
  }
  const bool writer = std::getenv("VANTREL_DEB_WRITER") != nullptr;
  if (writer) files.push_back("/usr/share/vantrel/vantrel.oxt");
  for (const auto& f : files) EXPECT_TRUE(fs::exists(root + f)) << f;
  if (writer) {
    ASSERT_EQ(pkg::Run("dpkg-deb -f " + Quote(deb) + " Recommends", &out), 0) << out;
    EXPECT_NE(out.find("libreoffice-writer"), std::string::npos) << out;
    // The packaged extension adds to a fresh profile (unopkg refuses root a user's
    // extensions: as root, an unprivileged user adds it).
    std::string profile = dir + "/lo-profile";
    fs::create_directories(profile);
    fs::permissions(dir, fs::perms::all, fs::perm_options::add);
    fs::permissions(profile, fs::perms::all, fs::perm_options::add);
    std::string as = geteuid() == 0 ? "runuser -u nobody -- env HOME=" + Quote(profile) + " "
                                    : "env HOME=" + Quote(profile) + " ";
    EXPECT_EQ(pkg::Run(as + "unopkg add -s -env:UserInstallation=file://" + profile + " " +
                           Quote(root + "/usr/share/vantrel/vantrel.oxt"),
                       &out),
              0)
        << out;
    EXPECT_EQ(pkg::Run(as + "unopkg list -env:UserInstallation=file://" + profile, &out), 0);
    EXPECT_NE(out.find("org.vantrel.writer"), std::string::npos) << out;
  }
  ASSERT_EQ(pkg::Run("dpkg-deb -f " + Quote(deb) + " Depends", &out), 0) << out;
  EXPECT_NE(out.find("libcurl4 (>= 7.85)"), std::string::npos) << out;
  ASSERT_EQ(pkg::Run("dpkg-deb -f " + Quote(deb) + " Version", &out), 0) << out;
  EXPECT_EQ(out, std::string(VANTREL_VERSION) + "\n");
  // The man page is the one the build made, naming every option.
  std::string man = pkg::ReadFile(root + "/usr/share/man/man1/vantrel.1");
  EXPECT_NE(man.find("vantrel " + std::string(VANTREL_VERSION)), std::string::npos);
  for (const char* option : {"picture\\-folder", "force\\-name", "profile", "backup", "json"})
    EXPECT_NE(man.find(option), std::string::npos) << option;

  // The installed program, as a user with a fresh home runs it.
  std::string home = dir + "/home";
  fs::create_directories(home);
  std::string vantrel =
      "env -u XDG_DATA_HOME HOME=" + Quote(home) + " " + Quote(root + "/usr/bin/vantrel");
  std::string showcase = std::string(VANTREL_SOURCE_DIR) + "/examples/showcase.md";
  fs::copy_file(showcase, dir + "/showcase.md");
  fs::copy_file(std::string(VANTREL_SOURCE_DIR) + "/examples/showcase.png", dir + "/showcase.png");
  EXPECT_EQ(pkg::Run(vantrel + " convert -q " + Quote(dir + "/showcase.md"), &out), 0) << out;
  EXPECT_NE(pkg::Entry(dir + "/showcase.docx", "word/document.xml").find("<w:tbl>"),
            std::string::npos);

  fixture::LocalHttpServer http;
  std::string png = fixture::PngBytes(5, 4);
  http.Route("/img/chart.png", fixture::LocalHttpServer::Fixed(200, png));
  pkg::WriteFile(dir + "/remote.md", "![chart](" + http.Url("/img/chart.png") + ")\n");
  EXPECT_EQ(pkg::Run(vantrel + " convert -q " + Quote(dir + "/remote.md"), &out), 0) << out;
  EXPECT_EQ(pkg::ReadFile(home + "/.local/share/vantrel/images/chart.png"), png);
  bool embedded = false;
  for (const auto& [name, bytes] : pkg::Entries(dir + "/remote.docx"))
    embedded |= name.rfind("word/media/", 0) == 0 && bytes == png;
  EXPECT_TRUE(embedded);
}

}  // namespace
