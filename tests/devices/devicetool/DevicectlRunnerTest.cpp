/*
 * Runs devicectl commands through a fake xcrun and checks what the runner makes of them. A test
 * tells the fake how to answer, starts the runner, then compares the Result, the raw run or the
 * discovery with what was scripted, and in places the argument lists the fake recorded. The answer
 * has to be set before the run starts, because the runner returns once the tool has finished or
 * hit its limit.
 */
#include "devices/devicetool/DevicectlRunner.h"

#include "support/FakeXcrun.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace glimmet;
using namespace std::chrono_literals;

namespace {

// FakeXcrun::path() is static, so this takes no fake; the caller must have created and scripted
// one beforehand.
Result<QString> runList(std::chrono::milliseconds limit = 10s) {
    return DevicectlRunner::runDevicectl(FakeXcrun::path(), DevicectlRunner::listArguments(), limit);
}

}  // namespace

TEST(DevicectlRunner, CommandLinesAreExact) {
    EXPECT_EQ(DevicectlRunner::listArguments(),
              (QStringList{"list", "devices", "--timeout", "5", "--json-output", "-"}));
    EXPECT_EQ(DevicectlRunner::lockStateArguments("D"),
              (QStringList{"device", "info", "lockState", "--device", "D", "--timeout", "5", "--json-output", "-"}));
    // The destination stays one list element, so a path with a space such as "/tmp/a b.png" needs
    // no quoting.
    EXPECT_EQ(DevicectlRunner::screenshotArguments("D", "/tmp/a b.png"),
              (QStringList{"device", "capture", "screenshot", "--device", "D", "--destination", "/tmp/a b.png"}));
    EXPECT_EQ(DevicectlRunner::launchArguments("D", "dev.kestrow.glimmet.companion"),
              (QStringList{"device", "process", "launch", "--device", "D", "dev.kestrow.glimmet.companion"}));
}

TEST(DevicectlRunner, PutsDevicectlFirstAndReturnsTrimmedOutput) {
    FakeXcrun fake;
    fake.list("say");
    // Whitespace goes from both ends, and text on standard error stays out of a successful result.
    fake.prints("  \n\tdone ✓\n\n", "warnings are not the result\n");
    const Result<QString> result = runList();
    ASSERT_TRUE(result.ok()) << result.failure().message.toStdString();
    EXPECT_EQ(result.value(), QStringLiteral("done ✓"));
    ASSERT_EQ(fake.calls().size(), 1);
    // listArguments() leaves out the leading "devicectl"; the runner adds it when it starts xcrun.
    EXPECT_EQ(fake.calls().first(), QStringList{"devicectl"} + DevicectlRunner::listArguments());
}

TEST(DevicectlRunner, AFailedRunCarriesItsStatusAndTheToolsOwnText) {
    struct Case {
        const char* what;
        QByteArray answer;
        QByteArray out;
        QByteArray err;
        int code;
        QString description;
    };
    // The description is the trimmed standard error, else the trimmed standard output, else a
    // fixed text. In the whitespace row both streams trim to nothing, so "devicectl failed." is
    // expected, while the status 2 is still carried as the code.
    const Case cases[] = {
        {"letter on standard output", "fail:3", "x\n", "", 3, QStringLiteral("x")},
        {"nothing printed", "fail:3", "", "", 3, QStringLiteral("devicectl failed.")},
        {"only whitespace", "fail:2", " \n\t", "\n \n", 2, QStringLiteral("devicectl failed.")},
        {"standard error wins", "fail:1", "out", "  ERROR: The device is locked.\n", 1,
         QStringLiteral("ERROR: The device is locked.")},
        {"high status", "fail:200", "", "bad", 200, QStringLiteral("bad")},
        {"invalid UTF-8 replaced", "fail:5", "", "caf\xff!", 5, QStringLiteral("caf\uFFFD!")},
    };
    for (const Case& c : cases) {
        FakeXcrun fake;
        fake.list(c.answer);
        fake.prints(c.out, c.err);
        const Result<QString> result = runList();
        ASSERT_FALSE(result.ok()) << c.what;
        EXPECT_EQ(result.failure(), (Failure{QStringLiteral("Glimmet.DudodezevAzuze"), c.code, c.description}))
            << c.what;
    }
}

TEST(DevicectlRunner, AToolThatCannotStartReportsTheProcessError) {
    TempFolder dir;
    dir.write(QStringLiteral("xcrun"), "#!/bin/sh\nexit 0\n");  // not executable
    for (const QString& xcrun : {dir.file(QStringLiteral("missing")), dir.file(QStringLiteral("xcrun"))}) {
        const Result<QString> result = DevicectlRunner::runDevicectl(xcrun, DevicectlRunner::listArguments(), 10s);
        ASSERT_FALSE(result.ok());
        // A tool that did not start has no exit status or text of its own, so the failure comes
        // from QProcess. Its wording may vary by platform and is checked just for being there.
        EXPECT_EQ(result.failure().domain, QStringLiteral("QProcess"));
        EXPECT_FALSE(result.failure().message.isEmpty());
    }
}

TEST(DevicectlRunner, AHangingToolIsStoppedAtItsTimeLimit) {
    FakeXcrun fake;
    fake.list("hang");
    const Result<QString> result = runList(300ms);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure().message, QStringLiteral("devicectl failed."));
}

TEST(DevicectlRunner, HugeOutputIsDrainedAndCapped) {
    FakeXcrun fake;
    fake.list("flood");
    // A clean exit with status 0 shows the runner keeps reading past the cap; a full pipe would
    // otherwise block the tool until the time limit.
    const DevicectlRun run = DevicectlRunner::run(FakeXcrun::path(), DevicectlRunner::listArguments(), 60s);
    EXPECT_TRUE(run.exitedNormally);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(run.outputTruncated);
    EXPECT_EQ(run.standardOutput.size(), DevicectlRunner::kOutputLimit);

    fake.list("floodError");
    const Result<QString> failed = runList(60s);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.failure().code, 1);
    EXPECT_EQ(failed.failure().message.size(), DevicectlRunner::kErrorLimit);
}

TEST(DevicectlRunner, DiscoveryTellsAvailabilityAndDevices) {
    struct Case {
        const char* what;
        QByteArray answer;
        bool available;
        qsizetype devices;
    };
    // Availability follows the exit status and not the content: "say" exits with 0 and prints no
    // JSON, which gives available with zero devices, whereas "fail:1" gives unavailable.
    const Case cases[] = {
        {"recorded list", "json:list-mixed", true, 3}, {"empty list", "json:list-empty", true, 0},
        {"non-zero exit", "fail:1", false, 0},         {"not json", "say", true, 0},
        {"cut off at the limit", "flood", true, 0},    {"json without result", "json:lock-locked", true, 0},
    };
    for (const Case& c : cases) {
        FakeXcrun fake;
        fake.list(c.answer);
        fake.prints("not json");
        const DevicectlRunner::Discovery discovery = DevicectlRunner::discoverDevices(FakeXcrun::tool(60s));
        EXPECT_EQ(discovery.available, c.available) << c.what;
        EXPECT_EQ(discovery.devices.size(), c.devices) << c.what;
    }
}

TEST(DevicectlRunner, DiscoveryWithoutAnExecutableToolIsUnavailable) {
    TempFolder dir;
    dir.write(QStringLiteral("xcrun"), "#!/bin/sh\nexit 0\n");
    // A directory usually has its execute bit set yet cannot be run, so a permission check alone
    // would not cover the third path.
    for (const QString& xcrun : {dir.file(QStringLiteral("missing")), dir.file(QStringLiteral("xcrun")), dir.path()}) {
        const DevicectlRunner::Discovery discovery = DevicectlRunner::discoverDevices({xcrun, 10s, 10s});
        EXPECT_EQ(discovery, DevicectlRunner::Discovery{}) << xcrun.toStdString();
    }
}

TEST(DevicectlRunner, TheToolPathComesFromTheEnvironmentWhenSet) {
    qputenv("GLIMMET_XCRUN", "/opt/xcode/xcrun");
    EXPECT_EQ(DevicectlTool::standard().xcrun, QStringLiteral("/opt/xcode/xcrun"));
    // The variable belongs to the whole process and would reach later tests. The second
    // expectation also shows that standard() looks at the environment again on a later call.
    qunsetenv("GLIMMET_XCRUN");
    EXPECT_EQ(DevicectlTool::standard().xcrun, QStringLiteral("/usr/bin/xcrun"));
}
