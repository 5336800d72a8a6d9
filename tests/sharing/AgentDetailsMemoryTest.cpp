#include "sharing/AgentDetails.h"
#include "store/ClipTimeline.h"
#include "support/FfmpegRun.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/resource.h>

using namespace glimmet;

namespace {

long peakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

}  // namespace

// Three marks first, then sixty on the same kind of recording: a page holds three marks, so the
// second run must not need more memory than the first, give or take the allocators. Sixty marks need
// 180 distinct frames of 13 MB each; held all at once they would take over 2 GB more.
TEST(AgentDetailsMemory, ARecordingWithManyMarksHoldsOnlyOnePagesFrames) {
    TempFolder temp;
    QDir().mkpath(temp.file("Shared"));
    const QString few = temp.file("few.mp4"), many = temp.file("many.mp4");
    const QString error = runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1280x2560:rate=30", "-t", "3", "-pix_fmt",
                                     "yuv420p", "-c:v", "libx264", "-preset", "ultrafast", few});
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(QFile::copy(few, many));
    const auto markEvenly = [](const QString& movie, int count) {
        ClipTimeline timeline;
        for (int i = 0; i < count; ++i) {
            ClipTimeline::Mark mark;
            mark.samples.append({{0.1 + 0.8 * i / count, 0.5}, 0.3 + 2.4 * i / count});
            timeline.marks.append(mark);
        }
        return timeline.save(movie).ok();
    };
    ASSERT_TRUE(markEvenly(few, 3));
    constexpr int kMarks = 60;
    ASSERT_TRUE(markEvenly(many, kMarks));

    const Result<AgentDetails> onePage = AgentDetails::make(few, temp.file("Shared/Glim-1-01-marked.mp4"));
    ASSERT_TRUE(onePage.ok()) << onePage.failure().message.toStdString();
    const long afterOnePage = peakResidentMegabytes();
    const Result<AgentDetails> details = AgentDetails::make(many, temp.file("Shared/Glim-2-01-marked.mp4"));
    ASSERT_TRUE(details.ok()) << details.failure().message.toStdString();
    EXPECT_EQ(details->files.size(), kMarks / 3);
    EXPECT_EQ(details->references.size(), 1 + kMarks / 3 + kMarks);
    EXPECT_LT(peakResidentMegabytes() - afterOnePage, 512) << afterOnePage;
}
