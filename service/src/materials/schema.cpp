// The materials module's schema steps: fixed text, never edited once released; a
// change is a new step at the end of the list.
#include "materials/module.hpp"

namespace veltra::materials {

std::vector<core::ModuleMigration> schema_steps()
{
    return {
        // A tag without an academy is a system tag, offered to every academy.
        // `name` is the identifier derived from the label; `display_order`
        // the tag's place among its academy's tags.
        {"001_tags",
         R"sql(
CREATE TABLE material_tags (
  id INTEGER PRIMARY KEY,
  academy_id INTEGER REFERENCES academies(id) ON DELETE CASCADE,
  label TEXT NOT NULL,
  name TEXT NOT NULL,
  color TEXT,
  is_active INTEGER NOT NULL DEFAULT 1,
  display_order INTEGER,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX material_tags_academy ON material_tags(academy_id);
CREATE TABLE class_material_tags (
  class_id INTEGER NOT NULL REFERENCES classes(id) ON DELETE CASCADE,
  tag_id INTEGER NOT NULL REFERENCES material_tags(id) ON DELETE CASCADE,
  PRIMARY KEY (class_id, tag_id)
);
CREATE INDEX class_material_tags_tag ON class_material_tags(tag_id);
)sql",
         {"academies/001_academies", "attendance/001_classes"}},
    };
}

}  // namespace veltra::materials
