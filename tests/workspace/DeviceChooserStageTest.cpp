/*
 * Checks what the device chooser lists and what a click on a row does. The first test feeds
 * deviceChooser::rows plain lists and compares the whole content it returns. The stage tests fill
 * a StudioHarness with USB devices or a fake device tool's list, turn choosing on, and then build
 * a Workspace, whose stage must come out as a DeviceChooserStage. From there they read rows, click
 * buttons or measure the rendered layout, and look back into the harness for the result.
 */
#include "workspace/DeviceChooserRows.h"
#include "workspace/DeviceChooserStage.h"
#include "workspace/StageScrollArea.h"
#include "workspace/Workspace.h"
#include "workspace/WorkspacePicture.h"

#include "kit/KitFont.h"
#include "studio/StudioHarness.h"
#include "support/QtWait.h"
#include "support/SteppedAnimator.h"

#include <QAbstractButton>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// The macro must expand to a string literal, because it is joined to the path at compile time.
const QString kFolder = QStringLiteral(GLIMMET_BINARY_DIR "/tests/workspace/render");

// The last two fields are the same for each device, so tests vary just the four that end up in a
// row: id, name, model and transport.
PairedAppleDevice tool(const QString& id, const QString& name, const QString& model, const QString& transport) {
    return PairedAppleDevice{id, name, model, transport, true, std::nullopt};
}

// The device tool's list of `count` paired, connected devices: every third an iPad, every other on Wi-Fi.
QByteArray toolList(int count) {
    QJsonArray devices;
    for (int i = 0; i < count; ++i) {
        // Indexes 2, 5, 8 and so on become iPads, so a list of two has none and a list of three
        // has one.
        const bool pad = i % 3 == 2;
        // The index is padded with zeros into the name, udid and identifier, which keeps them
        // distinct. For i = 2 the device is a wired iPad named "Device 03", since 2 % 2 is 0.
        devices.append(QJsonObject{
            {"connectionProperties", QJsonObject{{"pairingState", "paired"},
                                                 {"transportType", i % 2 ? "localNetwork" : "wired"},
                                                 {"tunnelState", "connected"}}},
            {"deviceProperties", QJsonObject{{"name", QStringLiteral("Device %1").arg(i + 1, 2, 10, QChar('0'))}}},
            {"hardwareProperties", QJsonObject{{"deviceType", pad ? "iPad" : "iPhone"},
                                               {"platform", "iOS"},
                                               {"reality", "physical"},
                                               {"udid", QStringLiteral("00008130-%1").arg(i, 16, 10, QChar('0'))}}},
            {"identifier", QStringLiteral("6A1B7C2D-0000-4000-8000-%1").arg(i, 12, 10, QChar('0'))}});
    }
    // The list has to sit under result.devices for the device tool's reader to find it.
    return QJsonDocument(QJsonObject{{"result", QJsonObject{{"devices", devices}}}}).toJson();
}

// Sets the fake xcrun's output before asking for the list, since the request reads that output. A
// failed ASSERT leaves just this helper: the test is marked failed, but its caller goes on to the
// next statement.
void listTool(StudioHarness& h, int count) {
    h.xcrun.prints(toolList(count));
    h.listToolDevices("say");
    ASSERT_EQ(h.devBoost().devices().size(), count);
}

}  // namespace

// USB devices are listed when there are two of them and none is resolved yet. With one USB device,
// or two of which one is resolved, there is no USB question left and the tool's devices are listed
// instead.
TEST(DeviceChooserRows, UsbOrToolNeverBoth) {
    const QList<UsbDevice> two{{QStringLiteral("a"), QStringLiteral("Ada’s iPhone")},
                               {QStringLiteral("b"), QStringLiteral("Grace’s iPad")}};
    const QList<UsbDevice> one{two.first()};
    const QList<PairedAppleDevice> tools{tool("t1", "Kitchen iPad", "iPad", "Wi-Fi"),
                                         tool("t2", "Zed’s iPhone", "iPhone", "USB")};
    struct Case {
        const char* name;
        // Picks the title alone: kRecordTitle when true, kCaptureTitle when false.
        bool forMovie;
        QList<UsbDevice> usb;
        bool resolved;
        // Also filled in the "two usb" case, to show that the tool's devices stay out while USB
        // rows are listed.
        QList<PairedAppleDevice> tools;
        ChooserContent out;
    };
    const QString usbLine = deviceChooser::kUsbDetail;
    // The first value of an expected row is true for a USB device and false for one from the tool;
    // the last is its number as text, counted from 1.
    const Case cases[] = {
        {"two usb",
         false,
         two,
         false,
         tools,
         {deviceChooser::kCaptureTitle,
          {{true, "a", "Ada’s iPhone", usbLine, GlimmetGlyph::usb, "1"},
           {true, "b", "Grace’s iPad", usbLine, GlimmetGlyph::usb, "2"}}}},
        {"two usb, one resolved",
         true,
         two,
         true,
         tools,
         {deviceChooser::kRecordTitle,
          {{false, "t1", "Kitchen iPad", "Wi-Fi", GlimmetGlyph::ipad, "1"},
           {false, "t2", "Zed’s iPhone", "USB", GlimmetGlyph::iphone, "2"}}}},
        {"one usb",
         true,
         one,
         false,
         tools,
         {deviceChooser::kRecordTitle,
          {{false, "t1", "Kitchen iPad", "Wi-Fi", GlimmetGlyph::ipad, "1"},
           {false, "t2", "Zed’s iPhone", "USB", GlimmetGlyph::iphone, "2"}}}},
        {"nothing to list", false, one, false, {}, {deviceChooser::kCaptureTitle, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(deviceChooser::rows(c.forMovie, c.usb, c.resolved, c.tools), c.out);
    }
    QList<PairedAppleDevice> many;
    for (int i = 0; i < 10; ++i) many.append(tool(QString::number(i), "d", "iPhone", "USB"));
    // Numbering goes on past the single digits: the tenth row is labelled "10", neither blank nor
    // "0".
    EXPECT_EQ(deviceChooser::rows(false, {}, false, many).rows.last().key, QStringLiteral("10"));
}

// Starts with b and c, then plugs in a ahead of them. Device b moves from key "1" to key "2", and
// a click on the second button must choose b by its new place.
TEST(DeviceChooserStage, PluggingInRenumbersAndClicksChoose) {
    ASSERT_TRUE(KitFont::ensureLoaded());
    // Declared first, so it is destroyed last, after the workspace and the harness.
    test::SteppedAnimator animator(true);
    StudioHarness h;
    h.motion->reduce = true;
    h.studio->setScreenVisibleSize({1512, 982});
    h.usb->attach({UsbDevice{QStringLiteral("b"), QStringLiteral("Grace’s iPad")},
                   UsbDevice{QStringLiteral("c"), QStringLiteral("Linus’s iPhone")}});
    h.studio->setChoosingDeviceForMovie(false);
    Workspace workspace(*h.studio);
    // The cast gives null for a stage of another type, so the assertion below also proves that the
    // workspace is showing the chooser.
    auto* stage = qobject_cast<DeviceChooserStage*>(workspace.stage());
    ASSERT_TRUE(stage);
    ASSERT_EQ(stage->content().rows.size(), 2);

    // The list replaces the earlier one rather than adding to it: three rows follow, not five.
    h.usb->attach({UsbDevice{QStringLiteral("a"), QStringLiteral("Ada’s iPhone")},
                   UsbDevice{QStringLiteral("b"), QStringLiteral("Grace’s iPad")},
                   UsbDevice{QStringLiteral("c"), QStringLiteral("Linus’s iPhone")}});
    ASSERT_EQ(stage->content().rows.size(), 3);
    EXPECT_EQ(stage->content().rows[1].id, QStringLiteral("b"));
    EXPECT_EQ(stage->content().rows[1].key, QStringLiteral("2"));
    ASSERT_EQ(stage->rowButtons().size(), 3);

    // Index 1 was c before the third device came. A button still tied to the old order would
    // resolve c here.
    qobject_cast<QAbstractButton*>(stage->rowButtons()[1])->click();
    EXPECT_FALSE(h.studio->choosingDeviceForMovie());
    ASSERT_TRUE(h.usb->resolvedDevice());
    EXPECT_EQ(h.usb->resolvedDevice()->id, QStringLiteral("b"));
}

// Follows a tool row from click to selection: the row's id must arrive in devBoost as the selected
// device, and choosing must end.
TEST(DeviceChooserStage, ToolRowClickStoresTheChoice) {
    ASSERT_TRUE(KitFont::ensureLoaded());
    test::SteppedAnimator animator(true);
    StudioHarness h;
    h.motion->reduce = true;
    h.studio->setScreenVisibleSize({1512, 982});
    listTool(h, 3);
    h.studio->setChoosingDeviceForMovie(true);
    Workspace workspace(*h.studio);
    auto* stage = qobject_cast<DeviceChooserStage*>(workspace.stage());
    ASSERT_TRUE(stage);
    ASSERT_EQ(stage->rowButtons().size(), 3);
    // Read from the row instead of spelled out, so the test does not depend on how the list is
    // ordered, and read before the click ends the choosing.
    const QString id = stage->content().rows[2].id;
    qobject_cast<QAbstractButton*>(stage->rowButtons()[2])->click();
    EXPECT_EQ(h.devBoost().selectedDeviceID(), id);
    EXPECT_FALSE(h.studio->choosingDeviceForMovie());
}

TEST(DeviceChooserStage, ThirtyDevicesScroll) {
    ASSERT_TRUE(KitFont::ensureLoaded());
    test::SteppedAnimator animator(true);
    StudioHarness h;
    h.motion->reduce = true;
    h.studio->setScreenVisibleSize({1512, 982});
    listTool(h, 30);
    h.studio->setChoosingDeviceForMovie(false);
    Workspace workspace(*h.studio);
    auto* stage = qobject_cast<DeviceChooserStage*>(workspace.stage());
    ASSERT_TRUE(stage);
    // Rendering lays the rows out; the scroll range and row positions below mean nothing before
    // that.
    test::renderWorkspace(workspace);
    EXPECT_EQ(stage->rowButtons().size(), 30);
    EXPECT_GT(stage->scrollArea()->verticalScrollBar()->maximum(), 0);
    // Scrolled to its end, the last row keeps its 10 points of room above the bottom bar.
    QWidget* last = stage->rowButtons().last();
    // The sum takes y as measured from the top of the scrolled widget, so the row has to be its
    // direct child. The scroll position then plays no part.
    EXPECT_EQ(stage->scrollArea()->widget()->height() - (last->y() + last->height()), 10);
}

TEST(DeviceChooserStage, Pictures) {
    ASSERT_TRUE(KitFont::ensureLoaded());
    test::SteppedAnimator animator(true);
    // QImage::save does not create folders, so the path must exist first.
    QDir().mkpath(kFolder);
    {
        StudioHarness h;
        h.motion->reduce = true;
        h.studio->setScreenVisibleSize({1512, 982});
        listTool(h, 10);
        // Ten tool devices are listed as well, but two unresolved USB devices take precedence, so
        // this picture shows USB rows.
        h.usb->attach({UsbDevice{QStringLiteral("a"), QStringLiteral("Ada’s iPhone")},
                       UsbDevice{QStringLiteral("b"), QStringLiteral("Grace’s iPad")}});
        h.studio->setChoosingDeviceForMovie(true);
        Workspace workspace(*h.studio);
        EXPECT_TRUE(test::renderWorkspace(workspace).save(kFolder + QStringLiteral("/chooser-usb.png")));
    }
    {
        StudioHarness h;
        h.motion->reduce = true;
        h.studio->setScreenVisibleSize({1512, 982});
        listTool(h, 10);
        h.studio->setChoosingDeviceForMovie(false);
        Workspace workspace(*h.studio);
        EXPECT_TRUE(test::renderWorkspace(workspace).save(kFolder + QStringLiteral("/chooser-tool.png")));
    }
}

// The island counts 52 points a row; up to four rows show whole without scrolling.
TEST(DeviceChooserStage, FewDevicesShowWholeWithoutScrolling) {
    ASSERT_TRUE(KitFont::ensureLoaded());
    test::SteppedAnimator animator(true);
    QDir().mkpath(kFolder);
    for (int count : {2, 3, 4}) {
        SCOPED_TRACE(count);
        StudioHarness h;
        h.motion->reduce = true;
        h.studio->setScreenVisibleSize({1512, 982});
        listTool(h, count);
        h.studio->setChoosingDeviceForMovie(false);
        Workspace workspace(*h.studio);
        auto* stage = qobject_cast<DeviceChooserStage*>(workspace.stage());
        ASSERT_TRUE(stage);
        // This first picture is thrown away. It starts the layout whose later steps the event loop
        // then finishes, and the second render is the one saved.
        test::renderWorkspace(workspace);
        // The area lays out again and shows or hides its bar on later turns of the event loop, before a frame.
        QCoreApplication::processEvents();
        EXPECT_TRUE(test::renderWorkspace(workspace).save(kFolder + QStringLiteral("/chooser-%1.png").arg(count)));
        EXPECT_EQ(stage->scrollArea()->verticalScrollBar()->value(), 0);
        EXPECT_EQ(stage->scrollArea()->verticalScrollBar()->maximum(), 0) << "a scroll range below the last row";
        EXPECT_FALSE(stage->scrollArea()->verticalScrollBar()->isVisibleTo(stage));
        QWidget* viewport = stage->scrollArea()->viewport();
        for (QWidget* row : stage->rowButtons()) {
            // The row's rectangle in viewport coordinates; a row cut off at either edge would not
            // be contained.
            const QRect inViewport(row->mapTo(viewport, QPoint(0, 0)), row->size());
            EXPECT_TRUE(viewport->rect().contains(inViewport)) << inViewport.y() << "+" << inViewport.height();
            // Of the 52 points counted for a row, the button itself takes 44, which leaves 8.
            EXPECT_EQ(inViewport.height(), 44);
        }
    }
}
