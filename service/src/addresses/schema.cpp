// The addresses module's schema steps: fixed text, never edited once released; a
// change is a new step at the end of the list.
#include "addresses/module.hpp"

namespace veltra::addresses {

std::vector<core::ModuleMigration> schema_steps()
{
    return {
        // place_id is the maps provider's identifier, or "MANUAL_<ms>" for a
        // hand-typed address; latitude and longitude are 0 when not known. The
        // partial index keeps one primary address per academy.
        {"001_academy_addresses",
         R"sql(
CREATE TABLE academy_addresses (
  id INTEGER PRIMARY KEY,
  academy_id INTEGER NOT NULL REFERENCES academies(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  place_id TEXT NOT NULL DEFAULT '',
  description TEXT,
  is_primary INTEGER NOT NULL DEFAULT 0,
  formatted_address TEXT,
  latitude REAL NOT NULL DEFAULT 0,
  longitude REAL NOT NULL DEFAULT 0,
  street_number TEXT,
  street_name TEXT,
  city TEXT,
  postal_code TEXT,
  country TEXT,
  country_code TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX academy_addresses_academy ON academy_addresses(academy_id);
CREATE UNIQUE INDEX academy_addresses_primary ON academy_addresses(academy_id) WHERE is_primary = 1;
)sql",
         {"academies/001_academies"}},
    };
}

}  // namespace veltra::addresses
