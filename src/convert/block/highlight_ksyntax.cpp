// The highlighting library (libvantrel_highlight.so): KDE's syntax-highlighting engine, whose
// definitions (several hundred languages, compiled into the library) find the tokens; the colours
// are our own light palette by kind of token, dark enough to stay readable printed in grey.
#include <KSyntaxHighlighting/AbstractHighlighter>
#include <KSyntaxHighlighting/Definition>
#include <KSyntaxHighlighting/Format>
#include <KSyntaxHighlighting/Repository>
#include <KSyntaxHighlighting/State>
#include <KSyntaxHighlighting/Theme>
#include <QString>
#include <map>
#include <memory>
#include <string>

#include "convert/block/highlight_engine.h"
#include "host/host.h"

namespace convert {

namespace {

namespace ksh = KSyntaxHighlighting;

// A fence's language names and the definition each stands for, where the definition's own
// name or a file ending of the language does not find it.
const std::map<std::u16string, QString>& Aliases() {
  static const std::map<std::u16string, QString> kAliases = {
      {u"py", "Python"},
      {u"python3", "Python"},
      {u"py3", "Python"},
      {u"c", "C"},
      {u"h", "C"},
      {u"c++", "C++"},
      {u"cpp", "C++"},
      {u"cxx", "C++"},
      {u"cc", "C++"},
      {u"hpp", "C++"},
      {u"cs", "C#"},
      {u"csharp", "C#"},
      {u"c#", "C#"},
      {u"js", "JavaScript"},
      {u"node", "JavaScript"},
      {u"mjs", "JavaScript"},
      {u"ts", "TypeScript"},
      {u"golang", "Go"},
      {u"rs", "Rust"},
      {u"sh", "Bash"},
      {u"shell", "Bash"},
      {u"bash", "Bash"},
      {u"shellscript", "Bash"},
      {u"console", "Bash"},
      {u"zsh", "Zsh"},
      {u"ps", "PowerShell"},
      {u"ps1", "PowerShell"},
      {u"pwsh", "PowerShell"},
      {u"powershell", "PowerShell"},
      {u"yml", "YAML"},
      {u"htm", "HTML"},
      {u"xhtml", "HTML"},
      {u"svg", "XML"},
      {u"docker", "Dockerfile"},
      {u"dockerfile", "Dockerfile"},
      {u"patch", "Diff"},
      {u"diff", "Diff"},
      {u"jsonc", "JSON"},
      {u"sql", "SQL"},
  };
  return kAliases;
}

long Colour(ksh::Theme::TextStyle style) {
  using T = ksh::Theme;
  switch (style) {
    case T::Keyword:
    case T::ControlFlow:
      return host::RGB(0, 51, 179);
    case T::DataType:
      return host::RGB(38, 110, 140);
    case T::String:
    case T::VerbatimString:
    case T::SpecialString:
    case T::Char:
      return host::RGB(163, 21, 21);
    case T::SpecialChar:
      return host::RGB(130, 30, 60);
    case T::Comment:
    case T::Documentation:
    case T::CommentVar:
      return host::RGB(0, 120, 0);
    case T::DecVal:
    case T::BaseN:
    case T::Float:
    case T::Constant:
      return host::RGB(9, 120, 80);
    case T::Preprocessor:
    case T::Import:
    case T::Attribute:
      return host::RGB(140, 0, 160);
    case T::Function:
    case T::BuiltIn:
      return host::RGB(110, 80, 20);
    case T::Variable:
      return host::RGB(0, 16, 128);
    default:
      return -1;  // as the text around it
  }
}

class Collector : public ksh::AbstractHighlighter {
 public:
  std::vector<ColourSpan> out;
  long base = 0;

  void Line(const QString& text, long from, long to) {
    base = from;
    state_ = highlightLine(QStringView(text).mid(from, to - from), state_);
  }

 protected:
  void applyFormat(int offset, int length, const ksh::Format& format) override {
    if (length <= 0) return;
    long rgb = Colour(format.textStyle());
    if (rgb < 0) return;
    long s = base + offset, e = s + length;
    if (!out.empty() && out.back().end == s && out.back().rgb == rgb)
      out.back().end = e;
    else
      out.push_back({s, e, rgb});
  }

 private:
  ksh::State state_;
};

// The engine one thread colours with: its repository (the index of every definition, read
// when made) and the definitions found by name so far. Definitions load as they are first
// used, which is no work two threads may share: each thread has an engine of its own.
struct Engine {
  ksh::Repository repository;
  std::map<std::u16string, ksh::Definition> found;
};

ksh::Definition DefinitionFor(Engine& engine, std::u16string_view language) {
  std::u16string key(language);
  for (char16_t& c : key)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  auto it = engine.found.find(key);
  if (it != engine.found.end()) return it->second;
  ksh::Repository& repository = engine.repository;
  ksh::Definition d;
  auto alias = Aliases().find(key);
  if (alias != Aliases().end()) d = repository.definitionForName(alias->second);
  const QString name = QString::fromUtf16(key.data(), static_cast<qsizetype>(key.size()));
  if (!d.isValid())
    for (const ksh::Definition& each : repository.definitions())
      if (!each.isHidden() && each.name().compare(name, Qt::CaseInsensitive) == 0) d = each;
  // A file ending ("rb", "kt", "toml") names its language too.
  if (!d.isValid() && !key.empty() && key.find_first_of(u"./\\ ") == std::u16string::npos)
    d = repository.definitionForFileName(QStringLiteral("code.") + name);
  if (d.isValid() && d.isHidden()) d = ksh::Definition();
  engine.found.emplace(key, d);
  return d;
}

// The coloured spans of `code` in the language `d`.
std::vector<ColourSpan> Colours(const ksh::Definition& d, std::u16string_view code) {
  const QString text = QString::fromUtf16(code.data(), static_cast<qsizetype>(code.size()));
  Collector c;
  c.setDefinition(d);
  long from = 0, n = static_cast<long>(code.size());
  while (from <= n) {
    long to = from;
    while (to < n && code[static_cast<size_t>(to)] != host::kParagraphMark &&
           code[static_cast<size_t>(to)] != host::kLineBreak)
      ++to;
    c.Line(text, from, to);
    from = to + 1;
  }
  return std::move(c.out);
}

}  // namespace
}  // namespace convert

// The library's entry points (highlight_engine.h).
extern "C" {

VANTREL_HIGHLIGHT_API void* vantrel_highlight_new(const std::vector<std::u16string>* languages) {
  auto* engine = new convert::Engine();
  for (const std::u16string& language : *languages) {
    convert::ksh::Definition d = convert::DefinitionFor(*engine, language);
    // A line through each loads the definition and those it includes.
    if (d.isValid()) convert::Colours(d, u"x");
  }
  return engine;
}

VANTREL_HIGHLIGHT_API void vantrel_highlight_colours(void* engine, const char16_t* language,
                                                     size_t languageLength, const char16_t* code,
                                                     size_t codeLength,
                                                     std::vector<convert::ColourSpan>* out) {
  auto& e = *static_cast<convert::Engine*>(engine);
  convert::ksh::Definition d = convert::DefinitionFor(e, {language, languageLength});
  if (d.isValid()) *out = convert::Colours(d, {code, codeLength});
}

VANTREL_HIGHLIGHT_API void vantrel_highlight_free(void* engine) {
  delete static_cast<convert::Engine*>(engine);
}

}  // extern "C"
