#include "core/meetings/TranscriptImport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace lumavert;

namespace {

using Segment = Meeting::Segment;

std::vector<Segment> segmentsOf(const QString& text, const QString& extension = "txt")
{
    return TranscriptImport::parse(text, extension).segments;
}

} // namespace

TEST(TranscriptImport, Subtitles)
{
    struct Case
    {
        const char* name;
        QString text;
        QString extension;
        std::vector<Segment> segments;
    };
    const std::vector<Case> cases = {
        { "voice tag", "WEBVTT\n\n00:01.000 --> 00:02.000\n<v Alice>Hello</v>\n", "vtt",
            { { "Alice", "Hello", 1.0 } } },
        { "voice tag with a class",
            "WEBVTT\n\n00:01.000 --> 00:02.000\n<v.loud Alice Smith>Hi &amp; bye</v>", "",
            { { "Alice Smith", "Hi & bye", 1.0 } } },
        { "name and colon, CRLF and a BOM",
            u"\uFEFF1\r\n00:00:01,500 --> 00:00:03,000\r\nBob: Morning all\r\n"_qs, "SRT",
            { { "Bob", "Morning all", 1.5 } } },
        { "a web address is not a name",
            "1\n00:00:01,000 --> 00:00:02,000\nhttps://example.com is up\n", "srt",
            { { "Speaker", "https://example.com is up", 1.0 } } },
        { "a name with a digit is not a name", "1\n00:00:01,000 --> 00:00:02,000\nRoom 2: quiet\n",
            "srt", { { "Speaker", "Room 2: quiet", 1.0 } } },
        { "sound notes alone are dropped, with speech kept",
            "1\n00:00:01,000 --> 00:00:02,000\n[music]\n\n2\n00:00:30,000 --> "
            "00:00:31,000\n(laughs) "
            "sure\n",
            "srt", { { "Speaker", "(laughs) sure", 30.0 } } },
        { "merging within 20 s",
            "1\n00:00:00,000 --> 00:00:01,000\nA: one\n\n2\n00:00:19,900 --> 00:00:20,000\nA: "
            "two\n\n3\n"
            "00:00:39,900 --> 00:00:40,000\nA: three?\n\n4\n00:00:40,000 --> 00:00:41,000\nA: "
            "four\n",
            "srt", { { "A", "one two", 0.0 }, { "A", "three?", 39.9 }, { "A", "four", 40.0 } } },
        { "cue timing in the first six lines without an extension",
            "note\n00:01.000 --> 00:02.000\nHi there\n", "txt",
            { { "Speaker", "Hi there", 1.0 } } },
        { "timings without a fraction are skipped in a subtitle file",
            "WEBVTT\n\n00:01 --> 00:02\nHello\n", "vtt", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(segmentsOf(c.text, c.extension), c.segments) << c.name;

    // A long segment takes no more cues.
    QString srt;
    for (int i = 0; i < 3; ++i)
        srt += QStringLiteral("%1\n00:00:0%1,000 --> 00:00:0%1,500\nA: %2\n\n")
                   .arg(i)
                   .arg(QString(200, u'w'));
    EXPECT_EQ(segmentsOf(srt, "srt").size(), 2u);

    // The 400-character stop counts characters, not UTF-16 units.
    const QString faces = u"\U0001F600"_qs.repeated(300);
    const auto wide = segmentsOf("1\n00:00:01,000 --> 00:00:02,000\nA: " + faces
            + "\n\n2\n00:00:03,000 --> 00:00:04,000\nA: more\n",
        "srt");
    EXPECT_EQ(wide, (std::vector<Segment> { { "A", faces + " more", 1.0 } }));
}

TEST(TranscriptImport, TimestampedAndMarkdown)
{
    struct Case
    {
        const char* name;
        QString text;
        std::vector<Segment> segments;
    };
    const std::vector<Case> cases = {
        { "speaker headers", "Ann Lee  0:12\nHello there\nagain\n\nBo 1:02:03\nHi\n",
            { { "Ann Lee", "Hello there again", 12.0 }, { "Bo", "Hi", 3723.0 } } },
        { "a long sentence ending in a time is body",
            "Ann 0:01\nwe will all meet again at 0:30\nBo 0:40\nok\n",
            { { "Ann", "we will all meet again at 0:30", 1.0 }, { "Bo", "ok", 40.0 } } },
        { "one header is declined and read as Markdown", "Ann 0:12\nHello\n",
            { { "Speaker", "Ann 0:12 Hello", std::nullopt } } },
        { "bold names in bullets and bracketed times",
            "# Notes\n- **Ann:** Hello\n[1:05] Bo: Hi\nand more\n---\n* Cy: Bye\n",
            { { "Ann", "Hello", std::nullopt }, { "Bo", "Hi and more", 65.0 },
                { "Cy", "Bye", std::nullopt } } },
        { "prose becomes paragraphs",
            "# Title\nFirst line\nsecond line.\n\nAnother: paragraph here\nand one "
            "more\nand another\n",
            { { "Speaker", "First line second line.", std::nullopt },
                { "Speaker", "Another: paragraph here and one more and another", std::nullopt } } },
        { "a cue timing after the first six lines is not subtitles",
            "a\nb\nc\nd\ne\nf\n00:01.000 --> 00:02.000\nHi there\n",
            { { "Speaker", "a b c d e f 00:01.000 --> 00:02.000 Hi there", std::nullopt } } },
        { "empty", "", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(segmentsOf(c.text), c.segments) << c.name;
}

TEST(TranscriptImport, DurationAndTimes)
{
    const auto result = TranscriptImport::parse(
        "A 0:00\nhi\nB 1:00\nhello\nA 2:00\none two three four five six seven eight nine ten\n",
        "txt");
    EXPECT_EQ(result.duration, 124);
    EXPECT_EQ(TranscriptImport::parse("Ann: hi\nBo: yo\n", "md").duration, 0);
    EXPECT_EQ(TranscriptImport::parse("", "txt"), TranscriptImport::Result {});

    const std::vector<std::pair<QString, std::optional<double>>> times = {
        { "1:02:03,5", 3723.5 },
        { "2:05", 125 },
        { " 00:01.250 ", 1.25 },
        { "5", std::nullopt },
        { "1:2:3:4", std::nullopt },
        { "a:10", std::nullopt },
    };
    for (const auto& [text, seconds] : times)
        EXPECT_EQ(TranscriptImport::parseTime(text), seconds) << text.toStdString();
}

// Text from outside is bounded: a line built to make the patterns backtrack is read without
// them, and an import beyond the size cap is not read at all.
TEST(TranscriptImport, HostileAndOversizedInput)
{
    const QString hostile = QStringLiteral("<v x").repeated(50'000);
    const auto result
        = TranscriptImport::parse("1\n00:00:01,000 --> 00:00:02,000\n" + hostile, "srt");
    ASSERT_EQ(result.segments.size(), 1u);
    EXPECT_EQ(result.segments[0].speaker, "Speaker");
    EXPECT_EQ(result.segments[0].start, 1.0);

    EXPECT_EQ(TranscriptImport::parse(QString(TranscriptImport::maxBytes + 1, u'a'), "txt"),
        TranscriptImport::Result {});

    QTemporaryDir dir;
    const QString small = dir.filePath("talk.srt");
    {
        QFile file(small);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(u"Ann: caf\u00e9\n"_qs.toUtf8());
    }
    EXPECT_EQ(TranscriptImport::readFile(small), u"Ann: caf\u00e9\n"_qs);
    EXPECT_FALSE(TranscriptImport::readFile(dir.filePath("missing.srt")));
    EXPECT_FALSE(TranscriptImport::readFile(dir.path()));

    const QString big = dir.filePath("big.txt");
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(TranscriptImport::maxBytes + 1)); // sparse: takes no disk
    }
    EXPECT_FALSE(TranscriptImport::readFile(big));

    // A FIFO is refused, not waited on.
    const QString fifo = dir.filePath("pipe.vtt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(TranscriptImport::readFile(fifo));
}
