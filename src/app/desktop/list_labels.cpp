/*
 * Counts list paragraphs level by level and writes out their labels. Next finds the list's
 * definition, advances the count of the paragraph's level, makes deeper levels begin again, then
 * fills in the level's pattern through Format, which picks the way a number is written from its
 * style code. The counts stay in counts_ between calls, so Next must run once for each list
 * paragraph in document order: an extra or skipped call shifts later numbers.
 */
#include "list_labels.h"

#include <algorithm>

namespace desktop {

namespace {

constexpr int kLevels = 9;

QString Roman(long n) {
  static const std::pair<int, const char*> kParts[] = {
      {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
      {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
  if (n <= 0 || n >= 4000) return QString::number(n);
  QString out;
  for (auto [value, text] : kParts)
    for (; n >= value; n -= value) out += QString::fromLatin1(text);
  return out;
}

// a .. z, then aa .. zz, as the word processor letters lists.
QString Letters(long n) {
  if (n <= 0) return QString::number(n);
  // For 28, (28 - 1) % 26 = 1 picks b, and 27 / 26 + 1 = 2 repeats it: bb.
  QChar c(char16_t('a' + (n - 1) % 26));
  return QString((n - 1) / 26 + 1, c);
}

// 一 .. 九十九, the counting of chineseCounting lists; past that the digits.
QString ChineseCounting(long n) {
  static const char16_t kDigits[] = u"〇一二三四五六七八九";
  if (n <= 0 || n >= 100) return QString::number(n);
  QString out;
  if (n >= 10) {
    // The tens digit is written only from 20 up: 12 gives 十二, 20 gives 二十 without its zero.
    if (n >= 20) out += QChar(kDigits[n / 10]);
    out += QChar(u'十');
  }
  if (n % 10 != 0 || n < 10) out += QChar(kDigits[n % 10]);
  return out;
}

}  // namespace

QString ListLabels::Format(long n, int numberStyle) {
  switch (numberStyle) {
    case model::kNumberStyleUppercaseRoman:
      return Roman(n).toUpper();
    case model::kNumberStyleLowercaseRoman:
      return Roman(n);
    case model::kNumberStyleUppercaseLetter:
      return Letters(n).toUpper();
    case model::kNumberStyleLowercaseLetter:
      return Letters(n);
    case 22:  // decimalZero
      return n >= 0 && n < 10 ? "0" + QString::number(n) : QString::number(n);
    case 37:  // chineseCounting
    case 39:  // chineseLegalSimplified, drawn with the everyday digits
      return ChineseCounting(n);
    case 255:  // none
      return {};
    default:
      return QString::number(n);
  }
}

ListLabels::Label ListLabels::Next(int numId, int ilvl) {
  const model::ListInstance* inst = numbering_.FindInstance(numId);
  if (!inst || inst->def < 0 || size_t(inst->def) >= numbering_.defs.size()) return {};
  const model::ListDef& def = numbering_.defs[size_t(inst->def)];
  if (def.levels.empty()) return {};
  int level = std::clamp(ilvl, 0, std::min(kLevels, int(def.levels.size())) - 1);
  auto levelDef = [&](int l) -> const model::ListLevelDef& {
    return def.levels[size_t(std::min(l, int(def.levels.size()) - 1))];
  };
  // Shared keys are -1 or lower, so definition 0 cannot meet a list numbered 0.
  Count& c = counts_[inst->startOverride ? long(numId) : -(inst->def + 1L)];
  if (c.value.empty()) {
    c.value.assign(kLevels, 0);
    c.begun.assign(kLevels, false);
  }
  size_t at = size_t(level);
  if (!c.begun[at]) {
    // Level 0 is never marked to begin again below, so a start override is used just once.
    c.value[at] =
        level == 0 && inst->startOverride ? *inst->startOverride : levelDef(level).startAt;
    c.begun[at] = true;
  } else {
    ++c.value[at];
  }
  // Deeper levels start again after a level they restart after (1-based, 0: never).
  for (int deeper = level + 1; deeper < kLevels; ++deeper) {
    // With 1 here, a level restarts after level 0 (1 > 0) but not after level 1; unset, it
    // restarts after any higher level.
    int restartAfter =
        deeper < int(def.levels.size()) ? levelDef(deeper).resetOnHigher.value_or(deeper) : deeper;
    if (restartAfter > level) c.begun[size_t(deeper)] = false;
  }

  const model::ListLevelDef& lv = levelDef(level);
  Label out;
  out.level = &lv;
  if (lv.numberStyle == model::kNumberStyleBullet) {
    out.text = QString::fromStdU16String(lv.numberFormat);
    return out;
  }
  // "%1." and "%1.%2)" name the levels whose numbers they show.
  const std::u16string& f = lv.numberFormat;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] == u'%' && i + 1 < f.size() && f[i + 1] >= u'1' && f[i + 1] <= u'9') {
      int shown = f[i + 1] - u'1';
      // A level not yet begun shows its start value without being counted, so its own first
      // paragraph still gets that number.
      long value = shown < kLevels && c.begun[size_t(shown)] ? c.value[size_t(shown)]
                                                             : levelDef(shown).startAt;
      out.text += Format(value, levelDef(shown).numberStyle);
      ++i;
    } else {
      out.text += QChar(f[i]);
    }
  }
  return out;
}

}  // namespace desktop
