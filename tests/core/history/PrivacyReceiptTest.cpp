#include "core/history/PrivacyReceipt.h"

#include <gtest/gtest.h>

using namespace lumavert;
using PrivacyReceipt::AudioKept;
using PrivacyReceipt::Lines;

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);
const QString gemini = QStringLiteral("generativelanguage.googleapis.com");

SentItem upload(const QString& host = gemini)
{
    return SentItem(SentItem::Kind::audioUpload, host, QStringLiteral("gemini-2.5-flash"),
        QStringLiteral("transcribe"));
}

SentItem text(const QString& purpose, int words)
{
    SentItem item(SentItem::Kind::text, gemini, QStringLiteral("gemini-2.5-flash"), purpose);
    item.textWords = words;
    return item;
}

Lines linesOf(
    std::vector<SentItem> items, bool partial = false, AudioKept audio = AudioKept::forDays(7))
{
    return PrivacyReceipt::lines(DictationReceipt(std::move(items), partial), audio, english);
}

} // namespace

TEST(PrivacyReceipt, FormsByReceipt)
{
    const Lines none {
        { "No receipt: this dictation was made before Lumavert recorded what it sends." }, {}
    };
    EXPECT_EQ(PrivacyReceipt::lines(std::nullopt, AudioKept::untilDeleted(), english), none);
    EXPECT_EQ(linesOf({}), none);

    const QStringList offlineKept { "Typed with on-device speech", "Window text", "Clipboard",
        "App name", "Recording (until you delete it)", "This history" };
    DictationReceipt onDevice({ text("polish", 3) }, true, QStringLiteral("on-device/en_US"));
    EXPECT_EQ(PrivacyReceipt::lines(onDevice, AudioKept::untilDeleted(), english),
        (Lines { { "Nothing was sent: there was no internet, so this was typed on your "
                   "computer" },
            offlineKept }));

    SentItem stream(SentItem::Kind::audioStream, QStringLiteral("lumavert"), QStringLiteral("live"),
        QStringLiteral("transcribe"));
    onDevice.items = { upload(), upload(), stream, upload() };
    EXPECT_EQ(PrivacyReceipt::lines(onDevice, AudioKept::untilDeleted(), english).sent,
        (QStringList { "Tried to send your audio to Google Gemini, but the connection failed",
            "Tried to send your audio to Lumavert's servers, but the connection "
            "failed" }));
}

TEST(PrivacyReceipt, UploadWithWordsAndTitleHints)
{
    SentItem item = upload();
    item.vocabularyTerms = 12;
    item.hints = QStringList { "Zoë", "Kubernetes", "Lisbon" };
    item.hintSources = QStringList { "title", "title", "title" };
    EXPECT_EQ(linesOf({ item }),
        (Lines { { "Your audio → Google Gemini, uploaded", "  with 12 spelling words from Words",
                     "  with 3 spelling hints from the window title" },
            { "Window text (only the hints went)", "Clipboard", "App name",
                "Recording (deleted in 7 days)", "This history" } }));
}

TEST(PrivacyReceipt, HeadlinesPerKindAndPurpose)
{
    SentItem organize = text("organize+polish", 42);
    organize.times = 2;
    SentItem edit = text("voice edit", 4);
    edit.selectionWords = 1;
    SentItem agent = text("agent form", 1);
    SentItem agentWithSelection = text("agent", 0);
    agentWithSelection.selectionWords = 9;
    agentWithSelection.searched = true;
    SentItem learn = text("learn words", 5);
    SentItem stream(SentItem::Kind::audioStream, QStringLiteral("live.example.org"),
        QStringLiteral("live"), QStringLiteral("transcribe"));
    stream.searched = true;
    stream.times = 1;
    SentItem translate = text("polish+translate", 2);
    SentItem three = text("organize+polish+translate", 2);

    const std::pair<SentItem, const char*> table[] = {
        { organize,
            "The text (42 words) → Google Gemini, to lay out your prompt and polish it (sent 2 "
            "times)" },
        { edit, "Your selected text (1 word) and what you said → Google Gemini, to edit it" },
        { agent, "What you said (1 word) → Google Gemini, for Lumavert to act on" },
        { agentWithSelection,
            "What you said (0 words) and your selected text (9 words) → Google Gemini, for "
            "Lumavert to act on (with Google Search)" },
        { learn, "The text (5 words) → Google Gemini, to learn words" },
        { stream, "Your audio → live.example.org, streamed while you spoke" },
        { translate,
            "The text (2 words) → Google Gemini, to polish it and write it in another language" },
        { three,
            "The text (2 words) → Google Gemini, to lay out your prompt, polish it, and write it "
            "in another language" },
        { text("Agent", 3), "The text (3 words) → Google Gemini, to Agent" },
    };
    for (const auto& [item, expected] : table)
        EXPECT_EQ(linesOf({ item }).sent.first(), QString::fromUtf8(expected));
}

TEST(PrivacyReceipt, ScreenDetailsAndKeptLines)
{
    SentItem agent = text("agent", 6);
    agent.screenChars = 1234;
    agent.screenshots = 2;
    agent.spellingPairs = 1;
    agent.windowNames = 2;
    Lines result = linesOf({ agent });
    EXPECT_EQ(result.sent,
        (QStringList { "What you said (6 words) → Google Gemini, for Lumavert to act on",
            "  with 2 spelling hints from the window", "  with 1 spelling rule",
            "  with 1,234 characters of text from the window (the conversation "
            "and around your cursor)",
            "  with screenshots of your 2 screens (never saved)" }));
    EXPECT_EQ(result.kept,
        (QStringList { "Clipboard", "App name", "Recording (deleted in 7 days)", "This history" }));

    SentItem titleOnly = text("ask", 8);
    titleOnly.windowTitle = true;
    titleOnly.screenshots = 1;
    result = linesOf({ titleOnly }, false, AudioKept::notKept());
    EXPECT_EQ(result.sent,
        (QStringList { "The text (8 words) → Google Gemini, to answer your question",
            "  with the app's name and window title",
            "  with a screenshot of your screen (never saved)" }));
    EXPECT_EQ(result.kept, (QStringList { "Clipboard", "No recording kept", "This history" }));
}

TEST(PrivacyReceipt, EdgeItemsCarryTheAccountOnce)
{
    SentItem edge(SentItem::Kind::audioUpload, QStringLiteral("lumavert"),
        QStringLiteral("lumavert-edge"), QStringLiteral("transcribe"));
    edge.signedIn = true;
    edge.appIdentifier = true;
    edge.selectionWords = 3;
    SentItem finish(SentItem::Kind::text, QStringLiteral("lumavert"), QStringLiteral("edge"),
        QStringLiteral("polish"));
    finish.signedIn = true;
    finish.textWords = 10;
    const Lines result = linesOf({ edge, finish }, true, AudioKept::deleted());
    EXPECT_EQ(result.sent,
        (QStringList { "Your audio → Lumavert's servers, uploaded",
            "  with your selected text (3 words)", "  with the app's identifier",
            "The text (10 words) → Lumavert's servers, to polish it", "  signed in as you",
            "Earlier sends of this dictation weren't recorded (it was made "
            "before receipts)." }));
    EXPECT_EQ(result.kept,
        (QStringList { "Window text", "Clipboard", "Recording deleted", "This history" }));
}

TEST(PrivacyReceipt, SmallPhrases)
{
    EXPECT_EQ(PrivacyReceipt::wordCount(1), QStringLiteral("1 word"));
    EXPECT_EQ(PrivacyReceipt::wordCount(0), QStringLiteral("0 words"));
    EXPECT_EQ(PrivacyReceipt::audioLine(AudioKept::forDays(1)),
        QStringLiteral("Recording (deleted in 1 day)"));
    EXPECT_EQ(PrivacyReceipt::purposeText(QStringLiteral("+"), english), QString());
    EXPECT_EQ(PrivacyReceipt::purposeText(QStringLiteral("reply+dictated reply"), english),
        QStringLiteral("write your reply and write a reply to the message"));
    // Under the C locale (LANG=C) the purposes still read as English.
    for (const QLocale& locale : { english, QLocale::c() }) {
        EXPECT_EQ(PrivacyReceipt::purposeText(QStringLiteral("reply+dictated reply"), locale),
            QStringLiteral("write your reply and write a reply to the message"));
        EXPECT_EQ(PrivacyReceipt::purposeText(QStringLiteral("translate+organize+polish"), locale),
            QStringLiteral("write it in another language, lay out your prompt, and polish it"));
    }
    EXPECT_EQ(
        PrivacyReceipt::hintsPhrase({ "a", "b", "c" }, QStringList { "window", "window", "code" }),
        QStringLiteral("3 spelling hints from this window and the open project"));
    EXPECT_EQ(PrivacyReceipt::hintsPhrase({ "a", "b" }, QStringList { "field" }),
        QStringLiteral("2 spelling hints from what you're writing and the window title"));
    EXPECT_EQ(PrivacyReceipt::hintsPhrase({ "a" }, QStringList { "elsewhere" }),
        QStringLiteral("1 spelling hint from the window"));
    EXPECT_EQ(PrivacyReceipt::serviceName(QStringLiteral("unknown")), QStringLiteral("unknown"));
    EXPECT_EQ(PrivacyReceipt::serviceName(QStringLiteral("edge.lumavert.ai")),
        QStringLiteral("Lumavert's servers"));
    EXPECT_EQ(PrivacyReceipt::serviceName(QStringLiteral("Lumavert")), QStringLiteral("Lumavert"));
    EXPECT_EQ(PrivacyReceipt::serviceName(QStringLiteral("eu-googleapis.com.example")),
        QStringLiteral("eu-googleapis.com.example"));
    EXPECT_EQ(AudioKept::forDays(3), AudioKept::forDays(3));
    EXPECT_NE(AudioKept::forDays(3), AudioKept::forDays(4));
    EXPECT_NE(AudioKept::untilDeleted(), AudioKept::deleted());
}
