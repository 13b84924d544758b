// Pictures and linked pictures: captions, centring, embedding by content, downloads into the
// picture folder under a name that cannot leave it, and the failures of each routine.
#include <gtest/gtest.h>

#include <filesystem>

#include "convert/media/picture_name.h"
#include "convert/media/pictures.h"
#include "host/text.h"
#include "model/image_probe.h"
#include "support/media_bench.h"

namespace {

namespace fs = std::filesystem;
using fixture::MediaBench;

// One row of the table for unlinked pictures. The input is Markdown text, the expected output is a
// dump in which "<jc=1>" marks a centred paragraph, "{obj}" stands for an embedded picture and
// "\n" ends each paragraph.
struct Case {
  const char* name;
  std::string in;
  std::string out;
  // Format and pixel size of each embedded picture, such as "png 4x3", in the order the bench
  // lists them. It stays empty when nothing could be embedded, so a failed picture must not leave
  // an object behind.
  std::vector<std::string> pictures;
  std::string notEmbedded = "";  // the report's lines, "{dir}" for the document's folder
};

// The one message box a step ends with when it could not embed some pictures.
const std::string kNotEmbedded = "以下图片未能插入，其标记保持原样：";

// Builds the whole expected message text. An empty list gives an empty string, which means that no
// box may appear at all. Otherwise each failure in the list brings its own leading "\r\n", and the
// final "\n" is what the bench's Messages() puts after a box's prompt.
std::string Report(const std::string& lines, const std::string& dir) {
  return lines.empty() ? "" : fixture::WithDir(kNotEmbedded + lines + "\n", dir);
}

class Images : public ::testing::TestWithParam<Case> {};

// Runs the routine once on a fresh bench, then compares text, embedded pictures and messages.
// These rows use only local files, so no download notice is due and a box can only be the failure
// report, which must carry the critical icon. For a row without failures the last loop has nothing
// to check.
TEST_P(Images, Converts) {
  const Case& c = GetParam();
  MediaBench m(c.in);
  convert::ConvertMarkdownImages(*m.b.hostDoc, m.b.ctx);
  EXPECT_EQ(m.Dump(), fixture::WithDir(c.out, m.dir.Path()));
  EXPECT_EQ(m.Pictures(), c.pictures);
  EXPECT_EQ(m.b.Messages(), Report(c.notEmbedded, m.dir.Path()));
  for (const auto& box : m.b.services.boxes) EXPECT_EQ(box.buttons, platform::vbCritical);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, Images,
    ::testing::Values(
        Case{"alt_text_caption", "![logo](logo.png)", "<jc=1> logo\n<jc=1> {obj}\n", {"png 4x3"}},
        Case{"tip_caption",
             "![logo](logo.png \"Figure 1\")",
             "<jc=1> Figure 1\n<jc=1> {obj}\n",
             {"png 4x3"}},
        Case{"no_caption", "![](logo.png)", "<jc=1> {obj}\n", {"png 4x3"}},
        Case{"two_in_a_row",
             "![a](logo.png \"T1\")![b](photo.jpg)",
             "<jc=1> T1\n<jc=1> {obj}b\n<jc=1> {obj}\n",
             {"png 4x3", "jpeg 640x480"}},
        Case{"text_around",
             "before ![logo](logo.png) after",
             "<jc=1> before logo\n<jc=1> {obj} after\n",
             {"png 4x3"}},
        Case{"gif_and_bmp",
             "![](anim.gif)![](old.bmp)",
             "<jc=1> {obj}{obj}\n",
             {"gif 5x6", "bmp 7x8"}},
        Case{
            "absolute_path", "![a]({dir}/photo.jpg)", "<jc=1> a\n<jc=1> {obj}\n", {"jpeg 640x480"}},
        // A picture that cannot be had keeps its markup as typed and is reported.
        Case{"missing_file",
             "![logo](missing.png)",
             "![logo](missing.png)\n",
             {},
             "\r\nmissing.png (no such file: {dir}/missing.png)"},
        Case{"not_a_picture",
             "![logo](fake.png)",
             "![logo](fake.png)\n",
             {},
             "\r\nfake.png (文件不是可识别的图片 (PNG, JPEG, GIF, BMP): {dir}/fake.png)"},
        // A failure leaves the pictures after it whole, and all failures share one report.
        Case{"failures_between_pictures",
             "![a](missing.png) ![b](logo.png) ![c](fake.png)\n![d](photo.jpg)",
             "<jc=1> ![a](missing.png) b\n<jc=1> {obj} ![c](fake.png)\n<jc=1> d\n<jc=1> {obj}\n",
             {"png 4x3", "jpeg 640x480"},
             "\r\nmissing.png (no such file: {dir}/missing.png)"
             "\r\nfake.png (文件不是可识别的图片 (PNG, JPEG, GIF, BMP): {dir}/fake.png)"},
        Case{"blanks_around_address_before_tip",
             "![a](  logo.png  \"t\")",
             "<jc=1> t\n<jc=1> {obj}\n",
             {"png 4x3"}},
        // Blanks around the address are the markup's.
        Case{"blanks_around_the_address",
             "![a]( logo.png )",
             "<jc=1> a\n<jc=1> {obj}\n",
             {"png 4x3"}},
        // A title that never closes, or text between "]" and "(", make no picture.
        Case{"unclosed_title_is_no_picture", "![a](logo.png \"t)", "![a](logo.png \"t)\n", {}},
        Case{"text_before_paren_is_no_picture",
             "![a]\"q\"](logo.png)",
             "![a]\"q\"](logo.png)\n",
             {}},
        // By reference: the definition goes with a picture embedded, and stays with one that
        // could not be had, whose markup needs it (GFM example 590).
        Case{"by_reference", "![a][p]\n\n[p]: logo.png", "<jc=1> a\n<jc=1> {obj}\n\n", {"png 4x3"}},
        Case{"by_reference_kept_with_its_definition",
             "![a][p]\n\n[p]: missing.png",
             "![a][p]\n\n[p]: missing.png\n",
             {},
             "\r\nmissing.png (no such file: {dir}/missing.png)"},
        Case{"no_pictures", "plain [text](x) and ! [a]", "plain [text](x) and ! [a]\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows one successful download from the notice to the embedded picture. The query belongs to
// the address that is requested but not to the file name, so "photo.png?size=large" is saved as
// "photo.png".
TEST(Pictures, RemotePictureIsDownloadedIntoThePictureFolder) {
  const std::string url = "http://pictures.test/img/photo.png?size=large";
  MediaBench m("![p](" + url + ")");
  // The stub is keyed by the full address, query included. A reply starts with the body's byte
  // count as text, or nullopt where none is given, followed by the body itself.
  m.http.replies[url] = {
      std::to_string(fixture::PngBytes(2, 2).size()), fixture::PngBytes(2, 2), {}};
  convert::ConvertMarkdownImages(*m.b.hostDoc, m.b.ctx);
  // Being the complete message text, this also proves that no failure report follows the notice.
  EXPECT_EQ(m.b.Messages(), "需要下载图片，下载地址：" + url + "   \r\n保存地址：" +
                                m.ImagesFolder() + "photo.png\n");
  EXPECT_EQ(m.b.services.boxes.at(0).buttons, platform::vbOKOnly);
  EXPECT_EQ(m.b.services.boxes.at(0).title, "Vantrel");
  // The saved file must match the served bytes exactly, so a text-mode write or a cut at a zero
  // byte would show up here.
  EXPECT_EQ(fixture::ReadFile(m.ImagesFolder() + "photo.png"), fixture::PngBytes(2, 2));
  EXPECT_EQ(m.Dump(), "<jc=1> p\n<jc=1> {obj}\n");
  EXPECT_EQ(m.Pictures(), std::vector<std::string>{"png 2x2"});
  // The saved copy is what gets embedded, so one picture costs one request. The assertion stops
  // the test before the index below could run past an empty list.
  ASSERT_EQ(m.http.requests.size(), 1u);
  EXPECT_EQ(m.http.requests[0].url, url);
  // After the notice, before the one read, and once the file is there.
  EXPECT_EQ(m.b.services.yields, 3);
}

// An upper-case scheme must still count as remote instead of being looked up as a relative path.
TEST(Pictures, RemotePrefixIgnoresCase) {
  MediaBench m("![](HTTP://PICTURES.TEST/A.PNG)![](https://pictures.test/b.png)");
  // The replies are keyed by the exact spelling, so the address has to be requested as typed, not
  // in lower case. The file name keeps its case too, as the check for "A.PNG" shows.
  for (const char* url : {"HTTP://PICTURES.TEST/A.PNG", "https://pictures.test/b.png"})
    m.http.replies[url] = {std::nullopt, fixture::PngBytes(3, 1), {}};
  convert::ConvertMarkdownImages(*m.b.hostDoc, m.b.ctx);
  EXPECT_EQ(m.http.requests.size(), 2u);
  EXPECT_EQ(m.Pictures(), (std::vector<std::string>{"png 3x1", "png 3x1"}));
  EXPECT_TRUE(fs::exists(m.ImagesFolder() + "A.PNG"));
  EXPECT_TRUE(fs::exists(m.ImagesFolder() + "b.png"));
}

TEST(Pictures, FailedDownloadsKeepTheMarkup) {
  struct Failure {
    const char* name;
    std::string url;
    bool removeFolder;
    std::string shownPath;  // after the picture folder
    std::string why;        // the start of what the report gives as the cause
  };
  for (const Failure& f : {
           // No file name: the folder itself is never written, and nothing is fetched.
           Failure{"address_ends_in_slash", "http://pictures.test/img/", false, "",
                   "下载地址中没有文件名"},
           Failure{"no_picture_folder", "http://pictures.test/a.png", true, "a.png",
                   "文件保存失败"},
           // An unanswered request brings nothing: nothing is inserted, and the report
           // says why.
           Failure{"unanswered", "http://nowhere.test/b.png", false, "b.png",
                   "the server refused the connection"},
       }) {
    const std::string text = "![p](" + f.url + ") ![q](logo.png)";
    MediaBench m(text);
    m.http.replies["http://pictures.test/a.png"] = {"5", "abcde", {}};
    if (f.removeFolder) fs::remove_all(m.ImagesFolder());
    convert::ConvertMarkdownImages(*m.b.hostDoc, m.b.ctx);
    ASSERT_EQ(m.b.services.boxes.size(), 2u) << f.name;
    EXPECT_EQ(
        m.b.services.boxes[0].prompt,
        "需要下载图片，下载地址：" + f.url + "   \r\n保存地址：" + m.ImagesFolder() + f.shownPath)
        << f.name;
    EXPECT_EQ(m.b.services.boxes[1].prompt.rfind(kNotEmbedded + "\r\n" + f.url + " (" + f.why, 0),
              0u)
        << f.name << ": " << m.b.services.boxes[1].prompt;
    EXPECT_EQ(m.b.services.boxes[1].buttons, platform::vbCritical) << f.name;
    EXPECT_EQ(m.Dump(), "<jc=1> ![p](" + f.url + ") q\n<jc=1> {obj}\n") << f.name;
    EXPECT_EQ(m.Pictures(), std::vector<std::string>{"png 4x3"}) << f.name;
    EXPECT_LE(m.b.services.yields, 3) << f.name;  // no waiting for a file that never comes
  }
}

// Pictures wider than the text of their section are made as wide as it, the height
// following; the text width is the section's own.
TEST(Pictures, WidePicturesFitTheTextWidth) {
  struct Width {
    const char* name;
    int px;            // the picture's width; its height is half of it
    float textWidth;   // points; 0: the document's default (A4 less the host's margins)
    float shownWidth;  // points
  };
  for (const Width& w : {
           Width{"narrow_stays", 400, 0, 300},  // 400 px = 300 pt
           Width{"as_wide_as_the_text_stays", 560, 420, 420},
           Width{"wider_than_a4_text", 1600, 0, 415.3f},  // 1200 pt
           Width{"wider_than_a_narrow_column", 800, 200, 200},
       }) {
    MediaBench m("![](wide.png)");
    fixture::WriteFile(m.dir / "wide.png", fixture::PngBytes(w.px, w.px / 2));
    if (w.textWidth > 0) m.b.doc->SetLastSectionTextWidth(w.textWidth);
    convert::ConvertMarkdownImages(*m.b.hostDoc, m.b.ctx);
    ASSERT_EQ(m.Pictures().size(), 1u) << w.name;
    const model::ObjectInfo& o = m.b.doc->objects().back();
    float shownW = o.widthPt > 0 ? o.widthPt : static_cast<float>(o.widthPx) * 0.75f;
    float shownH = o.heightPt > 0 ? o.heightPt : static_cast<float>(o.heightPx) * 0.75f;
    EXPECT_NEAR(shownW, w.shownWidth, 0.01) << w.name;
    EXPECT_NEAR(shownH, w.shownWidth / 2, 0.01) << w.name;
  }
}

// Checks the naming rule alone, without a document or a download. Comparison is done in UTF-8 so
// that a failure prints readable text.
TEST(Pictures, DownloadNamesStayInThePictureFolder) {
  struct Name {
    std::u16string address;
    std::u16string name;
  };
  // The name is what follows the last slash or backslash, even one inside a query, so
  // "a.php?path=/b/c.png" gives "c.png". Percent escapes stay as written, which keeps "%2F" from
  // turning into a separator. Characters that Windows forbids in names and control characters are
  // dropped, trailing dots and blanks are cut, and device names such as "CON" or "lpt1" get a
  // leading underscore in either case. An address ending in a slash gives an empty name, which
  // callers must treat as a failure.
  for (const Name& n : {
           Name{u"http://x/img/photo.png?size=large", u"photo.png"},
           Name{u"http://x/a.php?path=/b/c.png", u"c.png"},
           Name{u"http://x/img/", u""},
           Name{u"photo.png", u"photo.png"},
           Name{u"http://x/a\\..\\..\\evil.dll", u"evil.dll"},
           Name{u"http://x/a%2F..%2Fb.png", u"a%2F..%2Fb.png"},
           Name{u"http://x/C:evil.png", u"Cevil.png"},
           Name{u"http://x/CON.png", u"_CON.png"},
           Name{u"http://x/lpt1", u"_lpt1"},
           Name{u"http://x/name.png. .", u"name.png"},
           Name{u"http://x/a\u0001b\u007f" + std::u16string(1, u'\0') + u"c.png", u"abc.png"},
           Name{u"http://x/<a>|b*\".png", u"ab.png"},
           Name{u"http://x/pic.png#top", u"pic.png#top"},
           Name{u"http://x/图片.png", u"图片.png"},
       })
    EXPECT_EQ(host::Utf8(convert::DownloadFileName(n.address)), host::Utf8(n.name))
        << host::Utf8(n.address);

  // Nothing usable left: a name made from the whole address, the same for the same address.
  std::u16string dots = convert::DownloadFileName(u"http://x/y/..");
  // Here the last part is "..", which is not empty but has nothing left once its dots are cut. It
  // therefore gets a generated name, unlike an address that ends in a slash. Only the prefix is
  // fixed by the test; the remainder has to differ between addresses.
  EXPECT_EQ(dots.substr(0, 8), u"picture-");
  EXPECT_EQ(dots, convert::DownloadFileName(u"http://x/y/.."));
  EXPECT_NE(dots, convert::DownloadFileName(u"http://x/z/.."));

  std::u16string longName =
      convert::DownloadFileName(u"http://x/" + std::u16string(300, u'a') + u".png");
  // The full name would have 304 characters. The cut to 150 is taken from the stem, leaving 146
  // letters and the four characters of ".png", so that the file keeps its type.
  EXPECT_EQ(longName.size(), 150u);
  EXPECT_EQ(longName.substr(146), u".png");
}

TEST(Pictures, TraversalInAnAddressCannotWriteOutside) {
  // The address the step fetches; Markdown writes each backslash of it escaped.
  const std::string url = "http://pictures.test/a/..\\..\\..\\evil.png";
  std::string written = url;
  for (size_t at = 0; (at = written.find('\\', at)) != std::string::npos; at += 2)
    written.insert(at, 1, '\\');
  MediaBench m("![](" + written + ")");
  m.http.replies[url] = {std::nullopt, fixture::PngBytes(1, 1), {}};
  convert::ConvertMarkdownImages(*m.b.hostDoc, m.b.ctx);
  ASSERT_EQ(m.http.requests.size(), 1u);
  EXPECT_EQ(m.http.requests[0].url, url);
  EXPECT_TRUE(fs::exists(m.ImagesFolder() + "evil.png"));
  size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(m.dir.Path()))
    if (e.is_regular_file()) ++files;
  EXPECT_EQ(files, 6u);  // the five pictures of the bench and the one download
}

// The nested folder lies beside the document, not in the picture folder, and the path has to be
// found whatever the working directory of the test is.
TEST(Pictures, RelativePathsResolveAgainstTheDocumentsFolder) {
  MediaBench m("![](sub/inner.png)");
  fs::create_directories(m.dir / "sub");
  fixture::WriteFile(m.dir / "sub/inner.png", fixture::PngBytes(9, 9));
  convert::ConvertMarkdownImages(*m.b.hostDoc, m.b.ctx);
  EXPECT_EQ(m.Pictures(), std::vector<std::string>{"png 9x9"});
}

// A document never saved has no folder: a relative picture is looked for in the working
// folder, and the box that names a picture not found there says so; an absolute one, or one
// of a saved document, is named as before.
TEST(Pictures, AnUnsavedDocumentsBoxSaysWhereRelativePicturesWereLookedFor) {
  for (bool unsaved : {true, false}) {
    MediaBench m("![](gone.png)\n\n![](/nowhere/gone.png)");
    m.b.services.unsaved = unsaved;
    convert::ConvertMarkdownImages(*m.b.hostDoc, m.b.ctx);
    ASSERT_EQ(m.b.services.boxes.size(), 1u) << unsaved;
    const std::string& box = m.b.services.boxes[0].prompt;
    const std::string note = "；文档尚未保存，在工作文件夹 " + m.b.services.currentFolder + " 中查找)";
    const size_t first = box.find("gone.png ("), second = box.find("/nowhere/gone.png (");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(box.find(note) != std::string::npos, unsaved) << box;
    if (unsaved) {
      EXPECT_LT(box.find(note), second) << box;  // the relative one only
    }
  }
}

// Markdown writes blanks in an address as %20 or puts the address in <...>; a file whose
// name really holds "%20" is still taken as written.
TEST(Pictures, AddressesWithBlanksResolve) {
  const std::string url = "http://pictures.test/x.png";
  // Four ways to write an address, each with its own expected picture. The first resolves only
  // after "%20" is read as a blank, the second has the angle brackets removed, and the last shows
  // that the brackets come off before the address is tested for being remote.
  MediaBench m("![a](my%20logo.png)![b](<my logo.png>)![c](as%20is.png)![d](<" + url + ">)");
  fixture::WriteFile(m.dir / "my logo.png", fixture::PngBytes(4, 3));
  // Both readings of "as%20is.png" exist, with different sizes. A result of 5x5 proves that the
  // name as written was tried first, whereas 6x6 would mean it was decoded too early.
  fixture::WriteFile(m.dir / "as%20is.png", fixture::PngBytes(5, 5));
  fixture::WriteFile(m.dir / "as is.png", fixture::PngBytes(6, 6));
  m.http.replies[url] = {
      std::to_string(fixture::PngBytes(7, 7).size()), fixture::PngBytes(7, 7), {}};
  convert::ConvertMarkdownImages(*m.b.hostDoc, m.b.ctx);
  EXPECT_EQ(m.Pictures(), (std::vector<std::string>{"png 4x3", "png 4x3", "png 5x5", "png 7x7"}));
}

// A document that refuses every edit: the removal of the markup fails on every match.
class ReadOnlyRange : public host::Range {
 public:
  // Shares ownership of the wrapped range, so the wrapper can outlive the call that created it.
  explicit ReadOnlyRange(std::shared_ptr<host::Range> r) : r_(std::move(r)) {}
  long Start() override { return r_->Start(); }
  long End() override { return r_->End(); }
  void SetStart(long v) override { r_->SetStart(v); }
  void SetEnd(long v) override { r_->SetEnd(v); }
  host::Text GetText() override { return r_->GetText(); }
  // Direct edits throw, while reading and searching are passed on, so the routine still finds its
  // matches and fails only when it tries to change them.
  void SetText(const host::Text&) override { throw Refused(); }
  std::shared_ptr<host::Font> Font() override { return r_->Font(); }
  // Refused at the getter, because the object it returns would change the document without passing
  // through this wrapper again. ListFormat and InlineShapes are handled the same way.
  std::shared_ptr<host::ParagraphFormat> ParagraphFormat() override { throw Refused(); }
  std::shared_ptr<host::Shading> Shading() override { return r_->Shading(); }
  std::shared_ptr<host::Style> Style() override { return r_->Style(); }
  void SetStyle(const host::Text&) override { throw Refused(); }
  void SetStyle(const std::shared_ptr<host::Style>&) override { throw Refused(); }
  void SetBuiltinStyle(int, const host::Text&) override { throw Refused(); }
  // The search works on the wrapped range, and a match moves that range. Start, End and GetText
  // read from it too, so they report the match without any copying here.
  std::shared_ptr<host::Find> Find() override { return r_->Find(); }
  std::shared_ptr<host::Paragraphs> Paragraphs() override { return r_->Paragraphs(); }
  std::shared_ptr<host::ListFormat> ListFormat() override { throw Refused(); }
  std::shared_ptr<host::Tables> Tables() override { return r_->Tables(); }
  std::shared_ptr<host::Cells> Cells() override { return r_->Cells(); }
  std::shared_ptr<host::InlineShapes> InlineShapes() override { throw Refused(); }
  int HighlightColorIndex() override { return r_->HighlightColorIndex(); }
  void SetHighlightColorIndex(int) override { throw Refused(); }
  // Moving the ends of a range changes no text, so it stays allowed. Refusing it would make the
  // search itself fail instead of the edit.
  void Collapse(int d) override { r_->Collapse(d); }
  long MoveEnd(int unit, long count) override { return r_->MoveEnd(unit, count); }
  long Delete() override { throw Refused(); }
  void InsertAfter(const host::Text&) override { throw Refused(); }
  std::shared_ptr<host::Table> ConvertToTable(const host::ConvertToTableArgs&) override {
    throw Refused();
  }
  float SectionTextWidth() override { return r_->SectionTextWidth(); }

 private:
  // Builds the error and leaves the throwing to the caller, so overrides that must return a value
  // need no dummy return after it.
  static host::Error Refused() { return host::Error("文档已被保护，不能更改"); }
  std::shared_ptr<host::Range> r_;
};

// Wraps the ranges it hands out from Content and Range, so that edits made through them are
// refused. Only a reference to the real document is kept, so that document has to outlive this
// object.
class ReadOnlyDocument : public host::Document {
 public:
  explicit ReadOnlyDocument(host::Document& d) : d_(d) {}
  host::Application& Application() override { return d_.Application(); }
  std::shared_ptr<host::Range> Content() override {
    return std::make_shared<ReadOnlyRange>(d_.Content());
  }
  std::shared_ptr<host::Paragraphs> Paragraphs() override { return d_.Paragraphs(); }
  std::shared_ptr<host::Range> Range(long s, long e) override {
    return std::make_shared<ReadOnlyRange>(d_.Range(s, e));
  }
  std::shared_ptr<host::Hyperlinks> Hyperlinks() override { throw host::Error("文档已被保护"); }
  std::shared_ptr<host::Tables> Tables() override { return d_.Tables(); }

 private:
  host::Document& d_;
};

// The matches stay in the text because their removal fails, so a search that began again from the
// same place would never end. The test returns only if the routine moves past them or gives up.
TEST(Pictures, MarkupThatCannotBeRemovedEndsTheRoutine) {
  const std::string text = "![a](logo.png) and ![b](http://pictures.test/b.png)\n![c](x.png)";
  MediaBench m(text);
  m.http.replies["http://pictures.test/b.png"] = {std::nullopt, fixture::PngBytes(1, 1), {}};
  ReadOnlyDocument ro(*m.b.hostDoc);
  convert::ConvertMarkdownImages(ro, m.b.ctx);
  // Neither a caption nor an alignment may be left behind by the half-done attempts.
  EXPECT_EQ(m.Dump(), text + "\n");
  EXPECT_EQ(m.b.Messages().empty(), false);  // the download notice, once
  // One request shows that the remote picture was reached and that its surviving markup did not
  // cause a second fetch.
  EXPECT_EQ(m.http.requests.size(), 1u);
}

// One row of the table for pictures inside a link. Unlike the rows above, the messages field holds
// the complete text, with heading and final "\n", so an empty string means no box.
struct LinkedCase {
  const char* name;
  std::string in;
  std::string out;
  std::string messages;
};

class LinkedImages : public ::testing::TestWithParam<LinkedCase> {};

// The "{dir}" mark is replaced only in the messages, so the expected dumps of these rows must not
// use it.
TEST_P(LinkedImages, Converts) {
  const LinkedCase& c = GetParam();
  MediaBench m(c.in);
  convert::ConvertMarkdownLinkedImages(*m.b.hostDoc, m.b.ctx);
  EXPECT_EQ(m.Dump(), c.out);
  EXPECT_EQ(m.b.Messages(), fixture::WithDir(c.messages, m.dir.Path()));
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, LinkedImages,
    ::testing::Values(
        LinkedCase{"picture_becomes_link", "[![alt](logo.png)](http://u.test/)",
                   "<jc=1> alt\n<jc=1> {a=http://u.test/}{obj}{/a}\n", ""},
        LinkedCase{"tip_is_caption_and_screen_tip", "[![alt](logo.png \"T\")](http://u.test/)",
                   "<jc=1> T\n<jc=1> {a=http://u.test/|T}{obj}{/a}\n", ""},
        LinkedCase{"no_caption", "x [![](logo.png)](u) y", "<jc=1> x {a=u}{obj}{/a} y\n", ""},
        // A picture that cannot be had keeps its markup as typed and is reported; the
        // pictures after it convert as if it were not there.
        LinkedCase{"missing_file_keeps_markup", "a [![alt](missing.png)](u) b",
                   "a [![alt](missing.png)](u) b\n",
                   kNotEmbedded + "\r\nmissing.png (no such file: {dir}/missing.png)\n"},
        LinkedCase{"blanks_around_the_address", "[![a]( logo.png \"t\")](u)",
                   "<jc=1> t\n<jc=1> {a=u|t}{obj}{/a}\n", ""},
        // The link's own title is the hyperlink's tip.
        LinkedCase{"title_of_the_link", "[![a](logo.png)](u \"t\")",
                   "<jc=1> a\n<jc=1> {a=u|t}{obj}{/a}\n", ""},
        LinkedCase{"not_a_picture_leaves_the_next_whole",
                   "[![a](fake.png)](u) [![b](logo.png)](v) [![c](missing.png)](w)",
                   "<jc=1> [![a](fake.png)](u) b\n<jc=1> {a=v}{obj}{/a} [![c](missing.png)](w)\n",
                   kNotEmbedded +
                       "\r\nfake.png (文件不是可识别的图片 (PNG, JPEG, GIF, BMP): {dir}/fake.png)"
                       "\r\nmissing.png (no such file: {dir}/missing.png)\n"},
        LinkedCase{"unreadable_markup_kept", "[![a]\"q\"](logo.png)](u) [![b](logo.png)](v)",
                   "<jc=1> [![a]\"q\"](logo.png)](u) b\n<jc=1> {a=v}{obj}{/a}\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A reply is registered, so the download itself can succeed and the missing folder is the only
// reason left for the failure. The markup must survive complete with its outer link.
TEST(Pictures, LinkedRemotePictureWithoutFolderKeepsItsMarkup) {
  const std::string text = "[![p](http://pictures.test/a.png)](u)";
  MediaBench m(text);
  m.http.replies["http://pictures.test/a.png"] = {std::nullopt, fixture::PngBytes(1, 1), {}};
  fs::remove_all(m.ImagesFolder());
  convert::ConvertMarkdownLinkedImages(*m.b.hostDoc, m.b.ctx);
  EXPECT_EQ(m.Dump(), text + "\n");
  // The download notice comes first and the report second, as for unlinked pictures.
  ASSERT_EQ(m.b.services.boxes.size(), 2u);
  EXPECT_EQ(m.b.services.boxes[1].buttons, platform::vbCritical);
  // The comparison stops after the colon, because the path or system text that follows is not the
  // same everywhere.
  EXPECT_EQ(m.b.services.boxes[1].prompt.rfind(
                kNotEmbedded + "\r\nhttp://pictures.test/a.png (文件保存失败: ", 0),
            0u);
}

TEST(Pictures, ModelRecognisesPicturesByContent) {
  struct Probe {
    std::string bytes;
    std::string facts;  // "" when not a picture
  };
  // A BMP header stores its height in bytes 22 to 25, lowest byte first. F8 FF FF FF is -8 as a
  // signed number, and a negative height means that the rows run from top to bottom. The picture
  // is still 8 pixels high.
  std::string bmpTopDown = fixture::BmpBytes(7, 8);
  bmpTopDown[22] = static_cast<char>(0xF8);  // height -8
  for (size_t i = 23; i < 26; ++i) bmpTopDown[i] = static_cast<char>(0xFF);
  // The rejected rows each lack something needed for a size. A PNG cut to 20 bytes ends right
  // after the width, whose field covers bytes 16 to 19, so the height is gone. "GIF89a" is a bare
  // signature, and the JPEG has only its start and end markers without a frame. A width of zero is
  // refused although the header is complete.
  for (const Probe& p : {
           Probe{fixture::PngBytes(4, 3), "png 4x3"},
           Probe{fixture::JpegBytes(640, 480), "jpeg 640x480"},
           Probe{fixture::GifBytes(5, 6), "gif 5x6"},
           Probe{fixture::BmpBytes(7, 8), "bmp 7x8"},
           Probe{bmpTopDown, "bmp 7x8"},
           Probe{fixture::PngBytes(4, 3).substr(0, 20), ""},
           Probe{fixture::PngBytes(0, 3), ""},
           Probe{"GIF89a", ""},
           Probe{std::string("\xFF\xD8\xFF\xD9", 4), ""},
           Probe{"<svg xmlns='http://www.w3.org/2000/svg'/>", ""},
           Probe{"", ""},
       }) {
    // An empty result means that the bytes were not recognised. It is mapped to an empty string so
    // that both outcomes can share one comparison.
    auto f = model::ProbeImage(p.bytes);
    std::string got =
        f ? f->ext + " " + std::to_string(f->widthPx) + "x" + std::to_string(f->heightPx) : "";
    EXPECT_EQ(got, p.facts);
  }
}

// Calls the document model directly, without the Markdown routine, to fix how it fails and where
// the range and the shape stand after a success.
TEST(Pictures, AddPictureFailsClearly) {
  MediaBench m("x");
  auto r = m.b.hostDoc->Range(0, 0);
  // Content that is no picture, a file that does not exist, and a folder in place of a file. All
  // three must surface as host::Error, the type that the wrappers above throw as well.
  for (const std::string& bad : {m.dir / "fake.png", m.dir / "missing.png", m.dir.Path()})
    EXPECT_THROW(r->InlineShapes()->AddPicture(host::Utf16(bad), false, true), host::Error) << bad;
  // A failed call must leave no empty object behind in the text.
  EXPECT_EQ(m.Dump(), "x\n");
  // The file is a good one, so the refusal comes from the two flags: linking to the file instead
  // of storing it in the document is not accepted.
  EXPECT_THROW(r->InlineShapes()->AddPicture(host::Utf16(m.dir / "logo.png"), true, false),
               host::Error);
  auto shape = r->InlineShapes()->AddPicture(host::Utf16(m.dir / "logo.png"), false, true);
  EXPECT_EQ(m.Dump(), "{obj}x\n");
  EXPECT_EQ(r->Start(), 0);  // a collapsed range stays before the new picture
  EXPECT_EQ(r->End(), 0);
  // Two characters go in front of the picture, which moves it from position 0 to 2. The shape
  // object obtained earlier has to report the new place rather than the one it was created with.
  m.b.hostDoc->Range(0, 0)->SetText(u"ab");
  EXPECT_EQ(shape->Range()->Start(), 2);  // the shape follows edits before it
  // Only the one successful call counts, so the four refused ones added nothing.
  EXPECT_EQ(m.b.hostDoc->Content()->InlineShapes()->Count(), 1);
}

}  // namespace
