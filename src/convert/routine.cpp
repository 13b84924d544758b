/*
 * Builds the failure text that TrapAs shows in its message box.
 */
#include "convert/routine.h"

namespace convert {

std::string HandleError(const std::string& procName, const std::string& description) {
  return "在过程 " + procName + " 中出错: " + description;
}

}  // namespace convert
