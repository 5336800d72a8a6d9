/*
 * Points a screen directory at two temporary folders, one for the system tree and one for device
 * nodes, and checks which paths become sources and when a new node is reported.
 */
#include "devices/usb/V4L2ScreenDirectory.h"
#include "support/QtWait.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace glimmet;

TEST(V4L2ScreenDirectoryTest, OnlyVideoNodesBecomeSources) {
    TempFolder sys;
    TempFolder dev;
    sys.write("video0/name", "Not a device\n");
    dev.write("video0", "");
    dev.write("notvideo", "");
    V4L2ScreenDirectory directory(sys.path(), dev.path());
    // A plain file is no capture device.
    EXPECT_TRUE(directory.devices().isEmpty());

    auto source = directory.source(dev.file("video0"));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->format, "v4l2");
    EXPECT_TRUE(source->live);
    EXPECT_FALSE(directory.source(dev.file("notvideo")));
    EXPECT_FALSE(directory.source(dev.file("video1")));
    // Ends in a node name but climbs out of the device folder, so the last path component alone
    // must not decide.
    EXPECT_FALSE(directory.source(dev.path() + "/../video0"));
    EXPECT_FALSE(directory.source(QStringLiteral("/etc/passwd")));
}

TEST(V4L2ScreenDirectoryTest, HotPlugInTheDeviceFolderIsReported) {
    TempFolder sys;
    TempFolder dev;
    V4L2ScreenDirectory directory(sys.path(), dev.path());
    int changes = 0;
    directory.startWatching([&] { ++changes; });
    dev.write("video3", "");
    ASSERT_TRUE(waitUntil([&] { return changes == 1; }));
    directory.stopWatching();
    dev.write("video4", "");
    // Leaves time for a late report about video4; comparing at once would pass even if watching
    // had gone on.
    spinFor(600);
    EXPECT_EQ(changes, 1);
}
