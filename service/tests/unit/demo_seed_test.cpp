// seed-demo is idempotent: a rerun adds nothing that is already there.
#include <gtest/gtest.h>

#include "support/test_client.hpp"

using namespace veltra;
using test_support::Data;
using test_support::TestApp;

TEST(DemoSeed, ARerunAddsNoRowToAnyTable)
{
    TestApp t(Data::empty);
    const auto empty = test_support::row_counts(t.db());
    const auto first = t->seed_demo("2027-01-15T08:00:00Z");
    EXPECT_FALSE(first.empty());
    const auto seeded = test_support::row_counts(t.db());
    EXPECT_NE(seeded, empty);

    // Later, as when a developer runs it again on a data directory in use.
    EXPECT_TRUE(t->seed_demo("2027-03-01T08:00:00Z").empty());
    EXPECT_EQ(test_support::row_counts(t.db()), seeded);
}

TEST(DemoSeed, TheDemoAccountsSignInWithTheDemoPassword)
{
    TestApp t(Data::demo);
    for (const char* email : {"owner@demo.veltra.test", "professor@demo.veltra.test", "student1@demo.veltra.test",
                              "owner2@demo.veltra.test", "newcomer@demo.veltra.test"}) {
        auto me = t.client().signed_in(email).get("/api/users/me");
        ASSERT_EQ(me.status, 200) << email;
        EXPECT_EQ(me.data().at("email"), email);
    }
}
