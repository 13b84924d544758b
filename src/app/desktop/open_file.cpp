#include "open_file.h"

#include <fstream>
#include <iterator>

#include "host/host.h"
#include "host/text.h"

namespace desktop {

// Until the .docx layer is part of the build, text files only.
std::shared_ptr<model::Doc> OpenDocument(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw host::Error("无法打开文件: " + path);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
  std::u16string text = host::Utf16(bytes);
  if (!text.empty() && text.back() == u'\n') text.pop_back();
  if (!text.empty() && text.back() == u'\r') text.pop_back();
  auto doc = std::make_shared<model::Doc>();
  doc->ReplaceText(0, 0, text);
  doc->name = path;
  return doc;
}

void SaveDocument(const std::shared_ptr<model::Doc>&, const std::string&) {
  throw host::Error("此版本不能保存 .docx 文件。");
}

bool CanSave() { return false; }

}  // namespace desktop
