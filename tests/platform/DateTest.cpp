/*
 * Checks conversions between Unix seconds, QDateTime and a Date that counts seconds, fractions
 * included, from 2001-01-01 00:00 UTC.
 */
#include "platform/Date.h"

#include <gtest/gtest.h>

using glimmet::Date;

TEST(Date, CountsFromTheReferenceDate) {
    EXPECT_DOUBLE_EQ(Date::fromUnixSeconds(978307200.0).sinceReference, 0.0);
    const QDateTime y2001 = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_DOUBLE_EQ(Date::fromDateTime(y2001.addSecs(90)).sinceReference, 90.0);
    EXPECT_EQ(Date{90.5}.toDateTime(), y2001.addMSecs(90500));
}
