// Academy addresses through the router, on the engine the run names: the two
// reads and who may make them, address_id on rules and classes, and the maps
// search stand-in.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <map>
#include <set>

#include "app.hpp"
#include "core/time.hpp"
#include "support/test_client.hpp"

using namespace veltra;
namespace json = boost::json;
using core::Method;

namespace {

using test_support::Answer;
using test_support::kNow;
using test_support::str;

class AddressesTest : public ::testing::Test {
protected:
    // Each test gets fresh data from one transaction: five users, two academies with their
    // memberships, and three addresses. Two addresses belong to this academy, and the primary one
    // is inserted last. That way insertion order alone cannot explain a primary-first list.
    AddressesTest()
    {
        t.db().transaction([&](storage::Connection& c) {
            // All rows are dated 400 days before kNow, taken in seconds. For example, 400 * 86400
            // = 34,560,000 seconds earlier.
            const auto when = core::iso8601_utc(kNow - 400 * 86400);
            // Only the admin call passes true. Every other user is a plain account whose access
            // comes from the roles inserted below.
            auto user = [&](const char* email, bool admin = false) {
                return test_support::insert_user(c, email, "Test", "User", when, admin);
            };
            owner = user("owner@test");
            student = user("student@test");
            pending = user("pending@test");
            other_owner = user("other@test");
            admin = user("admin@test", true);
            academy = test_support::insert_academy(c, "Alpha", "ALPHA1", owner, when);
            other_academy = test_support::insert_academy(c, "Bravo", "BRAVO1", other_owner, when);
            test_support::insert_role(c, owner, academy, "owner", "validated", when);
            test_support::insert_role(c, student, academy, "student", "validated", when);
            // This membership is still pending approval. The read cases expect it to be refused
            // like a non-member, with 403.
            test_support::insert_role(c, pending, academy, "student", "pending_for_approval", when);
            test_support::insert_role(c, other_owner, other_academy, "owner", "validated", when);
            // The annex goes in first and is not primary. A list sorted only by insertion order
            // would put it ahead of the dojo.
            annex = insert_address(c, academy, "Annex", false, "48 Boulevard Voltaire, 75011 Paris, France", "Voltaire");
            dojo = insert_address(c, academy, "Dojo", true, "12 Rue de la Roquette, 75011 Paris, France", "Roquette");
            // This is the other academy's primary address. Tests use it to show that an id from
            // one academy is never accepted or shown under the other.
            elsewhere =
                insert_address(c, other_academy, "Bravo hall", true, "1 Place Bellecour, 69002 Lyon, France", "Bellecour");
        });
    }

    // Inserts a complete address row and returns its new id. Coordinates, city, postal code,
    // country, place_id and description are fixed, and street_number is left unset. The primary
    // flag is stored as the integer 0 or 1. A second primary for the same academy makes this throw
    // StorageError.
    static std::int64_t insert_address(storage::Connection& c, std::int64_t academy_id, const std::string& name, bool primary,
                                       const std::string& formatted, const std::string& street)
    {
        return c
            .query_one("INSERT INTO academy_addresses (academy_id, name, place_id, description, is_primary, formatted_address, "
                       "latitude, longitude, street_name, city, postal_code, country, country_code, created_at, updated_at) "
                       "VALUES (?, ?, ?, ?, ?, ?, 48.5, 2.25, ?, 'Paris', '75011', 'France', 'FR', ?, ?) RETURNING id",
                       {academy_id, name, "MANUAL_1700000000000", "Ring twice", std::int64_t{primary ? 1 : 0}, formatted, street,
                        core::iso8601_utc(kNow), core::iso8601_utc(kNow)})
            ->integer(0);
    }

    // Calls the router as the given user. A null body is sent as an empty string rather than the
    // JSON text null, so reads carry no body at all.
    Answer as(std::int64_t user, Method m, const std::string& path, const json::value& body = nullptr)
    {
        return t.client().as_user(user).call(m, path, body.is_null() ? "" : json::serialize(body));
    }

    // Builds an academy-scoped path. For example, A(3, "/addresses") gives
    // "/api/academies/3/addresses".
    std::string A(std::int64_t academy_id, const std::string& rest = "")
    {
        return "/api/academies/" + std::to_string(academy_id) + rest;
    }

    // Weekly on Mondays at 19:00 in Paris from Monday 4 January 2027.
    static json::object weekly(json::object extra = {})
    {
        // The start is given in UTC. Paris is UTC+1 in January, so 18:00Z is 19:00 local time.
        json::object body{{"title", "Fundamentals"},
                          {"frequency", "weekly"},
                          {"start_date", "2027-01-04T18:00:00Z"},
                          {"by_day", json::array{"MO"}},
                          {"duration_min", 60}};
        // Extra keys replace the defaults or are added to them. An explicit nullptr stays in the
        // body as JSON null, which is not the same as leaving the key out.
        for (auto& [k, v] : extra) body[k] = v;
        return body;
    }

    // Returns the names of the fields under "errors". The set is empty when the body is not an
    // object or carries no errors. Tests compare it to exactly {"address_id"}, so an error on any
    // other field also fails them.
    std::set<std::string> error_fields(const Answer& a)
    {
        std::set<std::string> out;
        if (a.body.is_object() && a.body.as_object().contains("errors"))
            for (const auto& [k, v] : a.body.at("errors").as_object()) out.insert(std::string(k));
        return out;
    }

    // The app under test, with its own database. The fixture writes to it directly and also calls
    // through its client.
    test_support::TestApp t;
    // These ids are zero until the constructor's transaction fills them.
    std::int64_t owner = 0, student = 0, pending = 0, other_owner = 0, admin = 0;
    std::int64_t academy = 0, other_academy = 0, dojo = 0, annex = 0, elsewhere = 0;
};

// A validated student reads both the list and one address. The list must hold exactly this
// academy's two addresses, primary first, with every column exposed.
TEST_F(AddressesTest, TheListHoldsTheAcademysOwnAddressesPrimaryFirstWithEveryField)
{
    auto list = as(student, Method::get, A(academy, "/addresses"));
    ASSERT_EQ(list.status, 200) << json::serialize(list.body);
    const auto& items = list.data().as_array();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items.at(0).at("id").as_int64(), dojo);
    EXPECT_EQ(items.at(1).at("id").as_int64(), annex);
    const auto& first = items.at(0).as_object();
    EXPECT_EQ(str(first.at("name")), "Dojo");
    EXPECT_TRUE(first.at("is_primary").as_bool());
    EXPECT_FALSE(items.at(1).at("is_primary").as_bool());
    EXPECT_EQ(str(first.at("formatted_address")), "12 Rue de la Roquette, 75011 Paris, France");
    EXPECT_EQ(str(first.at("place_id")), "MANUAL_1700000000000");
    EXPECT_EQ(str(first.at("description")), "Ring twice");
    EXPECT_DOUBLE_EQ(first.at("latitude").to_number<double>(), 48.5);
    EXPECT_DOUBLE_EQ(first.at("longitude").to_number<double>(), 2.25);
    EXPECT_EQ(str(first.at("street_name")), "Roquette");
    // insert_address never sets street_number, so it must come back as an explicit null rather
    // than a missing key.
    EXPECT_TRUE(first.at("street_number").is_null());
    EXPECT_EQ(str(first.at("city")), "Paris");
    EXPECT_EQ(str(first.at("postal_code")), "75011");
    EXPECT_EQ(str(first.at("country")), "France");
    EXPECT_EQ(str(first.at("country_code")), "FR");
    EXPECT_EQ(first.at("academy_id").as_int64(), academy);

    auto one = as(student, Method::get, A(academy, "/addresses/" + std::to_string(annex)));
    ASSERT_EQ(one.status, 200);
    // The single read must equal the list entry field for field, not just match its id.
    EXPECT_EQ(one.data(), items.at(1));
}

// A table of reads for members, non-members and the administrator. Each case names itself so a
// failing row can be identified.
TEST_F(AddressesTest, ReadsAnswerEachCallerAsTheAcademysMembershipSays)
{
    struct Case {
        const char* name;
        std::int64_t user;
        std::string path;
        int status;
    };
    const auto one = [&](std::int64_t academy_id, std::int64_t id) { return A(academy_id, "/addresses/" + std::to_string(id)); };
    const std::vector<Case> cases = {
        {"validated student, list", student, A(academy, "/addresses"), 200},
        {"validated student, one", student, one(academy, dojo), 200},
        {"pending member", pending, A(academy, "/addresses"), 403},
        {"another academy's owner", other_owner, A(academy, "/addresses"), 403},
        {"another academy's owner, one", other_owner, one(academy, dojo), 403},
        {"another academy's address under this one", owner, one(academy, elsewhere), 404},
        {"missing address", owner, one(academy, 999999), 404},
        {"administrator, another academy", admin, one(other_academy, elsewhere), 200},
        {"administrator, missing academy", admin, A(999999, "/addresses"), 404},
    };
    for (const auto& c : cases) EXPECT_EQ(as(c.user, Method::get, c.path).status, c.status) << c.name;
}

TEST_F(AddressesTest, AnAcademyHasOnePrimaryAddressAtMost)
{
    // The dojo is already this academy's primary, so the database refuses a second one and the
    // transaction throws.
    EXPECT_THROW(t.db().transaction([&](storage::Connection& c) { insert_address(c, academy, "Second primary", true, "", ""); }),
                 storage::StorageError);
    // Each academy has its own primary (the fixture's two); once the flag is
    // cleared, another address of that academy may take it.
    EXPECT_NO_THROW(t.db().transaction([&](storage::Connection& c) {
        // Clearing the flag first, inside the same transaction, frees the slot. The insert that
        // follows then succeeds.
        c.execute("UPDATE academy_addresses SET is_primary = 0 WHERE id = ?", {elsewhere});
        insert_address(c, other_academy, "Bravo annex", true, "", "");
    }));
}

// Each case creates a new rule through POST. Accepted cases return 201 with both address_id and
// the embedded address. Refused cases return 422 with an error on address_id alone.
TEST_F(AddressesTest, ARuleNamesOneOfItsAcademysAddressesOrNone)
{
    struct Case {
        const char* name;
        json::value address_id;
        int status;
        std::optional<std::int64_t> stored;  // when accepted
    };
    // A numeric id sent as a string of digits is accepted. Zero, an unknown id, a non-numeric
    // string and another academy's id are all refused.
    const std::vector<Case> cases = {
        {"the academy's address", dojo, 201, dojo},     {"its id as digits", json::string(std::to_string(annex)), 201, annex},
        {"null", nullptr, 201, std::nullopt},           {"another academy's address", elsewhere, 422, std::nullopt},
        {"no such address", 999999, 422, std::nullopt}, {"zero", 0, 422, std::nullopt},
        {"not a number", "main", 422, std::nullopt},
    };
    for (const auto& c : cases) {
        auto a = as(owner, Method::post, A(academy, "/recurrence-rules"), weekly({{"address_id", c.address_id}}));
        ASSERT_EQ(a.status, c.status) << c.name << ": " << json::serialize(a.body);
        if (c.status == 422) {
            // Only the address_id field may be in error. The rest of the weekly body is valid.
            EXPECT_EQ(error_fields(a), std::set<std::string>{"address_id"}) << c.name;
            continue;
        }
        const auto& rule = a.data();
        if (c.stored) {
            EXPECT_EQ(rule.at("address_id").as_int64(), *c.stored) << c.name;
            EXPECT_EQ(rule.at("address").at("id").as_int64(), *c.stored) << c.name;
        } else {
            EXPECT_TRUE(rule.at("address_id").is_null()) << c.name;
            EXPECT_TRUE(rule.at("address").is_null()) << c.name;
        }
    }
    // The refused message is the module's own.
    auto fr = t.client().as_user(owner).in("fr").call(Method::post, A(academy, "/recurrence-rules"),
                                                      json::serialize(weekly({{"address_id", elsewhere}})));
    EXPECT_EQ(str(fr.body.at("errors").at("address_id").at(0)), "Adresse inconnue.");
}

TEST_F(AddressesTest, ARulesAddressIsReplacedOrClearedByAnUpdateAndItsClassesTakeIt)
{
    // The rule starts at the dojo. Its id is kept in a path that later updates and class
    // materialisation use.
    auto made = as(owner, Method::post, A(academy, "/recurrence-rules"), weekly({{"address_id", dojo}}));
    ASSERT_EQ(made.status, 201) << json::serialize(made.body);
    const auto rule = A(academy, "/recurrence-rules/" + std::to_string(made.data().at("id").as_int64()));

    // A class materialised from the rule meets where the rule does.
    auto first = as(student, Method::put, rule + "/classes", json::object{{"class_date", "2027-01-18T18:00:00Z"}});
    ASSERT_EQ(first.status, 201) << json::serialize(first.body);
    EXPECT_EQ(first.data().at("address_id").as_int64(), dojo);
    EXPECT_EQ(str(first.data().at("address").at("name")), "Dojo");

    // The update replaces the whole rule and moves it to the annex.
    auto moved = as(owner, Method::put, rule, weekly({{"address_id", annex}}));
    ASSERT_EQ(moved.status, 200) << json::serialize(moved.body);
    EXPECT_EQ(str(moved.data().at("address").at("name")), "Annex");
    // The 25th is the next Monday, the 18th plus 7. A class made after the move takes the annex.
    auto later = as(student, Method::put, rule + "/classes", json::object{{"class_date", "2027-01-25T18:00:00Z"}});
    EXPECT_EQ(later.data().at("address_id").as_int64(), annex);
    // The class already stored keeps its place.
    auto kept = as(student, Method::get, "/api/classes/" + std::to_string(first.data().at("id").as_int64()));
    EXPECT_EQ(kept.data().at("address_id").as_int64(), dojo);

    // The form sends every field: no address_id (or null) is no address.
    for (const auto& body : {weekly(), weekly({{"address_id", nullptr}})}) {
        ASSERT_EQ(as(owner, Method::put, rule, weekly({{"address_id", dojo}})).status, 200);
        auto cleared = as(owner, Method::put, rule, body);
        ASSERT_EQ(cleared.status, 200) << json::serialize(cleared.body);
        EXPECT_TRUE(cleared.data().at("address_id").is_null()) << json::serialize(body);
        EXPECT_TRUE(cleared.data().at("address").is_null()) << json::serialize(body);
    }
    // This test made only one rule, so the first list entry is that rule. Its address must read
    // back as null.
    auto list = as(student, Method::get, A(academy, "/recurrence-rules"));
    EXPECT_TRUE(list.data().at(0).at("address").is_null());
}

TEST_F(AddressesTest, AClassAddressIsSetKeptOrClearedByAnEditAndEveryReadCarriesIt)
{
    std::int64_t id = 0;
    t.db().transaction([&](storage::Connection& c) {
        // A class is inserted straight into the database with no address. The PUT steps then start
        // from an empty address_id.
        id = c.query_one("INSERT INTO classes (academy_id, title, original_date, created_at, updated_at) "
                         "VALUES (?, 'Open mat', '2027-01-16T10:00:00Z', ?, ?) RETURNING id",
                         {academy, core::iso8601_utc(kNow), core::iso8601_utc(kNow)})
                 ->integer(0);
    });
    const auto path = "/api/classes/" + std::to_string(id);
    // Checks that address and address_id agree, both null or the same id. Returns that id, or
    // nullopt when there is none.
    const auto address_in = [&](const json::value& cls) -> std::optional<std::int64_t> {
        const auto& address = cls.at("address");
        EXPECT_EQ(address.is_null(), cls.at("address_id").is_null());
        if (address.is_null()) return std::nullopt;
        EXPECT_EQ(address.at("id"), cls.at("address_id"));
        return address.at("id").as_int64();
    };
    struct Step {
        const char* name;
        json::object body;
        int status;
        std::optional<std::int64_t> after;
    };
    // The steps run in order and each builds on the one before. The refused steps expect the annex
    // set by the first step to survive. An edit without address_id leaves the stored one
    // unchanged.
    const std::vector<Step> steps = {
        {"set", {{"address_id", annex}}, 200, annex},
        {"absent keeps it", {{"title", "Open mat (annex)"}}, 200, annex},
        {"another academy's address", {{"address_id", elsewhere}}, 422, annex},
        {"no such address", {{"address_id", 424242}}, 422, annex},
        {"changed", {{"address_id", dojo}}, 200, dojo},
        {"null clears it", {{"address_id", nullptr}}, 200, std::nullopt},
    };
    for (const auto& s : steps) {
        auto a = as(owner, Method::put, path, s.body);
        ASSERT_EQ(a.status, s.status) << s.name << ": " << json::serialize(a.body);
        if (s.status == 422) {
            EXPECT_EQ(error_fields(a), std::set<std::string>{"address_id"}) << s.name;
        }
        auto read = as(student, Method::get, path);
        // The class is read back after every step, including refused ones, to show that a 422
        // changed nothing.
        EXPECT_EQ(address_in(read.data()), s.after) << s.name;
    }

    ASSERT_EQ(as(owner, Method::put, path, json::object{{"address_id", dojo}}).status, 200);
    // The window from the 16th to the 17th contains the class dated the 16th at 10:00Z. The
    // academy's class list must embed the full address.
    auto window = as(student, Method::get, A(academy, "/classes?start_date=2027-01-16&end_date=2027-01-17"));
    ASSERT_EQ(window.status, 200) << json::serialize(window.body);
    ASSERT_EQ(window.data().as_array().size(), 1u);
    EXPECT_EQ(str(window.data().at(0).at("address").at("formatted_address")), "12 Rue de la Roquette, 75011 Paris, France");
    // This read is not scoped to one academy. The only class in this test comes first, and it must
    // carry the dojo as well.
    auto mine = as(student, Method::get, "/api/classes");
    EXPECT_EQ(address_in(mine.data().at(0)), dojo);
}

// ---------------------------------------------------------------- demo data

// Where each of the demo academy's classes meets: "title|address name", the
// address name empty for none; rules as "rule:title|address name".
std::multiset<std::string> demo_places(storage::Database& db)
{
    // A multiset keeps repeated entries, because many stored classes share a title and a place.
    std::multiset<std::string> out;
    db.read([&](storage::Connection& c) {
        const auto academy = c.query_one("SELECT id FROM academies WHERE name = 'Veltra Demo Academy'")->integer(0);
        // LEFT JOIN keeps rules that have no address, and COALESCE turns their missing name into
        // an empty string.
        for (const auto& row : c.query("SELECT r.title, COALESCE(a.name, '') FROM recurrence_rules r "
                                       "LEFT JOIN academy_addresses a ON a.id = r.address_id WHERE r.academy_id = ?",
                                       {academy}))
            out.insert("rule:" + row.text(0) + "|" + row.text(1));
        for (const auto& row : c.query("SELECT cl.title, COALESCE(a.name, '') FROM classes cl "
                                       "LEFT JOIN academy_addresses a ON a.id = cl.address_id WHERE cl.academy_id = ?",
                                       {academy}))
            out.insert(row.text(0) + "|" + row.text(1));
    });
    return out;
}

// Seeds the demo data and signs in as a demo student to check its addresses. It then checks where
// each rule and class meets, and that reseeding respects changes made afterwards.
TEST(DemoAddresses, TheDemoAcademyMeetsAtItsMainDojoTheKidsInTheAnnex)
{
    test_support::TestApp t(test_support::Data::demo);
    auto student = t.client().signed_in("student1@demo.veltra.test");
    const auto academies = student.get("/api/academies");
    std::int64_t academy = 0;
    // The academy is found by name among the student's academies. If it were absent, the id would
    // stay 0.
    for (const auto& a : academies.data().as_array())
        if (a.at("name") == "Veltra Demo Academy") academy = a.at("id").as_int64();
    auto list = student.get("/api/academies/" + std::to_string(academy) + "/addresses");
    ASSERT_EQ(list.status, 200);
    ASSERT_EQ(list.data().as_array().size(), 2u);
    const auto& main = list.data().at(0);
    EXPECT_EQ(str(main.at("name")), "Main dojo");
    EXPECT_TRUE(main.at("is_primary").as_bool());
    EXPECT_EQ(str(main.at("country_code")), "FR");
    EXPECT_EQ(str(list.data().at(1).at("name")), "Annex room");
    // Each formatted address must contain its own street name and its postal code followed by the
    // city and country.
    for (const auto& a : list.data().as_array()) {
        const auto formatted = str(a.at("formatted_address"));
        EXPECT_NE(formatted.find(str(a.at("street_name"))), std::string::npos) << formatted;
        EXPECT_NE(formatted.find(str(a.at("postal_code")) + " Paris, France"), std::string::npos) << formatted;
    }

    const auto places = demo_places(t.db());
    std::map<std::string, std::set<std::string>> rule_places;  // address -> rule titles
    std::set<std::string> unplaced_classes;
    std::size_t annex_classes = 0;
    // Each entry is split at the bar. For "rule:Kids|Annex room", the bar is at 9, so substr(5, 4)
    // gives "Kids" and the address is "Annex room". Classes placed somewhere other than the annex
    // are not counted.
    for (const auto& p : places) {
        const auto bar = p.find('|');
        if (p.starts_with("rule:")) rule_places[p.substr(bar + 1)].insert(p.substr(5, bar - 5));
        else if (p.substr(bar + 1).empty()) unplaced_classes.insert(p.substr(0, bar));
        else if (p.substr(bar + 1) == "Annex room") ++annex_classes;
    }
    // operator[] creates the key "Annex room" if it is missing. It never creates "", so the count
    // on the next line only sees rules that really have no address.
    EXPECT_EQ(rule_places["Annex room"], std::set<std::string>{"Kids"});
    EXPECT_EQ(rule_places.count(""), 0u) << "every demo rule names a place";
    // More than five rules must meet at the main dojo.
    EXPECT_GT(rule_places["Main dojo"].size(), 5u);
    // The kids' stored classes take the annex from their rule; the past
    // attendance classes and the holiday open mat name no place.
    EXPECT_GT(annex_classes, 0u);
    // Only these three class titles may be stored without an address.
    EXPECT_EQ(unplaced_classes, (std::set<std::string>{"Fundamentals", "No-gi", "Holiday open mat"}));

    // A timetable seeded before there were addresses gets them on the next
    // run; then a rerun leaves the academy's own choices alone.
    t.db().transaction([&](storage::Connection& c) {
        // All addresses and every link to them are removed, as if the timetable had been seeded
        // before addresses existed.
        c.execute("UPDATE recurrence_rules SET address_id = NULL");
        c.execute("UPDATE classes SET address_id = NULL");
        c.execute("DELETE FROM academy_addresses");
    });
    t->seed_demo("2027-01-16T08:00:00Z");
    // Reseeding must restore exactly the same places, entry for entry.
    EXPECT_EQ(demo_places(t.db()), places);
    t.db().transaction(
        [&](storage::Connection& c) { c.execute("UPDATE recurrence_rules SET address_id = NULL WHERE title = 'Kids'"); });
    t->seed_demo("2027-01-17T08:00:00Z");
    auto after = demo_places(t.db());
    EXPECT_EQ(after.count("rule:Kids|"), 1u);
    EXPECT_EQ(after.count("rule:Kids|Annex room"), 0u);
}

// ---------------------------------------------------------------- maps stand-in

struct Page {
    // Besides the HTTP response, the page keeps whatever the request wrote to standard error,
    // which is checked as the log.
    int status = 0;
    std::string content_type, body, log;
};

// Dispatches a GET straight to the router, not through the client. The query string carries api=1
// and the search text.
Page search_page(App& app, const std::string& query)
{
    core::Request r;
    r.method = Method::get;
    r.path = "/api/dev/maps/search/";
    r.query = {{"api", "1"}, {"query", query}};
    ::testing::internal::CaptureStderr();
    const auto res = app.router().dispatch(r);
    Page page{res.status, res.content_type, res.bytes, ::testing::internal::GetCapturedStderr()};
    return page;
}

TEST(MapsStandIn, ShowsTheSearchedAddressEscapedAndLogsItOnOneLine)
{
    // The search page exists only with dev_maps on, so it is enabled for this app.
    test_support::TestApp t(test_support::Data::empty, [](core::Settings& s) { s.dev_maps = true; });
    struct Case {
        const char* name;
        std::string query;
        std::string shown;   // in the page
        std::string absent;  // never in the page as such
        std::string logged;  // in the log line
    };
    // Each case gives the text that must appear on the page and the raw text that must never
    // appear there. It also gives the text the log line must contain.
    const std::vector<Case> cases = {
        {"an address", "12 Rue de la Roquette, 75011 Paris, France", "12 Rue de la Roquette, 75011 Paris, France", "",
         "12 Rue de la Roquette"},
        {"markup", "<script>alert('x')</script> & \"co\"", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;co&quot;",
         "<script>", "<script>alert('x')</script>"},
        {"a line break", "Annex\nINFO forged entry", "Annex\nINFO forged entry", "", "Annex\\x0aINFO forged entry"},
        {"accents", "Place Bellecour, Lyon — côté Saône", "Place Bellecour, Lyon — côté Saône", "", "côté Saône"},
    };
    for (const auto& c : cases) {
        const auto page = search_page(t.app(), c.query);
        ASSERT_EQ(page.status, 200) << c.name;
        EXPECT_EQ(page.content_type, "text/html; charset=utf-8") << c.name;
        // The query must sit, escaped, inside the paragraph with id "query".
        EXPECT_NE(page.body.find("<p id=\"query\">" + c.shown + "</p>"), std::string::npos) << c.name << ": " << page.body;
        if (!c.absent.empty()) {
            EXPECT_EQ(page.body.find(c.absent), std::string::npos) << c.name;
        }
        // Exactly one line, naming the query.
        std::size_t lines = 0;
        // Counting newline characters must give exactly one, so the whole request is logged on a
        // single line.
        for (const char ch : page.log) lines += ch == '\n';
        EXPECT_EQ(lines, 1u) << c.name << ": " << page.log;
        EXPECT_NE(page.log.find(c.logged), std::string::npos) << c.name << ": " << page.log;
    }
}

TEST(MapsStandIn, IsAbsentUnlessTurnedOnAndTheConfigNamesTheSearchAddress)
{
    test_support::TestApp plain;
    // Without dev_maps the route does not exist and returns 404. The config still advertises the
    // default external search address.
    EXPECT_EQ(search_page(plain.app(), "anything").status, 404);
    auto config = plain.client().get("/api/config");
    ASSERT_EQ(config.status, 200);
    EXPECT_EQ(str(config.data().at("mapsSearchUrl")), "https://www.google.com/maps/search/");

    // With dev_maps on and the setting pointed at the local route, the config hands that address
    // to clients unchanged.
    test_support::TestApp local(test_support::Data::empty, [](core::Settings& s) {
        s.dev_maps = true;
        s.maps_search_url = "http://127.0.0.1:8787/api/dev/maps/search/";
    });
    EXPECT_EQ(str(local.client().get("/api/config").data().at("mapsSearchUrl")), "http://127.0.0.1:8787/api/dev/maps/search/");
}

TEST(MapsStandIn, TheSearchAddressSettingMustBeAWebAddress)
{
    // Each rejected value lacks an http or https scheme and is not a local path: empty, a bare
    // slash, a protocol-relative address, or a script, file or app scheme. Each one throws
    // SettingsError.
    for (const char* bad : {"", "/", "//evil.example/search", "javascript:alert(1)", "file:///etc/passwd", "comgooglemaps://"})
        EXPECT_THROW(core::Settings::load({"--maps-search-url", bad}, {}), core::SettingsError) << bad;
    // The setting can come from the environment as well as the command line. http, https and a
    // path starting with /api are all kept as given.
    for (const char* good : {"http://localhost:9/api/dev/maps/search/", "https://maps.example/search", "/api/dev/maps/search/"})
        EXPECT_EQ(core::Settings::load({}, {{"VELTRA_MAPS_SEARCH_URL", good}}).maps_search_url, good);
    // The dev_maps flag parses from the string "true" on the command line.
    EXPECT_TRUE(core::Settings::load({"--dev-maps", "true"}, {}).dev_maps);
}

}  // namespace
