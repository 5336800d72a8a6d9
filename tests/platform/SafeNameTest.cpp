/*
 * Checks that bareFileName keeps only what follows the last slash and returns nothing when that
 * part cannot serve as a name.
 */
#include "platform/SafeName.h"

#include <gtest/gtest.h>

using glimmet::bareFileName;

TEST(SafeName, ReducesToTheLastComponentAndRefusesTheStoresOwnNames) {
    // The path is cut first and judged afterwards: "x/.." becomes ".." and is refused, as is
    // "sub/Shared". "dir/" leaves an empty name and does not fall back to "dir". Reserved names
    // match by case, so "shelf.json" passes.
    const struct {
        const char* input;
        std::optional<QString> expected;
    } cases[] = {
        {"a.png", QStringLiteral("a.png")},
        {"../../etc/passwd", QStringLiteral("passwd")},
        {"/abs/path/b.mp4", QStringLiteral("b.mp4")},
        {"dir/", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {"x/..", std::nullopt},
        {"Shelf.json", std::nullopt},
        {"sub/Shared", std::nullopt},
        {"Rendered", std::nullopt},
        {"shelf.json", QStringLiteral("shelf.json")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bareFileName(QString::fromUtf8(c.input)), c.expected) << c.input;
    }
    // A null character would end the name early in C file calls, turning this one into "a".
    EXPECT_EQ(bareFileName(QStringLiteral("a") + QChar(0) + QStringLiteral("b")), std::nullopt);
    // Half a surrogate pair would reach the disk as "?", another file's name; a whole pair is a name.
    EXPECT_EQ(bareFileName(QStringLiteral("a") + QChar(0xd83d) + QStringLiteral(".png")), std::nullopt);
    EXPECT_EQ(bareFileName(QChar(0xdc00) + QStringLiteral("b.png")), std::nullopt);
    EXPECT_EQ(bareFileName(QStringLiteral("x/") + QString::fromUtf8("😀.png")), QString::fromUtf8("😀.png"));
}
