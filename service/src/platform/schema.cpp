// The platform module's schema steps: fixed text, never edited once released; a
// change is a new step at the end of the list.
#include "platform/module.hpp"

namespace veltra::platform {

std::vector<core::ModuleMigration> schema_steps()
{
    return {
        {"001_crash_events",
         R"sql(
CREATE TABLE crash_events (
  id INTEGER PRIMARY KEY,
  received_at INTEGER NOT NULL,
  level TEXT NOT NULL,
  message TEXT NOT NULL,
  release TEXT NOT NULL,
  platform TEXT NOT NULL,
  url TEXT NOT NULL,
  payload TEXT NOT NULL
);
)sql",
         {}},
    };
}

}  // namespace veltra::platform
