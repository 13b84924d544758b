// Lists: the galleries' templates, their levels, and applying a template to paragraphs.
//
// Applying a gallery template to a range makes every paragraph the range touches an item of
// a list instance built from that template (paragraph numId/ilvl). The template's current
// levels are copied into a list definition of the document; applying the same unchanged
// template again reuses that definition, so a document holds one definition per template
// version, not one per application. Only the level-1 StartAt may differ between uses: it
// goes to the instance as a start override, never into the definition.
//
// ContinuePreviousList and StartAt. The host leaves open how the two combine when a
// template is applied again with a new start value; the model decides so that a paragraph
// shows the number the caller asked for and a list that a non-item interrupts starts again,
// both in the model and in any word processor that opens the saved file:
//  - ContinuePreviousList false (or omitted): a new instance, starting at StartAt.
//  - ContinuePreviousList true and StartAt 0 or 1 (the first number a list shows): a new
//    instance starting at StartAt. Applied with StartAt 1, an item always begins a list.
//  - ContinuePreviousList true and StartAt above 1: when the paragraph just before the range
//    belongs to an instance of the same template version, the range joins that instance and
//    its numbers run on from that paragraph's; otherwise a new instance starts at StartAt.
// Only the previous paragraph is consulted, not the nearest earlier list anywhere above:
// that keeps an application O(log n), and a list that something else interrupted does not
// silently continue. So an item applied with StartAt = its place in a run of consecutive
// items shows 1, 2, 3 ... and every run begins at 1 again. Every instance the model makes
// carries its start as an override, which the file format needs for instances sharing a
// definition not to share one running count.
//
// ApplyTo and DefaultListBehavior are checked and otherwise act alike: the template goes to
// the paragraphs the range touches, never to other paragraphs of a list they were already
// in. A paragraph already in a list keeps its level; any other gets level 1. The paragraph's
// own left indent is dropped, so that the level's positions apply until the caller sets one.
#include <algorithm>

#include "model/galleries.h"

namespace model {

namespace {

host::Error NoSuchMember() { return host::Error("请求的集合成员不存在。"); }
host::Error OutOfRange() { return host::Error("值超出范围。"); }

constexpr int kGalleries = 3;
constexpr int kTemplates = 7;
constexpr int kLevels = 9;

ListLevelDef Level(int index, std::u16string format, int style, std::u16string font = u"",
                   int alignment = 0) {
  ListLevelDef l;
  l.numberFormat = std::move(format);
  l.numberStyle = style;
  l.trailingCharacter = 0;
  l.numberPosition = 18.0f + 36.0f * static_cast<float>(index);
  l.textPosition = l.numberPosition + 18.0f;
  l.alignment = alignment;
  l.startAt = 1;
  l.font = std::move(font);
  return l;
}

// A bullet template: `first` at level 1, then the usual cycle of hollow, square, solid.
ListDef Bullets(std::u16string first, std::u16string font) {
  struct Glyph {
    std::u16string c, font;
  };
  const Glyph cycle[3] = {
      {u"o", u"Courier New"}, {u"\uF0A7", u"Wingdings"}, {u"\uF0B7", u"Symbol"}};
  ListDef d;
  d.levels.push_back(Level(0, std::move(first), kNumberStyleBullet, std::move(font)));
  for (int i = 1; i < kLevels; ++i) {
    const Glyph& g = cycle[(i - 1) % 3];
    d.levels.push_back(Level(i, g.c, kNumberStyleBullet, g.font));
  }
  return d;
}

// "%n" followed by `after`: the number of level n (from 0) in a level's format.
std::u16string Placeholder(int level, char16_t after) {
  std::u16string s(3, u'%');
  s[1] = static_cast<char16_t>(u'1' + level);
  s[2] = after;
  return s;
}

// A number template: level 1 as given, deeper levels a., i., 1., a., i. ...
ListDef Numbers(std::u16string format, int style, int alignment = 0) {
  const int styles[3] = {kNumberStyleArabic, kNumberStyleLowercaseLetter,
                         kNumberStyleLowercaseRoman};
  ListDef d;
  d.levels.push_back(Level(0, std::move(format), style, u"", alignment));
  for (int i = 1; i < kLevels; ++i) {
    int st = styles[i % 3];
    d.levels.push_back(
        Level(i, Placeholder(i, u'.'), st, u"", st == kNumberStyleLowercaseRoman ? 2 : 0));
  }
  return d;
}

// The outline gallery's number templates: "1) a) i)" or the legal "1. 1.1. 1.1.1.".
ListDef Outline(bool legal) {
  const int styles[3] = {kNumberStyleArabic, kNumberStyleLowercaseLetter,
                         kNumberStyleLowercaseRoman};
  ListDef d;
  std::u16string prefix;
  for (int i = 0; i < kLevels; ++i) {
    if (legal) {
      prefix.append(Placeholder(i, u'.'));
      d.levels.push_back(Level(i, prefix, kNumberStyleArabic));
    } else {
      d.levels.push_back(Level(i, Placeholder(i, u')'), styles[i % 3]));
    }
  }
  return d;
}

GalleryTemplate& TemplateAt(Application::Galleries& g, int gallery, int index) {
  return g.templates[static_cast<size_t>(gallery - 1)][static_cast<size_t>(index - 1)];
}

class ListLevelImpl : public host::ListLevel {
 public:
  ListLevelImpl(GalleryTemplate* t, int level) : t_(t), level_(level) {}
  ListLevelDef& L() { return t_->def.levels[static_cast<size_t>(level_ - 1)]; }

  void SetNumberFormat(const host::Text& v) override {
    // "%n" may only name this level or one above it.
    for (size_t i = 0; i + 1 < v.size(); ++i)
      if (v[i] == u'%' && v[i + 1] >= u'1' && v[i + 1] <= u'9' && v[i + 1] - u'0' > level_)
        throw OutOfRange();
    if (v.size() > 255) throw OutOfRange();
    L().numberFormat = v;
  }
  void SetTrailingCharacter(int v) override {
    if (v < 0 || v > 2) throw OutOfRange();
    L().trailingCharacter = v;
  }
  void SetNumberStyle(int v) override {
    if (v < 0 || v > 255) throw OutOfRange();
    L().numberStyle = v;
  }
  void SetNumberPosition(float v) override { L().numberPosition = Position(v); }
  void SetAlignment(int v) override {
    if (v < 0 || v > 2) throw OutOfRange();
    L().alignment = v;
  }
  void SetTextPosition(float v) override { L().textPosition = Position(v); }
  void SetResetOnHigher(int v) override {
    // 0 (false): never; -1 (true): any higher level; n: the level n above this one.
    if (v == -1)
      L().resetOnHigher.reset();
    else if (v == 0 || (v >= 1 && v < level_))
      L().resetOnHigher = v;
    else
      throw OutOfRange();
  }
  void SetLinkedStyle(const host::Text& v) override { L().linkedStyle = v; }
  void SetStartAt(long v) override {
    // Any non-negative 32-bit start: long runs go on numbering past 32,767.
    if (v < 0 || v > 2147483647L) throw OutOfRange();
    L().startAt = v;
  }

 private:
  static float Position(float v) {
    if (!(v >= -1584.0f && v <= 1584.0f)) throw OutOfRange();  // 22 inches either way
    return v;
  }
  GalleryTemplate* t_;
  int level_;
};

class ListTemplateImpl : public host::ListTemplate {
 public:
  explicit ListTemplateImpl(GalleryTemplate* t) : t_(t) {}
  std::shared_ptr<host::ListLevel> ListLevels(int index) override {
    if (index < 1 || index > kLevels) throw NoSuchMember();
    return std::make_shared<ListLevelImpl>(t_, index);
  }
  void SetName(const host::Text& v) override { t_->name = v; }
  GalleryTemplate& tmpl() { return *t_; }

 private:
  GalleryTemplate* t_;
};

class ListGalleryImpl : public host::ListGallery {
 public:
  ListGalleryImpl(Application::Galleries* g, int gallery) : g_(g), gallery_(gallery) {}
  std::shared_ptr<host::ListTemplate> ListTemplates(int index) override {
    if (index < 1 || index > kTemplates) throw NoSuchMember();
    return std::make_shared<ListTemplateImpl>(&TemplateAt(*g_, gallery_, index));
  }

 private:
  Application::Galleries* g_;
  int gallery_;
};

bool SameVersion(const ListDef& d, const GalleryTemplate& t) {
  if (d.templateKey != t.key || d.name != t.name || d.levels.size() != t.def.levels.size())
    return false;
  for (size_t i = 0; i < d.levels.size(); ++i) {
    ListLevelDef a = d.levels[i], b = t.def.levels[i];
    a.startAt = b.startAt = 0;  // starts live in the instances
    if (!(a == b)) return false;
  }
  return true;
}

// The document's definition for the template as it now stands, added when there is none.
int DefFor(Doc& doc, GalleryTemplate& t) {
  const auto& defs = doc.numbering().defs;
  int found = -1;
  if (t.lastDoc == &doc && t.lastDef >= 0 && static_cast<size_t>(t.lastDef) < defs.size() &&
      SameVersion(defs[static_cast<size_t>(t.lastDef)], t))
    found = t.lastDef;
  for (size_t i = defs.size(); found < 0 && i-- > 0;)
    if (SameVersion(defs[i], t)) found = static_cast<int>(i);
  if (found < 0) {
    ListDef d = t.def;
    d.name = t.name;
    d.templateKey = t.key;
    found = doc.AddListDef(std::move(d));
  }
  t.lastDoc = &doc;
  t.lastDef = found;
  return found;
}

class ListFormatImpl : public host::ListFormat {
 public:
  explicit ListFormatImpl(std::shared_ptr<RangeImpl> r) : r_(std::move(r)) {}

  void ApplyListTemplate(const std::shared_ptr<host::ListTemplate>& tmpl,
                         std::optional<bool> continuePreviousList, std::optional<int> applyTo,
                         std::optional<int> defaultListBehavior) override {
    auto* lt = dynamic_cast<ListTemplateImpl*>(tmpl.get());
    if (!lt) throw host::Error("类型不匹配。");
    if (applyTo && (*applyTo < 0 || *applyTo > 2)) throw OutOfRange();
    if (defaultListBehavior && (*defaultListBehavior < 0 || *defaultListBehavior > 2))
      throw OutOfRange();
    GalleryTemplate& t = lt->tmpl();
    Doc& doc = r_->doc();
    Story& st = doc.MutableStory();
    auto [first, last] = doc.ParagraphSpan(r_->Start(), r_->End());
    last = std::min(last, st.MarkCount() - 1);
    if (first > last) return;

    int def = DefFor(doc, t);
    long startAt = t.def.levels.front().startAt;
    int numId = 0;
    if (continuePreviousList.value_or(false) && startAt > 1 && first > 0) {
      int prev = doc.paraFormats().Get(st.MarkAt(first - 1).para).numId;
      const ListInstance* inst = prev ? doc.numbering().FindInstance(prev) : nullptr;
      if (inst && inst->templateKey == t.key && inst->def == def) numId = prev;
    }
    if (numId == 0) {
      ListInstance inst;
      inst.def = def;
      inst.startOverride = startAt;
      inst.templateKey = t.key;
      numId = doc.AddListInstance(std::move(inst));
    }
    for (long k = first; k <= last; ++k) {
      Mark& m = st.MarkAt(k);
      if (m.kind == MarkKind::RowEnd) continue;  // a row's end holds no paragraph text
      ParaFormat f = doc.paraFormats().Get(m.para);
      if (f.numId == 0) f.ilvl = 0;
      f.numId = numId;
      f.leftIndent.reset();
      m.para = doc.InternParaFormat(f);
    }
  }

 private:
  std::shared_ptr<RangeImpl> r_;
};

}  // namespace

Application::Galleries::Galleries() {
  const ListDef bullets[kTemplates] = {
      Bullets(u"\uF0B7", u"Symbol"),    Bullets(u"o", u"Courier New"),
      Bullets(u"\uF0A7", u"Wingdings"), Bullets(u"\uF076", u"Wingdings"),
      Bullets(u"\uF0D8", u"Wingdings"), Bullets(u"\uF0FC", u"Wingdings"),
      Bullets(u"\uF075", u"Wingdings")};
  const ListDef numbers[kTemplates] = {Numbers(u"%1.", kNumberStyleArabic),
                                       Numbers(u"%1)", kNumberStyleArabic),
                                       Numbers(u"%1.", kNumberStyleUppercaseRoman, 2),
                                       Numbers(u"%1.", kNumberStyleUppercaseLetter),
                                       Numbers(u"%1)", kNumberStyleLowercaseLetter),
                                       Numbers(u"%1.", kNumberStyleLowercaseLetter),
                                       Numbers(u"%1.", kNumberStyleLowercaseRoman, 2)};
  for (int g = 1; g <= kGalleries; ++g) {
    for (int i = 1; i <= kTemplates; ++i) {
      GalleryTemplate& t = TemplateAt(*this, g, i);
      t.key = g * 10 + i;
      if (g == 1)
        t.def = bullets[i - 1];
      else if (g == 2)
        t.def = numbers[i - 1];
      else
        t.def = i == 1 ? Outline(false) : i == 3 ? Bullets(u"\uF0D8", u"Wingdings") : Outline(true);
    }
  }
}

std::shared_ptr<host::ListFormat> RangeImpl::ListFormat() {
  return std::make_shared<ListFormatImpl>(shared_from_this());
}

std::shared_ptr<host::ListGallery> Application::ListGalleries(int index) {
  if (index < 1 || index > kGalleries) throw NoSuchMember();
  return std::make_shared<ListGalleryImpl>(galleries_.get(), index);
}

}  // namespace model
