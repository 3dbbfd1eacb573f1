#pragma once
// The Academy and Sport records as every endpoint answers them. The academy
// endpoints and the signed-in user's answer both embed an academy, and the
// client compares the two field by field, so there is one serialisation and
// it sits beneath both subsystems.
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "core/request.hpp"
#include "storage/database.hpp"

namespace veltra::records {

// "SELECT s.id, s.slug, s.can_graduate, <name in lang ?> FROM sports s " — the
// columns sport_json reads; the caller binds the language first.
extern const char* const kSportColumns;
boost::json::object sport_json(const storage::Row& row);

// "SELECT <every column academy_from_row reads> FROM academies ".
extern const char* const kAcademyColumns;
// A row of kAcademyColumns as the Academy record, its sports named in lang.
boost::json::object academy_from_row(storage::Connection& c, const storage::Row& row, const std::string& lang);
// The Academy record of academy_id; nullopt when there is no such academy.
std::optional<boost::json::object> academy_json(storage::Connection& c, std::int64_t academy_id, const std::string& lang);

// The reference-data language of a request: one of fr, en, es, de, it, ja,
// nl, pt-PT, pt-BR (fr when absent or unknown).
std::string reference_lang(const core::Request& request);

// Column i as a JSON string or integer, or null.
boost::json::value text_or_null(const storage::Row& row, std::size_t i);
boost::json::value int_or_null(const storage::Row& row, std::size_t i);

}  // namespace veltra::records
