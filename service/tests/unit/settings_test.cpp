#include <gtest/gtest.h>
#include "core/settings.hpp"
TEST(Settings, Defaults) { auto s = veltra::core::Settings::load({}, {}); EXPECT_EQ(s.listen_port, 8787); }
