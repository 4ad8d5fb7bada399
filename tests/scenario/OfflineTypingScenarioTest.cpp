#include "tests/scenario/DictationScenario.h"

#include "core/finishing/TranscriptSanity.h"

namespace lumavert::test {
namespace {

QCoro::Task<std::optional<OnDeviceTranscript>> heardOnDevice(
    std::optional<OnDeviceTranscript> heard)
{
    co_return heard;
}

const QString note = QStringLiteral("No internet — typed on your computer");

// Every dictation fails to upload because the network is gone (the fake's fallback).
class OfflineTyping : public DictationScenario
{
protected:
    // The on-device engine hears `text` (none: it gives nothing back).
    void deviceHears(std::optional<QString> text)
    {
        onDeviceTranscribe = [this, text](QString path) {
            paths.push_back(path);
            speechAtCall
                = coordinator->session() ? coordinator->session()->speechSeconds : std::nullopt;
            std::optional<OnDeviceTranscript> heard;
            if (text)
                heard = OnDeviceTranscript { *text, QStringLiteral("whisper-small") };
            return heardOnDevice(heard);
        };
    }

    QString dictate()
    {
        make();
        const QString folder = press();
        release();
        return folder;
    }

    void expectKeptForRetry(const QString& folder)
    {
        EXPECT_TRUE(inserter->calls.empty());
        const auto meta = record(folder);
        ASSERT_TRUE(meta.has_value());
        EXPECT_EQ(meta->status, SessionMeta::Status::queuedForRetry);
        EXPECT_EQ(meta->errorCode, std::optional(QStringLiteral("offline")));
        EXPECT_FALSE(meta->onDeviceModel.has_value());
    }

    std::vector<QString> paths;
    std::optional<double> speechAtCall;
};

TEST_F(OfflineTyping, APlausibleTextIsTypedWithTheOfflineNote)
{
    deviceHears(QStringLiteral("  Running late, see you soon.\n"));
    const QString folder = dictate();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0], FileLayout::audioCAF(folder));
    ASSERT_EQ(inserter->calls.size(), 1u);
    EXPECT_EQ(inserter->calls[0].text, QStringLiteral("Running late, see you soon."));
    EXPECT_EQ(landing().note, std::optional(note));
    EXPECT_FALSE(landing().routed<SnippetText>());

    const auto meta = record(folder);
    ASSERT_TRUE(meta.has_value());
    EXPECT_EQ(meta->status, SessionMeta::Status::inserted);
    EXPECT_FALSE(meta->errorCode.has_value());
    EXPECT_EQ(meta->rawTranscript, std::optional(QStringLiteral("Running late, see you soon.")));
    EXPECT_EQ(meta->modelID, std::optional(QStringLiteral("whisper-small")));
    EXPECT_EQ(meta->onDeviceModel, std::optional(QStringLiteral("whisper-small")));
    ASSERT_TRUE(meta->sent.has_value());
    EXPECT_EQ(meta->sent->onDevice, std::optional(QStringLiteral("whisper-small")));
}

TEST_F(OfflineTyping, WhatCannotBeTypedIsKeptForTheRetry)
{
    struct Case
    {
        const char* name;
        std::optional<QString> heard;
        std::optional<QString> selection;
        bool onDevice = true;
        bool transcribes = true;
    };
    const std::vector<Case> cases = {
        { "nothing heard", std::nullopt, std::nullopt },
        { "blank text", QStringLiteral(" \n "), std::nullopt },
        { "a loop",
            QStringLiteral("thank you thank you thank you thank you thank you thank you "
                           "thank you thank you"),
            std::nullopt },
        { "text selected in the target", QStringLiteral("Fine."), QStringLiteral("old words"), true,
            false },
        { "no on-device recognition", QStringLiteral("Fine."), std::nullopt, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paths.clear();
        inserter->calls.clear();
        onDeviceTranscribe = nullptr;
        if (c.onDevice)
            deviceHears(c.heard);
        context = DictationContext {};
        selection = c.selection;
        const QString folder = dictate();
        EXPECT_EQ(paths.size(), c.transcribes ? 1u : 0u);
        expectKeptForRetry(folder);
        coordinator.reset();
    }
}

TEST_F(OfflineTyping, SyllablesBeyondWhatTheSpeechCouldHoldAreRejected)
{
    // Short, distinct words, so that only their number decides.
    const QStringList words = QStringLiteral(
        "cat dog sun red big top hat cup pen box map key fox jam bus car bed egg fig gum hen ink "
        "jar kit log mud net owl pig rug sky toy van web yak zip ant bat cow den elk fan")
                                  .split(QLatin1Char(' '));
    // The speech measured in the take decides the limit; learn it from a first dictation.
    deviceHears(QStringLiteral("Fine."));
    dictate();
    ASSERT_TRUE(speechAtCall.has_value());
    const double limit = *speechAtCall * 4.5 + 4;
    coordinator.reset();

    QString within;
    QString beyond;
    for (qsizetype n = 1; n <= words.size(); ++n) {
        const QString text = words.mid(0, n).join(QLatin1Char(' '));
        if (TranscriptSanity::syllableEstimate(text) <= limit)
            within = text;
        else if (beyond.isEmpty())
            beyond = text;
    }
    ASSERT_FALSE(within.isEmpty());
    ASSERT_FALSE(beyond.isEmpty());

    inserter->calls.clear();
    deviceHears(within);
    dictate();
    ASSERT_EQ(inserter->calls.size(), 1u);
    EXPECT_EQ(inserter->calls[0].text, within);
    coordinator.reset();

    inserter->calls.clear();
    deviceHears(beyond);
    expectKeptForRetry(dictate());
}

TEST_F(OfflineTyping, SnippetsRulesAndStyleShapeTheTypedText)
{
    struct Case
    {
        const char* name;
        QString heard;
        DictationContext context;
        QString typed;
        bool snippet;
    };
    DictationContext terminal;
    terminal.terminal = true;
    DictationContext casualChat;
    casualChat.category = PromptV1::ToneCategory::workChat;
    casualChat.style = WritingStyle::casual;
    DictationContext casualMail;
    casualMail.category = PromptV1::ToneCategory::email;
    casualMail.style = WritingStyle::casual;
    const std::vector<Case> cases = {
        { "snippet trigger", QStringLiteral("My Address!"), terminal,
            QStringLiteral("1 Long Road.\nSpringfield."), true },
        { "terminal one line", QStringLiteral("Run the tests."), terminal,
            QStringLiteral("Run the tests"), false },
        { "terminal two lines", QStringLiteral("Run the tests.\nThen stop."), terminal,
            QStringLiteral("Run the tests.\nThen stop."), false },
        { "casual chat", QStringLiteral("See you there."), casualChat,
            QStringLiteral("See you there"), false },
        { "casual chat ellipsis", QStringLiteral("See you there..."), casualChat,
            QStringLiteral("See you there..."), false },
        { "casual mail", QStringLiteral("Thanks for the notes.\nSee you there."), casualMail,
            QStringLiteral("Thanks for the notes\nSee you there"), false },
    };
    snippets = { Snippet { QUuid::createUuid(), QStringLiteral("my address"),
        QStringLiteral("1 Long Road.\nSpringfield."), QDateTime::currentDateTimeUtc() } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inserter->calls.clear();
        context = c.context;
        deviceHears(c.heard);
        dictate();
        ASSERT_EQ(inserter->calls.size(), 1u);
        EXPECT_EQ(inserter->calls[0].text, c.typed);
        EXPECT_EQ(landing().routed<SnippetText>(), c.snippet);
        coordinator.reset();
    }
}

} // namespace
} // namespace lumavert::test
