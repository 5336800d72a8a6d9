/*
 * Checks how the names of files kept beside a capture are derived from the capture's own name, and
 * how such names are recognized again. A derivation gives an optional name, empty where the input
 * or the outcome would not be acceptable.
 */
#include "store/CaptureNames.h"

#include <gtest/gtest.h>

using namespace glimmet;

TEST(CaptureNames, NamesBesideACapture) {
    // Parsed from lower case on purpose: the names below must carry the UUID in upper case and
    // without braces.
    const QUuid take = QUuid::fromString(QStringLiteral("6f9619ff-8b86-d011-b42d-00cf4fc964ff"));
    EXPECT_EQ(captureNames::sidecarName(QStringLiteral("a.png")), QStringLiteral("a.json"));
    EXPECT_EQ(captureNames::sidecarName(QStringLiteral("a.mp4")), QStringLiteral("a.json"));
    // Only the last extension is replaced, so a.b.png keeps its inner dot.
    EXPECT_EQ(captureNames::sidecarName(QStringLiteral("a.b.png")), QStringLiteral("a.b.json"));
    EXPECT_EQ(captureNames::stillFrameMovieName(QStringLiteral("a.png")), QStringLiteral("a.png.mp4"));
    const QString voice = captureNames::voiceTakeName(QStringLiteral("a.mp4"), take).value();
    EXPECT_EQ(voice, QStringLiteral("a-voice-6F9619FF-8B86-D011-B42D-00CF4FC964FF.wav"));
    EXPECT_TRUE(captureNames::isVoiceTakeOf(voice, QStringLiteral("a.mp4")));
    // A take is matched by the capture's stem, so a still and a movie both named `a` accept it,
    // while `ab` does not.
    EXPECT_TRUE(captureNames::isVoiceTakeOf(voice, QStringLiteral("a.png")));
    EXPECT_FALSE(captureNames::isVoiceTakeOf(voice, QStringLiteral("ab.mp4")));
    // What follows "-voice-" must be a UUID; "x" is not.
    EXPECT_FALSE(captureNames::isVoiceTakeOf(QStringLiteral("a-voice-x.wav"), QStringLiteral("a.mp4")));
}

TEST(CaptureNames, RendersAndExportFolders) {
    const QUuid rev = QUuid::fromString(QStringLiteral("6f9619ff-8b86-d011-b42d-00cf4fc964ff"));
    EXPECT_EQ(captureNames::renderedName(QStringLiteral("a.mp4"), rev),
              QStringLiteral("a.mp4-6F9619FF-8B86-D011-B42D-00CF4FC964FF.mp4"));
    // Without a revision there is nothing to tell apart, so the capture's own name is the answer.
    EXPECT_EQ(captureNames::renderedName(QStringLiteral("a.mp4"), std::nullopt), QStringLiteral("a.mp4"));
    EXPECT_TRUE(captureNames::isRenderOf(QStringLiteral("a.mp4"), QStringLiteral("a.mp4")));
    // The part after the dash is not checked to be a UUID here, unlike for voice takes. The dash
    // itself is required, which is why a.mp4x is refused.
    EXPECT_TRUE(captureNames::isRenderOf(QStringLiteral("a.mp4-X.mp4"), QStringLiteral("a.mp4")));
    EXPECT_FALSE(captureNames::isRenderOf(QStringLiteral("a.mp4x"), QStringLiteral("a.mp4")));
    EXPECT_EQ(captureNames::exportFolderName(rev), QStringLiteral("6F9619FF-8B86-D011-B42D-00CF4FC964FF"));
}

// A derived name that would land on the store's own files, or outside the folder, is no name at all.
TEST(CaptureNames, DerivesNothingThatIsNotABareNameItself) {
    const QUuid rev = QUuid::createUuid();
    // Each of these would give Shelf.json as its sidecar.
    for (const char* capture : {"Shelf", "Shelf.png", "Shelf.mp4"})
        EXPECT_EQ(captureNames::sidecarName(QLatin1String(capture)), std::nullopt) << capture;
    for (const char* capture : {"", ".", "..", "../a.png", "Shelf.json", "Shared", "Rendered"}) {
        const QString name = QLatin1String(capture);
        EXPECT_EQ(captureNames::sidecarName(name), std::nullopt) << capture;
        EXPECT_EQ(captureNames::stillFrameMovieName(name), std::nullopt) << capture;
        EXPECT_EQ(captureNames::voiceTakeName(name, rev), std::nullopt) << capture;
        EXPECT_EQ(captureNames::renderedName(name, rev), std::nullopt) << capture;
        EXPECT_EQ(captureNames::renderedName(name, std::nullopt), std::nullopt) << capture;
    }
    // Only the exact result Shelf.json is reserved; one more suffix makes it an ordinary name.
    EXPECT_EQ(captureNames::sidecarName(QStringLiteral("Shelf.json.png")), QStringLiteral("Shelf.json.json"));
}
