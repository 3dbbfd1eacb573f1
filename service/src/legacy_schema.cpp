// Before modules, the schema was one list numbered by hand (1..4, recorded in
// schema_migrations). A database made then records its versions there; each
// counts as the module steps it created. Frozen: never grows.
#include "modules.hpp"

namespace veltra {

const std::vector<storage::LegacyVersion>& legacy_schema_versions()
{
    static const std::vector<storage::LegacyVersion> v = {
        {1, {"accounts/001_users", "academies/001_academies"}},
        {2, {"platform/001_crash_events"}},
        {3,
         {"academies/002_academy_details", "sports/001_sports_and_grades", "academies/003_academy_sports",
          "training/001_graduations_and_paths", "attendance/001_classes", "competitions/001_competitions"}},
        {4, {"sports/002_reference_data"}},
    };
    return v;
}

}  // namespace veltra
