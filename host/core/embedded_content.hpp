#pragma once
#include "content_table.hpp"

namespace veltra::content {

// The table generated from the client build (defined in generated code).
const TableData& embedded();

}  // namespace veltra::content
