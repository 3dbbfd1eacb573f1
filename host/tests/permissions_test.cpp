/*
 * Tests the command permission list. capability_commands must hold 98 distinct plugin commands
 * spread over twelve families with fixed counts, and is_allowed must match command strings
 * exactly.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "permissions.hpp"

namespace veltra::permissions {
namespace {

TEST(Permissions, CapabilityHasExactly98CommandsInTwelveFamilies)
{
    const auto commands = capability_commands();
    EXPECT_EQ(commands.size(), 98u);
    std::map<std::string, int> per_family;
    for (auto c : commands) {
        ASSERT_EQ(c.substr(0, 7), "plugin:") << c;
        const auto bar = c.find('|');
        ASSERT_NE(bar, std::string_view::npos) << c;
        // The family is the text between the seven characters of "plugin:" and the bar, so
        // plugin:window|title counts under window.
        ++per_family[std::string(c.substr(7, bar - 7))];
    }
    // The family counts add up to 98.
    const std::map<std::string, int> expected{{"app", 7},   {"dialog", 5},  {"event", 4},   {"image", 5},
                                              {"menu", 22}, {"path", 8},    {"process", 1}, {"resources", 1},
                                              {"tray", 11}, {"updater", 4}, {"webview", 4}, {"window", 26}};
    EXPECT_EQ(per_family, expected);
    // Putting the commands in a set catches any that is listed twice.
    EXPECT_EQ(std::set<std::string_view>(commands.begin(), commands.end()).size(), commands.size());
}

struct Case {
    const char* command;
    bool allowed;
};

class PermissionCase : public ::testing::TestWithParam<Case> {};

TEST_P(PermissionCase, Decides) { EXPECT_EQ(is_allowed(GetParam().command), GetParam().allowed) << GetParam().command; }

// Credential get, set and delete are allowed though credentials is not one of the twelve families,
// so is_allowed admits commands that capability_commands does not list. Upper case, a trailing
// space or newline, an empty command name and a missing plugin: prefix are refused.
INSTANTIATE_TEST_SUITE_P(Cases, PermissionCase,
                         ::testing::Values(Case{"plugin:process|restart", true}, Case{"plugin:process|exit", false},
                                           Case{"plugin:dialog|ask", true}, Case{"plugin:updater|check", true},
                                           Case{"plugin:updater|download_and_install", true}, Case{"plugin:window|title", true},
                                           Case{"plugin:window|set_title", false}, Case{"plugin:window|close", false},
                                           Case{"plugin:shell|open", false}, Case{"plugin:fs|read_file", false},
                                           Case{"plugin:http|fetch", false}, Case{"plugin:credentials|get", true},
                                           Case{"plugin:credentials|set", true}, Case{"plugin:credentials|delete", true},
                                           Case{"plugin:credentials|list", false}, Case{"", false}, Case{"plugin:", false},
                                           Case{"plugin:dialog|", false}, Case{"PLUGIN:dialog|ask", false},
                                           Case{"plugin:dialog|ask ", false}, Case{"plugin:dialog|ask\n", false},
                                           Case{"dialog|ask", false}));

}  // namespace
}  // namespace veltra::permissions
