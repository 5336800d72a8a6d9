/*
 * Tests the rule that decides on reduced motion from two optional inputs, an environment value and
 * the desktop's setting. The decision is a static function of both, so no process environment is
 * touched here.
 */
#include "kit/MotionSettings.h"

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

struct Case {
    std::optional<QString> environment;
    std::optional<bool> enableAnimations;
    bool reduce;
};

class MotionSettingsTest : public ::testing::TestWithParam<Case> {};

TEST_P(MotionSettingsTest, EnvironmentWinsThenTheDesktop) {
    const Case& c = GetParam();
    // The two inputs have opposite senses: enableAnimations = false asks for reduced motion, while
    // "1" or "yes" in the environment does. "0" turns it off even against the desktop.
    EXPECT_EQ(MotionSettings::decideReduceMotion(c.environment, c.enableAnimations), c.reduce);
}

INSTANTIATE_TEST_SUITE_P(Sources, MotionSettingsTest,
                         ::testing::Values(Case{std::nullopt, std::nullopt, false},  // nothing says so
                                           Case{std::nullopt, true, false}, Case{std::nullopt, false, true},
                                           Case{QString("1"), true, true}, Case{QString("yes"), true, true},
                                           Case{QString("0"), false, false},
                                           // an empty value leaves the desktop to decide
                                           Case{QString(""), false, true}, Case{QString(""), true, false}));

}  // namespace
