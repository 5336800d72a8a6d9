/*
 * Pins the retention choices to their stored strings, their lengths in seconds and their listed
 * order, and checks that an unknown string gives no choice.
 */
#include "store/CaptureRetention.h"

#include <gtest/gtest.h>

using namespace glimmet;

TEST(CaptureRetention, CasesRawValuesAndPeriods) {
    struct Row {
        CaptureRetention retention;
        const char* raw;
        std::optional<double> period;
    };
    // Periods are whole days of 86400 seconds, so seven days is 7 × 86400 = 604800. Forever has no
    // period at all, which callers must handle apart from a number.
    const Row rows[] = {{CaptureRetention::oneDay, "oneDay", 86400.0},
                        {CaptureRetention::sevenDays, "sevenDays", 604800.0},
                        {CaptureRetention::thirtyDays, "thirtyDays", 2592000.0},
                        {CaptureRetention::forever, "forever", std::nullopt}};
    QList<CaptureRetention> order;
    for (const Row& row : rows) {
        order.append(row.retention);
        EXPECT_EQ(retentionRawValue(row.retention), QLatin1String(row.raw));
        EXPECT_EQ(retentionFromRawValue(QLatin1String(row.raw)), row.retention);
        EXPECT_EQ(retentionPeriod(row.retention), row.period);
    }
    EXPECT_EQ(allCaptureRetentions(), order);
}

TEST(CaptureRetention, AnyOtherStringGivesNoCase) {
    // Matching is exact: case, a leading space or a bare number of days is enough to fail.
    for (const char* raw : {"", "Forever", "sevendays", "7", " oneDay", "never"}) {
        EXPECT_EQ(retentionFromRawValue(QLatin1String(raw)), std::nullopt) << raw;
    }
}
