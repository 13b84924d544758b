// The read-only view of the open document: the model drawn into a Qt text document with its
// styles, character formatting, lists, tables, links and pictures.
#pragma once

#include <QTextBrowser>

#include "model/document.h"

class QTextDocument;

namespace desktop {

// Replaces everything in `out` with `doc`. Work is linear in the document's size.
void RenderDocument(const model::Doc& doc, QTextDocument& out);

// The preview widget: read-only, links open in the browser when they are web or mail
// addresses, and a link's tip shows as its tooltip.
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
