// The competition reads: an academy's list and a member's participations.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <set>

#include "app.hpp"
#include "core/time.hpp"
#include "support/test_client.hpp"

using namespace veltra;
namespace json = boost::json;
using core::Method;

namespace {

using test_support::kNow;
using test_support::str;

class CompetitionReadsTest : public ::testing::Test {
protected:
    CompetitionReadsTest()
    {
        t.db().transaction([&](storage::Connection& c) {
            const auto when = core::iso8601_utc(kNow - 400 * 86400);
            auto user = [&](const char* email) { return test_support::insert_user(c, email, "Ana", "Silva", when); };
            owner = user("owner@test");
            student = user("student@test");
            outsider = user("outsider@test");
            academy = test_support::insert_academy(c, "Alpha", "ALPHA1", owner, when);
            other = test_support::insert_academy(c, "Bravo", "BRAVO1", outsider, when);
            test_support::insert_role(c, owner, academy, "owner", "validated", when);
            test_support::insert_role(c, student, academy, "student", "validated", when);
            test_support::insert_role(c, outsider, other, "owner", "validated", when);
            auto competition = [&](const char* name, const char* date, std::optional<const char*> end,
                                   std::optional<std::int64_t> of, bool is_private) {
                return c
                    .query_one("INSERT INTO competitions (name, date, end_date, city, academy_id, is_private, created_at, "
                               "updated_at) VALUES (?, ?, ?, 'Lyon', ?, ?, ?, ?) RETURNING id",
                               {std::string(name), std::string(date),
                                end ? storage::Value(std::string(*end)) : storage::Value(nullptr),
                                of ? storage::Value(*of) : storage::Value(nullptr), std::int64_t(is_private), when, when})
                    ->integer(0);
            };
            own = competition("Alpha Cup", "2027-01-23T08:00:00Z", "2027-01-24T18:00:00Z", academy, true);
            open = competition("Open", "2027-01-20T08:00:00Z", std::nullopt, std::nullopt, false);
            hidden = competition("Bravo Cup", "2027-01-21T08:00:00Z", std::nullopt, other, true);
            auto take_part = [&](std::int64_t comp, std::int64_t u, const char* status) {
                c.execute("INSERT INTO competition_participations (competition_id, user_id, status, belt_category, "
                          "created_at, updated_at) VALUES (?, ?, ?, 'Blue', ?, ?)",
                          {comp, u, std::string(status), when, when});
            };
            take_part(open, student, "registered");
            take_part(open, outsider, "registered");
            take_part(own, student, "planning_to_go");
        });
    }

    json::value get(std::int64_t user, const std::string& path, int expected = 200)
    {
        auto a = t.client().as_user(user).get(path);
        EXPECT_EQ(a.status, expected) << path << ": " << json::serialize(a.body);
        return a.status == 200 ? a.data() : json::value();
    }

    test_support::TestApp t;
    std::int64_t owner = 0, student = 0, outsider = 0, academy = 0, other = 0, own = 0, open = 0, hidden = 0;
};

TEST_F(CompetitionReadsTest, AnAcademyListsItsOwnAndThePublicCompetitionsByDate)
{
    const auto list = get(student, "/api/academies/" + std::to_string(academy) + "/competitions").as_array();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.at(0).at("id").as_int64(), open);
    EXPECT_EQ(list.at(1).at("id").as_int64(), own);
    // Everyone registered counts; the academy's own count takes its members only.
    EXPECT_EQ(list.at(0).at("participantsCount").as_int64(), 2);
    EXPECT_EQ(list.at(0).at("academyParticipantsCount").as_int64(), 1);
    EXPECT_FALSE(list.at(0).as_object().contains("endDate"));
    EXPECT_FALSE(list.at(0).as_object().contains("academyId"));
    EXPECT_EQ(str(list.at(1).at("endDate")), "2027-01-24T18:00:00Z");
    EXPECT_EQ(list.at(1).at("academyId").as_int64(), academy);
    EXPECT_TRUE(list.at(1).at("isPrivate").as_bool());
    EXPECT_EQ(str(list.at(1).at("providerType")), "internal");
    // An academy that filters has chosen no public competition yet: its
    // members see its own; all=true still lists every one.
    t.db().transaction([&](storage::Connection& c) {
        c.execute("UPDATE academies SET enable_competition_filtering = 1 WHERE id = ?", {academy});
    });
    const auto filtered = get(student, "/api/academies/" + std::to_string(academy) + "/competitions").as_array();
    ASSERT_EQ(filtered.size(), 1u);
    EXPECT_EQ(filtered.at(0).at("id").as_int64(), own);
    EXPECT_EQ(get(owner, "/api/academies/" + std::to_string(academy) + "/competitions?all=true").as_array().size(), 2u);
    get(outsider, "/api/academies/" + std::to_string(academy) + "/competitions", 403);
}

TEST_F(CompetitionReadsTest, AMemberReadsHisParticipationsWithTheirCompetitions)
{
    const auto path = "/api/users/" + std::to_string(student) + "/competitions";
    const auto list = get(student, path).as_array();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.at(0).at("competitionId").as_int64(), open);
    EXPECT_EQ(str(list.at(0).at("status")), "registered");
    EXPECT_EQ(str(list.at(0).at("beltCategory")), "Blue");
    EXPECT_EQ(list.at(0).at("user").at("id").as_int64(), student);
    EXPECT_EQ(str(list.at(0).at("competition").at("name")), "Open");
    EXPECT_EQ(str(list.at(1).at("status")), "planning_to_go");

    const auto both = get(student, path + "?include=followed").as_object();
    EXPECT_EQ(both.at("participations").as_array().size(), 2u);
    EXPECT_TRUE(both.at("followed").as_array().empty());
    get(owner, path, 403);
    EXPECT_TRUE(get(owner, "/api/users/" + std::to_string(owner) + "/competitions").as_array().empty());
}

}  // namespace
