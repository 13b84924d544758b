// The read-only view of the open document: the model drawn into a Qt text document with its
// styles, character formatting, lists, tables, links and pictures.
#pragma once

#include <QTextBrowser>
#include <QTextFormat>

#include "model/document.h"

class QTextDocument;

namespace desktop {

// What the view draws in place of something the document holds otherwise, marked on the
// characters drawn: a list paragraph's label (its number or bullet), an object (its index
// among the model's objects), an equation (drawn as its linear text).
inline constexpr int kListLabelProperty = QTextFormat::UserProperty + 1;
inline constexpr int kObjectProperty = QTextFormat::UserProperty + 2;
inline constexpr int kEquationProperty = QTextFormat::UserProperty + 3;

// Replaces everything in `out` with `doc`. Work is linear in the document's size.
void RenderDocument(const model::Doc& doc, QTextDocument& out);

// The preview widget: read-only, links open in the browser when they are web or mail
// addresses, and a link's tip shows as its tooltip. The page is white with black text
// whatever the desktop's theme, as it prints; the document's own colours go on it.
class PreviewView : public QTextBrowser {
  Q_OBJECT
 public:
  explicit PreviewView(QWidget* parent = nullptr);
  // Shows `doc` from its top, or where the view stood (the same document, converted again).
  void Show(const model::Doc& doc, bool keepPosition = false);
  // Ctrl+Home and Ctrl+End: to the document's beginning or its end.
  void GoTo(bool end);
};

}  // namespace desktop
