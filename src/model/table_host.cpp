// Tables: converting text to a table, rows, columns and cells.
#include "model/host_impl.h"

namespace model {

std::shared_ptr<host::Tables> RangeImpl::Tables() { throw host::Error("尚未实现: Tables"); }
std::shared_ptr<host::Cells> RangeImpl::Cells() { throw host::Error("尚未实现: Cells"); }
std::shared_ptr<host::Table> RangeImpl::ConvertToTable(const host::ConvertToTableArgs&) {
  throw host::Error("尚未实现: ConvertToTable");
}
std::shared_ptr<host::Tables> DocumentHost::Tables() { throw host::Error("尚未实现: Tables"); }

}  // namespace model
