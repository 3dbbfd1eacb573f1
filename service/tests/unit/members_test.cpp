// An academy's member list (GET /api/academies/{id}/users): the text and
// status filters, pages and their meta, and who may read it; on the engine
// the run names.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "accounts/users.hpp"
#include "core/time.hpp"
#include "support/test_client.hpp"

using namespace veltra;
namespace json = boost::json;
using core::Method;

namespace {

using test_support::Answer;
using test_support::kNow;
using test_support::str;

// Each test gets its own fixture and TestApp. The constructor seeds, in one transaction, academy
// Alpha with six members, one for each role status, and academy Bravo with its own owner. It also
// gives the student a second entry in Bravo. The ids land in the fields below so the tests can
// compare against them.
class MembersTest : public ::testing::Test {
protected:
    MembersTest()
    {
        t.db().transaction([&](storage::Connection& c) {
            // All rows share one timestamp, 100 days (100 * 86400 seconds) before kNow, so no
            // member differs from another by creation time.
            const auto when = core::iso8601_utc(kNow - 100 * 86400);
            // Binds the connection and timestamp so each user takes one line; the lambda returns
            // the new user's id for the fields below.
            const auto user = [&](const char* email, const char* first, const char* last) {
                return test_support::insert_user(c, email, first, last, when);
            };
            const auto role = [&](std::int64_t u, std::int64_t a, const char* r, const char* s) {
                test_support::insert_role(c, u, a, r, s, when);
            };
            academy = test_support::insert_academy(c, "Alpha", "ALPHA1", std::nullopt, when);
            other_academy = test_support::insert_academy(c, "Bravo", "BRAVO1", std::nullopt, when);
            owner = user("olga.owner@test", "Olga", "Martin");
            professor = user("pedro@test", "Pedro", "Alvarez");
            student = user("stella@test", "Stella", "Martinez");
            pending = user("paul.pending@test", "Paul", "Durand");
            blocked = user("bob@test", "Bob", "Blocked");
            // The accented first name tests ordering and case folding of non-ASCII text; the
            // expected lists put her after Stella.
            managed = user("kid@test", "Élodie", "Kid");
            // Shares the last name Martin with Olga but belongs only to Bravo, so the "?q=MARTIN"
            // case proves the search stays inside the academy.
            outsider = user("xavier@test", "Xavier", "Martin");
            role(owner, academy, "owner", "validated");
            role(professor, academy, "professor", "validated");
            role(student, academy, "student", "validated");
            role(pending, academy, "student", "pending_for_approval");
            role(blocked, academy, "student", "blocked");
            role(managed, academy, "student", "owner_managed");
            role(outsider, other_academy, "owner", "validated");
            // The member's account also names another academy: the list shows only this one's entry.
            role(student, other_academy, "professor", "validated");
            // Only the student gets a belt colour; the first test reads it back as "Blue".
            accounts::set_belt_color(c, student, "Blue");
        });
    }

    // Sends an authenticated GET as the given user. An academy_id of 0 means the fixture's Alpha,
    // so most calls pass only a query. The query is appended verbatim, so it must start with "?"
    // and already be percent-encoded, e.g. list(owner, "?limit=2") asks for
    // /api/academies/<Alpha>/users?limit=2.
    Answer list(std::int64_t user, const std::string& query = "", std::int64_t academy_id = 0)
    {
        return t.client().as_user(user).get("/api/academies/" + std::to_string(academy_id ? academy_id : academy) + "/users" +
                                            query);
    }

    // The first names of a list answer, in its order.
    static std::vector<std::string> names(const Answer& a)
    {
        std::vector<std::string> out;
        // Keeps the order of the data array, so tests that compare these vectors check the
        // ordering as well as the membership.
        for (const auto& m : a.data().as_array()) out.push_back(str(m.at("firstName")));
        return out;
    }

    test_support::TestApp t;
    std::int64_t academy = 0, other_academy = 0;
    // Zero until the constructor stores the inserted ids.
    std::int64_t owner = 0, professor = 0, student = 0, pending = 0, blocked = 0, managed = 0, outsider = 0;
};

TEST_F(MembersTest, AMemberEntryCarriesTheAccountAndItsRoleInThisAcademyOnly)
{
    // The professor is only one validated member reading; "stella" must match the student alone,
    // or the size check below fails.
    const auto a = list(professor, "?q=stella");
    ASSERT_EQ(a.status, 200) << json::serialize(a.body);
    ASSERT_EQ(a.data().as_array().size(), 1u);
    const auto& m = a.data().at(0);
    EXPECT_EQ(m.at("id").as_int64(), student);
    EXPECT_EQ(str(m.at("lastName")), "Martinez");
    EXPECT_EQ(str(m.at("email")), "stella@test");
    EXPECT_EQ(str(m.at("beltColor")), "Blue");
    EXPECT_EQ(str(m.at("role")), "student");
    EXPECT_FALSE(m.at("is_admin").as_bool());
    const auto& roles = m.at("user_roles").as_array();
    ASSERT_EQ(roles.size(), 1u);
    EXPECT_EQ(roles[0].at("academy_id").as_int64(), academy);
    EXPECT_EQ(str(roles[0].at("role")), "student");
    EXPECT_EQ(str(roles[0].at("status")), "validated");

    // An owner-managed member's e-mail stays hidden.
    const auto kid = list(owner, "?status=owner_managed");
    // Only Élodie holds owner_managed in Alpha, so the status filter leaves exactly one entry.
    ASSERT_EQ(kid.data().as_array().size(), 1u);
    EXPECT_TRUE(kid.data().at(0).at("email").is_null());
}

TEST_F(MembersTest, TheTextAndTheStatusesFilterTheList)
{
    struct Case {
        const char* query;
        std::vector<std::string> names;
    };
    // Several cases below are worth reading closely. "%20blocked" after the comma shows each
    // status item is trimmed. "?status=blocked&q=paul" is empty because both filters must hold and
    // Paul is pending, not blocked. "?status=validated&q=mart" keeps Olga and Stella but drops
    // Xavier Martin, who is outside Alpha.
    const std::vector<Case> cases = {
        // Every member of this academy, whatever the status, by first name.
        {"", {"Bob", "Olga", "Paul", "Pedro", "Stella", "Élodie"}},
        {"?q=MARTIN", {"Olga", "Stella"}},  // last names, any case; not the other academy's Martin
        {"?q=olga%20martin", {"Olga"}},     // the full name
        {"?q=%20%20pedro%20", {"Pedro"}},   // trimmed
        {"?q=pending@", {"Paul"}},          // the e-mail
        {"?q=%C3%89LODIE", {"Élodie"}},     // ÉLODIE: non-ASCII text, folded as the names are
        {"?q=%25", {}},                     // a LIKE wildcard is only a character
        {"?q=_", {}},
        {"?status=validated", {"Olga", "Pedro", "Stella"}},
        {"?status=validated,owner_managed", {"Olga", "Pedro", "Stella", "Élodie"}},  // the pickers' default
        {"?status=pending_for_approval,%20blocked", {"Bob", "Paul"}},
        {"?status=blocked&q=paul", {}},
        {"?status=validated&q=mart", {"Olga", "Stella"}},
        {"?q=", {"Bob", "Olga", "Paul", "Pedro", "Stella", "Élodie"}},  // empty: no filter
    };
    for (const auto& c : cases) {
        const auto a = list(student, c.query);
        ASSERT_EQ(a.status, 200) << c.query << json::serialize(a.body);
        EXPECT_EQ(names(a), c.names) << c.query;
        // meta.total equals the number of names here only because six members fit well within the
        // default page size of 100.
        EXPECT_EQ(a.body.at("meta").at("total").as_int64(), static_cast<std::int64_t>(c.names.size())) << c.query;
    }
}

TEST_F(MembersTest, PagesSplitTheListAndTheMetaCountsEveryMatch)
{
    struct Case {
        const char* query;
        std::vector<std::string> names;
        std::int64_t page, per_page;
    };
    // Six members with limit=2 give three full pages. Page 4 lies past the end, yet it still
    // answers 200 with an empty list and total 6. per_page echoes the limit up to 999, while 5000
    // comes back as 1000.
    const std::vector<Case> cases = {
        {"?limit=2", {"Bob", "Olga"}, 1, 2},
        {"?limit=2&page=2", {"Paul", "Pedro"}, 2, 2},
        {"?limit=2&page=3", {"Stella", "Élodie"}, 3, 2},
        {"?limit=2&page=4", {}, 4, 2},
        {"?page=1", {"Bob", "Olga", "Paul", "Pedro", "Stella", "Élodie"}, 1, 100},  // the default page size
        {"?limit=999", {"Bob", "Olga", "Paul", "Pedro", "Stella", "Élodie"}, 1, 999},
        {"?limit=5000", {"Bob", "Olga", "Paul", "Pedro", "Stella", "Élodie"}, 1, 1000},  // capped
    };
    for (const auto& c : cases) {
        const auto a = list(owner, c.query);
        ASSERT_EQ(a.status, 200) << c.query << json::serialize(a.body);
        EXPECT_EQ(names(a), c.names) << c.query;
        const auto& meta = a.body.at("meta");
        // The total counts every match, not the page, so it stays 6 even on the empty fourth page.
        EXPECT_EQ(meta.at("total").as_int64(), 6) << c.query;
        EXPECT_EQ(meta.at("page").as_int64(), c.page) << c.query;
        EXPECT_EQ(meta.at("per_page").as_int64(), c.per_page) << c.query;
    }
}

TEST_F(MembersTest, MalformedParametersAreRefusedByName)
{
    struct Case {
        const char* query;
        std::vector<std::string> fields;
    };
    // "?page=1.5&limit=0" must report both keys, so validation collects every bad parameter rather
    // than stopping at the first. Status values are matched case-sensitively against the known
    // statuses, so "VALIDATED" and "member" both fail.
    const std::vector<Case> cases = {
        {"?page=abc", {"page"}},
        {"?limit=ten", {"limit"}},
        {"?page=0", {"page"}},
        {"?limit=-5", {"limit"}},
        {"?page=1.5&limit=0", {"page", "limit"}},
        {"?status=validated,member", {"status"}},
        {"?status=VALIDATED", {"status"}},
    };
    for (const auto& c : cases) {
        const auto a = list(owner, c.query);
        ASSERT_EQ(a.status, 422) << c.query << json::serialize(a.body);
        const auto& errors = a.body.at("errors").as_object();
        // Comparing sizes as well as keys ensures no unrelated parameter is flagged.
        EXPECT_EQ(errors.size(), c.fields.size()) << c.query << json::serialize(a.body);
        for (const auto& f : c.fields) EXPECT_TRUE(errors.contains(f)) << c.query << ": " << f;
    }
}

TEST_F(MembersTest, OnlyValidatedMembersOfTheAcademyReadIt)
{
    // A validated student may read; the three 403 cases differ only in status or academy.
    EXPECT_EQ(list(student).status, 200);
    EXPECT_EQ(list(outsider).status, 403);  // another academy's owner
    EXPECT_EQ(list(pending).status, 403);   // not admitted yet
    EXPECT_EQ(list(blocked).status, 403);
    // The outsider reads his own academy: himself and the student's second entry.
    const auto own = list(outsider, "", other_academy);
    ASSERT_EQ(own.status, 200);
    // Bravo's list holds Xavier and Stella's second entry, sorted by first name; index 0 is
    // Stella, and her role there is professor, not Alpha's student.
    EXPECT_EQ(names(own), (std::vector<std::string>{"Stella", "Xavier"}));
    EXPECT_EQ(str(own.data().at(0).at("role")), "professor");
    // A client without as_user sends no bearer, so the request is refused with 401 before any
    // academy check.
    EXPECT_EQ(t.client().get("/api/academies/" + std::to_string(academy) + "/users").status, 401);
    // An administrator reads any academy's list; one that does not exist is not found.
    std::int64_t admin = 0;
    t.db().transaction([&](storage::Connection& c) {
        // The final true argument creates the administrator account, which holds no role in either
        // academy.
        admin = test_support::insert_user(c, "admin@test", "Ada", "Admin", core::iso8601_utc(kNow), true);
    });
    // The administrator is no member of Alpha yet sees all six members, and does not count among
    // them.
    EXPECT_EQ(list(admin).body.at("meta").at("total").as_int64(), 6);
    EXPECT_EQ(list(admin, "", 999999).status, 404);
    // For the same unknown id a non-administrator gets 403, just as for an existing academy he
    // does not belong to, while only the administrator sees 404.
    EXPECT_EQ(list(student, "", 999999).status, 403);
}

}  // namespace
