/*
 * Checks the text for byte counts at the points where rounding or the unit changes.
 */
#include "devices/wireless/ByteCountText.h"

#include <gtest/gtest.h>

using namespace glimmet;

TEST(ByteCountText, DecimalUnitsWithTheirDecimals) {
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {0, "Zero KB"},          {1, "1 byte"},
        {999, "999 bytes"},      {1000, "1 KB"},
        {1499, "1 KB"},          {1500, "2 KB"},
        {999499, "999 KB"},      {999500, "1 MB"},
        {1000000, "1 MB"},       {3157065, "3.2 MB"},
        {12345678, "12.3 MB"},   {999960000, "1 GB"},
        {2147483648, "2.15 GB"}, {1500000000000, "1.5 TB"},
    };
    // 999960000 bytes are 999.96 MB, which one decimal would round to 1000.0 MB, so "1 GB" is
    // expected.
    for (const auto& c : cases) EXPECT_EQ(fileByteCountText(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}
