// The atomic writer through the wide Windows API: the copy of its own is created exclusively
// beside the destination and moved over it with MoveFileExW (replace, write through).
#include "platform/atomic_file.h"

#include "platform/win/windows_lean.h"

#include <algorithm>
#include <atomic>

#include "platform/win/wide.h"

namespace platform {

namespace {

// The name stays in the destination's folder, so the later move need not cross volumes. The
// process id keeps processes apart, the counter threads and retries: "C:\p\logo.png" in process 42
// first gives "C:\p\~logo.png.vantrel-42-0.tmp.png".
std::string TempName(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  size_t slash = path.find_last_of("\\/");
  std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // The destination's extension comes last again: a word processor inserting the picture
  // from this file may judge its format by the name.
  size_t dot = base.rfind('.');
  // At most 8 characters count as an extension, dot included; a leading dot does not start one, so
  // ".profile" adds nothing.
  std::string ext =
      dot != std::string::npos && dot > 0 && base.size() - dot <= 8 ? base.substr(dot) : "";
  return dir + "~" + base + ".vantrel-" + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(counter++) + ".tmp" + ext;
}

}  // namespace

// Returns "" on success, with the closed file's name in temp for the caller to move or delete. On
// failure temp stays empty and no file is left for the caller to remove.
std::string WriteTempBeside(const std::string& path, std::string_view bytes, std::string& temp,
                            int) {
  temp.clear();
  // An embedded null would end the name early at c_str() and so name another file.
  if (path.empty() || path.find('\0') != std::string::npos) return "文件名无效";
  std::string name;
  HANDLE f = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && f == INVALID_HANDLE_VALUE; ++attempt) {
    name = TempName(path);
    f = CreateFileW(win::Wide(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    // Only a name already taken is worth another try, as the counter then gives a new one.
    if (f == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
      return win::ErrorText(GetLastError());
  }
  if (f == INVALID_HANDLE_VALUE) return "cannot create a temporary file";
  DWORD err = 0;
  for (size_t done = 0; done < bytes.size();) {
    // WriteFile counts in a DWORD, so larger data goes in pieces of at most 1 GiB.
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    // Zero bytes written counts as failure too, or the loop would never advance.
    if (!WriteFile(f, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
      err = GetLastError();
      if (err == 0) err = ERROR_WRITE_FAULT;
      break;
    }
    done += written;
  }
  if (!err && !FlushFileBuffers(f)) err = GetLastError();
  // Closed even after an error: the handle shares nothing, so the file could not be moved or
  // deleted while it is open. The first error is the one kept.
  if (!CloseHandle(f) && !err) err = GetLastError();
  if (err) {
    DeleteFileW(win::Wide(name).c_str());
    return win::ErrorText(err);
  }
  temp = std::move(name);
  return {};
}

std::string ReplaceWith(const std::string& temp, const std::string& path) {
  if (MoveFileExW(win::Wide(temp).c_str(), win::Wide(path).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return {};
  // Read before DeleteFileW, which may overwrite the last error.
  DWORD err = GetLastError();
  DeleteFileW(win::Wide(temp).c_str());
  return win::ErrorText(err);
}

// A missing file gives "", since nothing stands in the way of creating it.
std::string NotAPlainFile(const std::string& path) {
  DWORD attrs = GetFileAttributesW(win::Wide(path).c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) {
    DWORD err = GetLastError();
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ? "" : win::ErrorText(err);
  }
  return attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)
             ? "不是普通文件"
             : "";
}

std::string WriteFileAtomic(const std::string& path, std::string_view bytes, int mode) {
  std::string temp;
  std::string failure = WriteTempBeside(path, bytes, temp, mode);
  return failure.empty() ? ReplaceWith(temp, path) : failure;
}

}  // namespace platform
