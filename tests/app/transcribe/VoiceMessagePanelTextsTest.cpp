#include "app/transcribe/VoiceMessagePanelTexts.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

namespace Texts = VoiceMessagePanelTexts;
using Stage = ImportQueue::Stage;

QString isolated(const QString& speaker)
{
    return QChar(Texts::firstStrongIsolate) + speaker + QChar(Texts::popDirectionalIsolate);
}

Meeting message(const std::optional<QString>& source = std::nullopt,
    const std::optional<QString>& language = std::nullopt,
    Meeting::Status status = Meeting::Status::ready())
{
    Meeting meeting;
    meeting.id = QUuid::createUuid();
    meeting.duration = 42;
    meeting.status = status;
    meeting.sourceName = source;
    meeting.spokenLanguage = language;
    meeting.transcript = { { QStringLiteral("Speaker 1"), QStringLiteral("Hello there"), 0.0 } };
    return meeting;
}

PanelMessage entry(const Meeting& meeting, const QString& text = QString())
{
    return { meeting, text.isEmpty() ? meeting.transcript.front().text : text, "en-US" };
}

struct DirectionCase
{
    const char* name;
    QString text;
    bool rightToLeft;
};

TEST(VoiceMessagePanelTextsTest, ParagraphDirectionFollowsTheFirstLetter)
{
    const DirectionCase cases[] = {
        { "digits then Arabic", QStringLiteral("12, ") + QString::fromUtf8("مرحبا"), true },
        { "digits then Latin", QStringLiteral("12, hello"), false },
        { "isolated Hebrew speaker, English text",
            isolated(QString::fromUtf8("דוד")) + QStringLiteral(": Hello there"), true },
        { "isolated English speaker, Arabic text",
            isolated(QStringLiteral("Sam")) + QStringLiteral(": ") + QString::fromUtf8("مرحبا"),
            false },
        { "Hebrew alef", QString(QChar(0x05D0)), true },
        { "Arabic presentation form", QString(QChar(0xFE8D)), true },
        { "last of the presentation forms", QString(QChar(0xFEFC)), true },
        { "Devanagari", QString(QChar(0x0905)), false },
        { "Armenian, just below Hebrew", QString(QChar(0x0561)), false },
        { "empty", QString(), false },
        { "digits and punctuation only", QStringLiteral("12:30 — !?"), false },
    };
    for (const auto& test : cases)
        EXPECT_EQ(Texts::startsRightToLeft(test.text), test.rightToLeft) << test.name;
}

TEST(VoiceMessagePanelTextsTest, CardTitleAndDetails)
{
    EXPECT_EQ(Texts::cardTitle(message(), std::nullopt), "Voice message");
    EXPECT_EQ(Texts::cardTitle(message(QStringLiteral("Memo.opus")), 2), "2. Memo.opus");

    EXPECT_EQ(Texts::detailsLine(message()), "42 sec");
    EXPECT_EQ(
        Texts::detailsLine(message(std::nullopt, QStringLiteral("es-419"))), "42 sec · Spanish");
}

TEST(VoiceMessagePanelTextsTest, ProgressTextNeverCountsParts)
{
    const std::pair<std::optional<Stage>, const char*> cases[] = {
        { std::nullopt, "Transcribing…" },
        { Stage::transcribing(3, 5), "Transcribing…" },
        { Stage::of(Stage::Case::waiting), "Waiting for the file before it…" },
        { Stage::of(Stage::Case::reading), "Reading the file…" },
        { Stage::of(Stage::Case::matching), "Transcribing…" },
        { Stage::of(Stage::Case::naming), "Transcribing…" },
        { Stage::of(Stage::Case::writing), "Transcribing…" },
    };
    for (const auto& [stage, text] : cases)
        EXPECT_EQ(Texts::progressText(stage), QString::fromUtf8(text));
}

TEST(VoiceMessagePanelTextsTest, TranscriptIsOneParagraphForOneSpeakerAndLabelledForSeveral)
{
    const std::vector<Meeting::Segment> one
        = { { "Speaker 1", "Hello", 0.0 }, { "Speaker 1", "there.", 2.0 } };
    EXPECT_EQ(Texts::transcriptBlock(one), (Texts::TranscriptBlock { false, { "Hello there." } }));

    const std::vector<Meeting::Segment> mixed
        = { { "Speaker 1", "Hello", 0.0 }, { "", "Who is this?", 2.0 } };
    const Texts::TranscriptBlock block = Texts::transcriptBlock(mixed);
    EXPECT_TRUE(block.perSpeaker);
    EXPECT_EQ(block.paragraphs,
        QStringList({ isolated("Speaker 1") + ": Hello", isolated("") + ": Who is this?" }));

    EXPECT_EQ(Texts::transcriptBlock({}), (Texts::TranscriptBlock { false, { "" } }));
}

TEST(VoiceMessagePanelTextsTest, PanelTitleAndNumbers)
{
    EXPECT_EQ(Texts::panelTitle(0), "Voice message");
    EXPECT_EQ(Texts::panelTitle(1), "Voice message");
    EXPECT_EQ(Texts::panelTitle(3), "3 voice messages");

    const std::vector<PanelMessage> single = { entry(message()) };
    EXPECT_EQ(Texts::numberOf(single, 0), std::nullopt);
    const std::vector<PanelMessage> three
        = { entry(message()), entry(message()), entry(message()) };
    EXPECT_EQ(Texts::numberOf(three, 0), 1);
    EXPECT_EQ(Texts::numberOf(three, 2), 3);
    // The same record twice is numbered by its first place.
    const std::vector<PanelMessage> twice = { three[0], three[1], three[0] };
    EXPECT_EQ(Texts::numberOf(twice, 2), 1);
}

TEST(VoiceMessagePanelTextsTest, TranslateAllNeedsSeveralReadyMessagesInAnotherLanguage)
{
    VoiceMessagePanelState state;
    state.translationTarget = QStringLiteral("en-GB");
    state.messages = { entry(message({}, QStringLiteral("en-US"))),
        entry(message({}, QStringLiteral("en_AU.UTF-8"))) };
    EXPECT_FALSE(Texts::offersTranslateAll(state)) << "both are English";

    state.messages[1].meeting.spokenLanguage = QStringLiteral("de-DE");
    EXPECT_TRUE(Texts::offersTranslateAll(state));

    VoiceMessagePanelState unknown = state;
    unknown.messages[1].meeting.spokenLanguage.reset();
    unknown.messages[0].meeting.spokenLanguage = QStringLiteral("en-US");
    EXPECT_TRUE(Texts::offersTranslateAll(unknown)) << "no language always differs";

    VoiceMessagePanelState asked = state;
    asked.translations[state.messages[0].meeting.id] = { PanelWork::Case::working, {} };
    EXPECT_FALSE(Texts::offersTranslateAll(asked));

    VoiceMessagePanelState busy = state;
    busy.messages[0].meeting.status = Meeting::Status::processing();
    EXPECT_FALSE(Texts::offersTranslateAll(busy));

    VoiceMessagePanelState one = state;
    one.messages.pop_back();
    one.messages[0].meeting.spokenLanguage = QStringLiteral("de-DE");
    EXPECT_FALSE(Texts::offersTranslateAll(one));
}

TEST(VoiceMessagePanelTextsTest, DefaultOpenerOfferOnlyForReadyVoiceNotesWithNoReplyUnderWay)
{
    VoiceMessagePanelState state;
    state.offerDefault = true;
    state.messages = { entry(message(QStringLiteral("Memo.OGG"))) };
    EXPECT_TRUE(Texts::offersDefaultOpener(state));

    const auto without = [&state](auto change) {
        VoiceMessagePanelState changed = state;
        change(changed);
        return Texts::offersDefaultOpener(changed);
    };
    EXPECT_FALSE(without([](auto& s) { s.offerDefault = false; }));
    EXPECT_FALSE(without([](auto& s) { s.messages[0].meeting.sourceName = "Memo.m4a"; }));
    EXPECT_FALSE(without([](auto& s) { s.messages[0].meeting.sourceName.reset(); }));
    EXPECT_FALSE(
        without([](auto& s) { s.messages[0].meeting.status = Meeting::Status::processing(); }));
    EXPECT_FALSE(without([](auto& s) { s.reply.state = PanelReply::Case::listening; }));
    EXPECT_FALSE(without([](auto& s) { s.replyInstruction = "Say yes"; }));

    for (const char* name : { "a.opus", "b.oga", "c.ogg", "d.Opus" })
        EXPECT_TRUE(Texts::isVoiceNote(QString::fromLatin1(name))) << name;
    for (const char* name : { "a.m4a", "ogg", "a.ogg.txt", "" })
        EXPECT_FALSE(Texts::isVoiceNote(QString::fromLatin1(name))) << name;
}

TEST(VoiceMessagePanelTextsTest, ComposerShowsOnceAReplyIsUnderWayOrTyped)
{
    VoiceMessagePanelState state;
    EXPECT_FALSE(Texts::showsComposer(state));
    state.replyInstruction = QStringLiteral("x");
    EXPECT_TRUE(Texts::showsComposer(state));
    state.replyInstruction.clear();
    for (const auto reply : { PanelReply::Case::listening, PanelReply::Case::writing,
             PanelReply::Case::done, PanelReply::Case::failed }) {
        state.reply.state = reply;
        EXPECT_TRUE(Texts::showsComposer(state));
    }
}

TEST(VoiceMessagePanelTextsTest, LanguageChoicesKeepFirstOccurrencesUpToForty)
{
    EXPECT_EQ(Texts::languageChoices({ "fr-FR", "en-US", "fr-FR" }, { "de-DE", "en-US", "fr-CA" }),
        QStringList({ "fr-FR", "en-US", "de-DE", "fr-CA" }));
    QStringList many;
    for (int index = 0; index < 60; ++index)
        many.append(QStringLiteral("x%1").arg(index));
    const QStringList kept = Texts::languageChoices({ "fa-IR" }, many);
    ASSERT_EQ(kept.size(), 40);
    EXPECT_EQ(kept.front(), "fa-IR");
    EXPECT_EQ(kept.back(), "x38");
}

TEST(VoiceMessagePanelTextsTest, CopyTextTakesShownDoneTranslationsAndTranscriptsElse)
{
    VoiceMessagePanelState state;
    const Meeting first = message();
    const Meeting second = message();
    state.messages = { entry(first, "Hola"), entry(second, "Adiós") };
    state.translations[first.id] = { PanelWork::Case::done, QStringLiteral("Hello") };
    state.translations[second.id] = { PanelWork::Case::failed, QStringLiteral("It failed.") };

    EXPECT_EQ(Texts::copyText(state), "Hola\n\nAdiós") << "translations are not shown";
    state.showingTranslation = true;
    EXPECT_EQ(Texts::copyText(state), "Hello\n\nAdiós");
    EXPECT_EQ(Texts::transcriptText(state), "Hola\n\nAdiós");
    EXPECT_TRUE(Texts::anyTranslationDone(state));
    state.translations[first.id].state = PanelWork::Case::working;
    EXPECT_FALSE(Texts::anyTranslationDone(state));
}

TEST(VoiceMessagePanelTextsTest, ReplyHintNamesTheReplyLanguage)
{
    VoiceMessagePanelState state;
    state.replyLanguage = QStringLiteral("fa-IR");
    EXPECT_EQ(Texts::replyHint(state),
        QString::fromUtf8(
            "Lumavert writes it in Persian, as you. Leave it empty for a short answer."));
    state.reply.state = PanelReply::Case::writing;
    EXPECT_EQ(Texts::replyHint(state), QString::fromUtf8("Writing your reply in Persian…"));
}

} // namespace
} // namespace lumavert
