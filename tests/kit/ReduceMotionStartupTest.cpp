// Runs in three processes (see CMakeLists): one with GLIMMET_REDUCE_MOTION=1 in its environment, and two that point
// GSettings at a schema of its own whose enable-animations is off, one of them reading it ahead on a thread of its
// own as the app does. The setting is read once per process.
#include "kit/AnimatedValue.h"
#include "kit/Animator.h"
#include "kit/MotionSettings.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

bool compileSchema(const QString& folder) {
    QFile schema(QDir(folder).filePath("org.gnome.desktop.interface.gschema.xml"));
    if (!schema.open(QIODevice::WriteOnly)) return false;
    schema.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<schemalist>
  <schema id="org.gnome.desktop.interface" path="/org/gnome/desktop/interface/">
    <key name="enable-animations" type="b"><default>false</default></key>
  </schema>
</schemalist>
)");
    schema.close();
    QProcess compiler;
    compiler.start("glib-compile-schemas", {folder});
    return compiler.waitForFinished(10000) && compiler.exitStatus() == QProcess::NormalExit && compiler.exitCode() == 0;
}

TEST(ReduceMotionStartupTest, DesktopSettingTurnsMotionDownForTheWholeKit) {
    if (qEnvironmentVariableIsEmpty("GLIMMET_REDUCE_MOTION")) {
        TempFolder folder;
        ASSERT_TRUE(compileSchema(folder.path()));
        qputenv("GSETTINGS_SCHEMA_DIR", folder.path().toLocal8Bit());
        qputenv("GSETTINGS_BACKEND", "memory");
        if (qEnvironmentVariableIsSet("GLIMMET_TEST_READ_AHEAD")) MotionSettings::readAhead();
        EXPECT_TRUE(MotionSettings::reduceMotion()) << "enable-animations is off";
    } else {
        EXPECT_TRUE(MotionSettings::reduceMotion()) << "the environment says so";
    }
    // The default animator follows it: every change lands at once.
    AnimatedValue value(0);
    value.animateTo(1, Animation::island());
    EXPECT_EQ(value.value(), 1);
    EXPECT_TRUE(Animator::shared()->reduceMotion());
}

}  // namespace
