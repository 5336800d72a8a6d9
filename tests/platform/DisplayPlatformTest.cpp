/*
 * Runs DisplayPlatform::choose on tables of environment variables, handed in through a look-up
 * function so that the real environment plays no part. A Wayland session that also has DISPLAY
 * gets "xcb", and one without it is refused. The platform stays empty, without a refusal, when
 * there is no Wayland session or QT_QPA_PLATFORM is already set.
 */
#include "platform/DisplayPlatform.h"

#include "support/CaseName.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

struct PlatformCase {
    std::string name;
    // A variable missing here reads as an empty string, so unset and empty look the same to
    // choose.
    QHash<QString, QString> environment;
    QString platform;
    bool refused = false;
};

class DisplayPlatformChoice : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(DisplayPlatformChoice, FollowsTheSessionAndTheUsersChoice) {
    const PlatformCase& c = GetParam();
    const DisplayPlatform chosen =
        DisplayPlatform::choose([&](const char* name) { return c.environment.value(QString::fromLatin1(name)); });
    EXPECT_EQ(chosen.platform, c.platform);
    // Only the presence of a refusal text is compared, not its wording.
    EXPECT_EQ(!chosen.refusal.isEmpty(), c.refused);
}

// Either WAYLAND_DISPLAY or XDG_SESSION_TYPE is enough to mark a Wayland session, and the type is
// matched whatever its case.
INSTANTIATE_TEST_SUITE_P(
    Sessions, DisplayPlatformChoice,
    ::testing::Values(
        PlatformCase{"X11Session", {{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, {}},
        PlatformCase{"NoSessionTypeButADisplay", {{"DISPLAY", ":1"}}, {}},
        PlatformCase{"WaylandWithXWayland",
                     {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
                     "xcb"},
        PlatformCase{"WaylandSocketOnly", {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, "xcb"},
        PlatformCase{"WaylandSessionTypeInCapitals", {{"XDG_SESSION_TYPE", "Wayland"}, {"DISPLAY", ":0"}}, "xcb"},
        PlatformCase{
            "WaylandWithoutXWayland", {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}}, {}, true},
        PlatformCase{
            "UserAskedForWayland",
            {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"QT_QPA_PLATFORM", "wayland"}},
            {}},
        PlatformCase{"UserAskedForOffscreenWithoutXWayland",
                     {{"WAYLAND_DISPLAY", "wayland-0"}, {"QT_QPA_PLATFORM", "offscreen"}},
                     {}},
        PlatformCase{"NothingAtAll", {}, {}}),
    CaseName{});

}  // namespace
