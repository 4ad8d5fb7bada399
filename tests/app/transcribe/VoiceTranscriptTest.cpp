#include "app/transcribe/VoiceTranscript.h"

#include "tests/app/transcribe/KeptAudioFixture.h"

#include <QSignalSpy>
#include <QVariantMap>

namespace lumavert::test {
namespace {

using Segment = Meeting::Segment;
using Sentence = TranscriptTiming::TimedSentence;

// The transcript over a real player whose media plays nothing: the first segment has three
// sentences, the second one, the third none.
class VoiceTranscriptTest : public KeptAudioFixture
{
protected:
    void SetUp() override
    {
        KeptAudioFixture::SetUp();
        transcript.setContent(segments, sentences);
    }

    std::unique_ptr<TranscriptPlayer> player(bool withAudio)
    {
        const Meeting meeting
            = saved(item(Meeting::Kind::voiceMessage, Meeting::Status::ready(), 30));
        if (withAudio)
            put(meeting, QStringLiteral("audio.m4a"));
        auto made = std::make_unique<TranscriptPlayer>(meeting.id, playerServices());
        std::vector<double> starts;
        for (const Sentence& sentence : sentences)
            starts.push_back(sentence.start);
        made->cursor()->setStarts(starts);
        return made;
    }
    FakeMediaPlayback* playback() const { return media->last(); }

    std::vector<Segment> segments { { QStringLiteral("Ana"), QStringLiteral("One. Two. Three."),
                                        0.0 },
        { QStringLiteral("Ana"), QStringLiteral("Four."), 12.0 },
        { QStringLiteral("Ana"), QString(), 20.0 } };
    std::vector<Sentence> sentences { { 0, QStringLiteral("One."), 0, 4 },
        { 0, QStringLiteral("Two."), 4, 8 }, { 0, QStringLiteral("Three."), 8, 12 },
        { 1, QStringLiteral("Four."), 12, 20 } };
    VoiceTranscript transcript;
};

TEST_F(VoiceTranscriptTest, SeekLinksPlayOnlyAnExistingSentenceUnderTheExactScheme)
{
    struct Case
    {
        const char* url;
        int plays; // -1: discarded
    };
    const Case cases[] = {
        { "lumavert-seek://1", 1 },
        { "lumavert-seek://+2", 2 },
        { "lumavert-seek://0", 0 },
        { "lumavert-seek://-0", 0 },
        { "lumavert-seek://3", 3 },
        { "lumavert-seek://3/more?x#y", 3 },
        { "lumavert-seek://4", -1 },
        { "lumavert-seek://-1", -1 },
        { "lumavert-seek://2x", -1 },
        { "lumavert-seek://+", -1 },
        { "lumavert-seek://", -1 },
        { "lumavert-seek:2", -1 },
        { "lumavert-seek://99999999999999999999", -1 },
        { "LUMAVERT-SEEK://1", -1 },
        { "Lumavert-seek://1", -1 },
        { "https://1", -1 },
        { "1", -1 },
        { "", -1 },
    };
    auto audio = player(true);
    transcript.setPlayer(audio.get());
    for (const Case& c : cases) {
        audio->stop();
        audio->seek(29);
        const bool handled = transcript.openSeekLink(QString::fromLatin1(c.url));
        EXPECT_EQ(handled, c.plays >= 0) << c.url;
        if (c.plays >= 0) {
            EXPECT_TRUE(audio->playing()) << c.url;
            EXPECT_EQ(audio->time(), sentences[size_t(c.plays)].start) << c.url;
        } else {
            EXPECT_FALSE(audio->playing()) << c.url;
            EXPECT_EQ(audio->time(), 29) << c.url;
        }
    }
}

TEST_F(VoiceTranscriptTest, DecimalHostsWithinSixtyFourBits)
{
    EXPECT_EQ(VoiceTranscript::decimal(QStringLiteral("9223372036854775807")),
        std::optional<qint64>(std::numeric_limits<qint64>::max()));
    EXPECT_EQ(VoiceTranscript::decimal(QStringLiteral("-9223372036854775808")),
        std::optional<qint64>(std::numeric_limits<qint64>::min()));
    EXPECT_EQ(VoiceTranscript::decimal(QStringLiteral("9223372036854775808")), std::nullopt);
    EXPECT_EQ(VoiceTranscript::decimal(QStringLiteral("-9223372036854775809")), std::nullopt);
    EXPECT_EQ(VoiceTranscript::decimal(QStringLiteral("+-1")), std::nullopt);
    EXPECT_EQ(VoiceTranscript::decimal(QStringLiteral(" 1")), std::nullopt);
    EXPECT_EQ(VoiceTranscript::decimal(QStringLiteral("١")), std::nullopt) << "Arabic digits";
}

TEST_F(VoiceTranscriptTest, NamesShowOnlyWhenTwoDistinctSpeakersTalk)
{
    struct Case
    {
        std::vector<QString> speakers;
        bool shown;
    };
    const Case cases[] = {
        { {}, false },
        { { "Ana" }, false },
        { { "Ana", "Ana", "Ana" }, false },
        { { "", "" }, false },
        { { "Ana", "Ana", "Ben" }, true },
        { { "Ana", "" }, true },
        { { "Ana", "ana" }, true },
    };
    for (const Case& c : cases) {
        std::vector<Segment> said;
        for (const QString& speaker : c.speakers)
            said.push_back({ speaker, QStringLiteral("Hi."), std::nullopt });
        EXPECT_EQ(VoiceTranscript::showsSpeakerNames(said), c.shown)
            << QStringList(c.speakers.begin(), c.speakers.end()).join(u'|').toStdString();
    }
    EXPECT_FALSE(transcript.showsSpeakers());
    segments[2].speaker = QStringLiteral("Ben");
    QSignalSpy changes(&transcript, &VoiceTranscript::contentChanged);
    transcript.setContent(segments, sentences);
    EXPECT_TRUE(transcript.showsSpeakers()) << "one other name shows every paragraph's name";
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(VoiceTranscriptTest, ParagraphsAreTheirSentencesEachFollowedByASpace)
{
    const QVariantList paragraphs = transcript.paragraphs();
    ASSERT_EQ(paragraphs.size(), 3) << "one paragraph per segment, even without sentences";
    EXPECT_EQ(paragraphs[0].toMap()[QStringLiteral("text")].toString(),
        QStringLiteral("One. Two. Three. "));
    EXPECT_EQ(paragraphs[1].toMap()[QStringLiteral("text")].toString(), QStringLiteral("Four. "));
    EXPECT_EQ(paragraphs[2].toMap()[QStringLiteral("text")].toString(), QString());
    EXPECT_EQ(paragraphs[2].toMap()[QStringLiteral("speaker")].toString(), QStringLiteral("Ana"));

    // "One. Two. Three. ": a character, its sentence's trailing space and the end of the text.
    struct Case
    {
        int segment;
        int position;
        std::optional<int> sentence;
    };
    const Case cases[] = { { 0, 0, 0 }, { 0, 4, 0 }, { 0, 5, 1 }, { 0, 9, 1 }, { 0, 10, 2 },
        { 0, 17, 2 }, { 0, 18, std::nullopt }, { 0, -1, std::nullopt }, { 1, 0, 3 },
        { 2, 0, std::nullopt }, { 7, 0, std::nullopt } };
    for (const Case& c : cases)
        EXPECT_EQ(transcript.sentenceAt(c.segment, c.position), c.sentence)
            << c.segment << " at " << c.position;
}

TEST_F(VoiceTranscriptTest, AClickOnASentencePlaysFromItsStartOnlyWithAudio)
{
    auto silent = player(false);
    transcript.setPlayer(silent.get());
    EXPECT_FALSE(transcript.available());
    EXPECT_EQ(transcript.linkAt(0, 6), QString()) << "no links without audio";

    auto audio = player(true);
    transcript.setPlayer(audio.get());
    EXPECT_TRUE(transcript.available());
    const QString link = transcript.linkAt(0, 6);
    EXPECT_EQ(link, QStringLiteral("lumavert-seek://1"));
    EXPECT_TRUE(transcript.openSeekLink(link));
    EXPECT_TRUE(audio->playing());
    ASSERT_TRUE(playback());
    EXPECT_EQ(playback()->seeks.back(), 4);
}

TEST_F(VoiceTranscriptTest, TheSentenceHeardIsHighlightedOnlyWithAudioAndAnIndex)
{
    EXPECT_EQ(transcript.currentParagraph(), -1) << "no player";

    auto silent = player(false);
    transcript.setPlayer(silent.get());
    silent->cursor()->update(9);
    ASSERT_EQ(silent->cursor()->index(), 2);
    EXPECT_EQ(transcript.currentParagraph(), -1) << "no highlight without audio";

    auto audio = player(true);
    transcript.setPlayer(audio.get());
    EXPECT_EQ(transcript.currentParagraph(), -1) << "the index is unset";
    QSignalSpy moves(&transcript, &VoiceTranscript::currentChanged);
    audio->cursor()->update(9);
    EXPECT_GE(moves.count(), 1);
    EXPECT_EQ(transcript.currentParagraph(), 0);
    EXPECT_EQ(transcript.paragraphText(0).mid(
                  transcript.currentFrom(), transcript.currentTo() - transcript.currentFrom()),
        QStringLiteral("Three."));
    audio->cursor()->update(13);
    EXPECT_EQ(transcript.currentParagraph(), 1);
    EXPECT_EQ(transcript.currentFrom(), 0);
    EXPECT_EQ(transcript.currentTo(), 5);

    // An index past the sentences (starts of another transcript) shows nothing.
    audio->cursor()->setStarts({ 0, 4, 8, 12, 20, 25 });
    audio->cursor()->update(26);
    EXPECT_EQ(transcript.currentParagraph(), -1);
}

TEST_F(VoiceTranscriptTest, ThePageFollowsTheSentenceOnlyWhilePlaying)
{
    auto audio = player(true);
    transcript.setPlayer(audio.get());
    QSignalSpy follows(&transcript, &VoiceTranscript::followRequested);

    audio->cursor()->update(13);
    ASSERT_EQ(audio->cursor()->index(), 3);
    EXPECT_EQ(transcript.currentParagraph(), 1) << "paused: the highlight moves";
    EXPECT_EQ(follows.count(), 0) << "paused: no scroll";

    audio->play(0.0);
    playback()->tick(5);
    ASSERT_EQ(follows.count(), 1);
    EXPECT_EQ(follows.takeFirst().at(0).toInt(), 0);
    playback()->tick(6);
    EXPECT_EQ(follows.count(), 0) << "the same sentence does not scroll again";
    playback()->tick(12.5);
    ASSERT_EQ(follows.count(), 1);
    EXPECT_EQ(follows.takeFirst().at(0).toInt(), 1);

    // Indices outside the sentences do not scroll.
    audio->cursor()->setStarts({ 0, 4, 8, 12, 20, 25 });
    playback()->tick(26);
    EXPECT_EQ(follows.count(), 0);
    transcript.follow(std::nullopt);
    transcript.follow(-1);
    EXPECT_EQ(follows.count(), 0);
}

TEST_F(VoiceTranscriptTest, AMostlyRightToLeftParagraphIsMarked)
{
    segments = { { QStringLiteral("A"), QStringLiteral("مرحبا، كيف حالك OK?"), 0.0 },
        { QStringLiteral("B"), QStringLiteral("Hello سلام there"), 4.0 } };
    transcript.setContent(segments, TranscriptTiming::sentences(segments, 8));
    const QVariantList paragraphs = transcript.paragraphs();
    ASSERT_EQ(paragraphs.size(), 2);
    EXPECT_TRUE(paragraphs[0].toMap()[QStringLiteral("rightToLeft")].toBool());
    EXPECT_FALSE(paragraphs[1].toMap()[QStringLiteral("rightToLeft")].toBool());
}

} // namespace
} // namespace lumavert::test
