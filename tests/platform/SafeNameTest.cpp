#include "platform/SafeName.h"

#include <gtest/gtest.h>

using glimmet::bareFileName;

TEST(SafeName, ReducesToTheLastComponentAndRefusesTheStoresOwnNames) {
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
    EXPECT_EQ(bareFileName(QStringLiteral("a") + QChar(0) + QStringLiteral("b")), std::nullopt);
}
