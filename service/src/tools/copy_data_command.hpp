#pragma once
// veltra-service copy-data --from-data-dir DIR --to postgresql://…
#include <string>
#include <vector>

namespace veltra::tools {

// Migrates both databases with this build, copies, prints each table's
// verified row counts; 0 when every count matches, 1 otherwise or on
// refusal, 2 for wrong arguments.
int copy_data_command(const std::vector<std::string>& args);

}  // namespace veltra::tools
