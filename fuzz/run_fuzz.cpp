// Fuzzing the whole conversion run on Markdown-ish text with random options. After each run:
// no step raised an error it should not, the text lost only what the steps that ran may
// remove, the story's bookkeeping held after every edit, and the saved .docx reloads to the
// same text.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "convert/literal.h"
#include "convert/reading/reading.h"
#include "dialog/frmaddin.h"
#include "docx/docx.h"
#include "host/text.h"
#include "model/host_impl.h"
#include "run_pieces.h"
#include "support/recording_services.h"
#include "support/story_check.h"

namespace {

// Emphasis steps may only remove marker characters: the output must be the input with some
// of '*', '_', '~', '`' (and a code span's padding blanks) taken out and nothing else changed. With
// the formula step on, a formula may also have become one equation object (a display one in a
// paragraph of its own).
bool OnlyMarkersRemoved(const std::u16string& in, const std::u16string& out, bool equations) {
  convert::Constructs read;
  convert::ReadMarkdown(in, 0, read);
  if (!equations) read.formulas.clear();
  const std::vector<convert::Formula>& formulas = read.formulas;
  // A code span's markup is its back-ticks and the one blank each side of code that begins
  // and ends with one: all that lies in the span and outside the code it shows.
  std::vector<bool> spanMarkup(in.size(), false);
  for (const convert::CodeSpan& cs : read.codeSpans)
    for (long k = cs.whole.start; k < cs.whole.end; ++k)
      if (k < cs.content.start || k >= cs.content.end) spanMarkup[static_cast<size_t>(k)] = true;
  size_t next = 0;  // the first formula not yet passed
  size_t j = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    while (next < formulas.size() && formulas[next].whole.start < static_cast<long>(i)) ++next;
    if (next < formulas.size() && formulas[next].whole.start == static_cast<long>(i)) {
      size_t k = j;
      if (k < out.size() && out[k] == u'\r' && formulas[next].display) ++k;
      if (k < out.size() && out[k] == host::kObjectChar) {
        j = k + 1;
        if (formulas[next].display && j < out.size() && out[j] == u'\r' &&
            !(static_cast<size_t>(formulas[next].whole.end) < in.size() &&
              in[static_cast<size_t>(formulas[next].whole.end)] == u'\r'))
          ++j;
        i = static_cast<size_t>(formulas[next].whole.end) - 1;
        continue;
      }
    }
    if (j < out.size() && in[i] == out[j]) {
      ++j;
      continue;
    }
    char16_t c = in[i];
    if (c != u'*' && c != u'_' && c != u'~' && c != u'`' && !spanMarkup[i]) return false;
  }
  return j == out.size();
}

// Code is literal: every line of every code block the reading finds comes out whole, in
// order, with only the code step's tabs added.
bool CodeKept(const std::u16string& in, const std::u16string& out) {
  std::u16string flat;
  for (char16_t c : out)
    if (c != u'\t' && c != u'`') flat.push_back(c);
  convert::Constructs found;
  convert::ReadMarkdown(in, 0, found);
  size_t from = 0;
  for (const convert::CodeBlock& b : found.codeBlocks) {
    for (const convert::Span& line : b.lines) {
      std::u16string inner;
      for (long i = line.start; i < line.end; ++i)
        if (in[static_cast<size_t>(i)] != u'`' && in[static_cast<size_t>(i)] != u'\t')
          inner.push_back(in[static_cast<size_t>(i)]);
      size_t at = flat.find(inner, from);
      if (at == std::u16string::npos) return false;
      from = at + inner.size();
    }
  }
  return true;
}

// The text with its controls shown ("\r" for a paragraph mark), for a crash report.
std::string Shown(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, c == u'\r' ? "\\r" : "\\x%02x", static_cast<unsigned>(c));
      out += buf;
    } else {
      out += host::Utf8(std::u16string(1, c));
    }
  }
  return out;
}

// What went wrong, for whoever reads the crash report, then the abort the engine catches.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "run fuzz: %s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  uint16_t mask = static_cast<uint16_t>(data[0] | (data[1] << 8));
  std::string md = fuzzrun::Markdown(data, size);

  auto doc = std::make_shared<model::Doc>();
  doc->ReplaceText(0, 0, host::Utf16(md));
  std::u16string before = doc->story().GetText(0, doc->story().Length());
  fixture::StoryChecker check(doc->MutableStory(), /*abortOnFault=*/true);
  model::Application app;
  app.Open(doc);
  platform::RecordingServices services;
  services.folder = "/nonexistent-vantrel-fuzz";
  dialog::Frmaddin form(app, services);
  for (int i = 0; i < dialog::kBoxCount; ++i)
    form.Chk_Type[static_cast<size_t>(i)] = (mask >> i) & 1;
  // The extras after the sixteen follow the high bits of the last byte, so the corpus keeps
  // its meaning.
  for (int i = 0; i < dialog::kExtraCount; ++i)
    form.Chk_Type[static_cast<size_t>(dialog::kBoxCount + i)] = (data[size - 1] >> (4 + i)) & 1;
  // Pictures and links would reach out: keep the run on the document alone.
  form.Chk_Type[9] = form.Chk_Type[10] = form.Chk_Type[11] = 0;
  form.OKButton_Click();
  std::u16string after = doc->story().GetText(0, doc->story().Length());

  // Emphasis and formulas only: markers go, formulas become equations, nothing else changes.
  const size_t kMath = dialog::kBoxCount + 3;
  bool onlyEmphasis = true;
  for (int i = 0; i < dialog::kOptionCount; ++i)
    if (form.Chk_Type[static_cast<size_t>(i)] && !(i >= 1 && i <= 4) && i != int(kMath))
      onlyEmphasis = false;
  if (onlyEmphasis && !OnlyMarkersRemoved(before, after, form.Chk_Type[kMath] == 1))
    Fail("more than markers removed: \"" + Shown(before) + "\" became \"" + Shown(after) + "\"");
  if (form.Chk_Type[12] && !CodeKept(before, after))
    Fail("a code line lost: \"" + Shown(before) + "\" became \"" + Shown(after) + "\"");
  for (const auto& box : services.boxes) {
    // The run itself must never fail; the code-block step's unpaired fence is the one
    // failure a step may report for ordinary text.
    if (box.prompt.rfind("转换出错", 0) == 0) Fail("the run failed: " + box.prompt);
    // Formulas left as typed are counted in a box of their own.
    if (box.prompt.find("ConvertMarkdownCodeBlocksToWordFormat") == std::string::npos &&
        box.prompt.find("个公式无法转换") == std::string::npos)
      Fail("a step failed: " + box.prompt);
  }
  static const std::string out =
      std::string("/tmp/vantrel-runfuzz-") + std::to_string(getpid()) + ".docx";
  docx::Save(*doc, out);
  auto again = docx::Load(out);
  if (std::string f = again->story().Check(); !f.empty()) Fail("the reloaded story: " + f);
  if (again->story().GetText(0, again->story().Length()) != after)
    Fail("the saved document reloads to another text");
  return 0;
}
