#include "app/transcribe/VoiceMessagePanelModel.h"

#include "platform/fake/FakePasteboard.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

Meeting readyMessage(const QString& text, const QString& speaker = QStringLiteral("Speaker 1"))
{
    Meeting meeting;
    meeting.id = QUuid::createUuid();
    meeting.duration = 12;
    meeting.status = Meeting::Status::ready();
    meeting.spokenLanguage = QStringLiteral("es-ES");
    meeting.transcript = { { speaker, text, 0.0 } };
    return meeting;
}

PanelMessage entry(const Meeting& meeting)
{
    return { meeting, meeting.transcript.empty() ? QString() : meeting.transcript.front().text,
        QStringLiteral("en-US") };
}

class VoiceMessagePanelModelTest : public ::testing::Test
{
protected:
    void SetUp() override { Pasteboard::install(board); }
    void TearDown() override { Pasteboard::install(nullptr); }

    QVariantMap card(int index) const { return model.cards().at(index).toMap(); }

    std::shared_ptr<FakePasteboard> board = std::make_shared<FakePasteboard>();
    VoiceMessagePanelModel model;
};

TEST_F(VoiceMessagePanelModelTest, SingleCardOffersTheTranslationUntilOneIsAskedFor)
{
    VoiceMessagePanelState state;
    const Meeting message = readyMessage(QStringLiteral("Hola"));
    state.messages = { entry(message) };
    state.translationTarget = QStringLiteral("de-DE");
    model.setState(state);
    EXPECT_EQ(model.title(), "Voice message");
    EXPECT_EQ(card(0)["title"], "Voice message");
    EXPECT_EQ(card(0)["body"], "transcript");
    EXPECT_EQ(card(0)["translateButton"], true);
    // The default target of the message, not the current one.
    EXPECT_EQ(card(0)["translateButtonTitle"], "Translate to English");
    EXPECT_EQ(card(0)["transcriptEmphasis"], true);

    // A message in the language it would be translated to offers no button.
    VoiceMessagePanelState english = state;
    Meeting inEnglish = message;
    inEnglish.spokenLanguage = QStringLiteral("en-GB");
    english.messages = { entry(inEnglish) };
    model.setState(english);
    EXPECT_EQ(card(0)["translateButton"], false);
    model.setState(state);
    EXPECT_EQ(card(0)["translateButton"], true);

    // Done, but hidden: neither the translation nor the button.
    state.translations[message.id] = { PanelWork::Case::done, QStringLiteral("Hello") };
    model.setState(state);
    EXPECT_EQ(card(0)["translateButton"], false);
    EXPECT_EQ(card(0)["translationShown"], false);
    EXPECT_EQ(card(0)["transcriptEmphasis"], true);

    // Shown: the transcript recedes behind it.
    state.showingTranslation = true;
    model.setState(state);
    EXPECT_EQ(card(0)["translationShown"], true);
    EXPECT_EQ(card(0)["translationState"], "done");
    EXPECT_EQ(card(0)["translationLabel"], "In German");
    EXPECT_EQ(card(0)["transcriptEmphasis"], false);

    // An idle entry shown leaves the divider alone; the transcript keeps its emphasis.
    state.translations[message.id] = {};
    model.setState(state);
    EXPECT_EQ(card(0)["translationShown"], true);
    EXPECT_EQ(card(0)["translationState"], "idle");
    EXPECT_EQ(card(0)["transcriptEmphasis"], true);
}

TEST_F(VoiceMessagePanelModelTest, NumberedCardsNeverOfferATranslation)
{
    VoiceMessagePanelState state;
    Meeting memo = readyMessage(QStringLiteral("Dos"));
    memo.sourceName = QStringLiteral("Memo.opus");
    state.messages
        = { entry(readyMessage(QStringLiteral("Uno"))), entry(memo), entry(readyMessage("Tres")) };
    model.setState(state);
    EXPECT_EQ(model.title(), "3 voice messages");
    EXPECT_EQ(card(1)["title"], "2. Memo.opus");
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(card(index)["translateButton"], false) << index;
}

TEST_F(VoiceMessagePanelModelTest, CardBodiesFollowTheStatus)
{
    VoiceMessagePanelState state;
    Meeting waiting = readyMessage(QString());
    waiting.status = Meeting::Status::processing();
    Meeting failed = readyMessage(QString());
    failed.status = Meeting::Status::failed(QStringLiteral("The file could not be read."));
    Meeting silent = readyMessage(QString());
    silent.transcript.clear();
    state.messages = { entry(waiting), entry(failed), entry(silent) };
    state.stages[waiting.id] = ImportQueue::Stage::of(ImportQueue::Stage::Case::waiting);
    state.translations[silent.id] = { PanelWork::Case::done, QStringLiteral("x") };
    state.showingTranslation = true;
    model.setState(state);

    EXPECT_EQ(card(0)["body"], "progress");
    EXPECT_EQ(card(0)["progressText"], QString::fromUtf8("Waiting for the file before it…"));
    EXPECT_EQ(card(1)["body"], "failed");
    EXPECT_EQ(card(1)["failure"], "The file could not be read.");
    EXPECT_EQ(card(2)["body"], "noSpeech");
    EXPECT_EQ(card(2)["translationShown"], false);
    EXPECT_EQ(card(2)["translateButton"], false);
    EXPECT_FALSE(model.allReady());
}

TEST_F(VoiceMessagePanelModelTest, PlayingMarksOnlyItsOwnCard)
{
    VoiceMessagePanelState state;
    state.messages = { entry(readyMessage("a")), entry(readyMessage("b")) };
    state.playing = state.messages[1].meeting.id;
    model.setState(state);
    EXPECT_EQ(card(0)["playing"], false);
    EXPECT_EQ(card(1)["playing"], true);
}

TEST_F(VoiceMessagePanelModelTest, CopiesWaitForEveryMessageAndSayCopied)
{
    QSignalSpy notices(&model, &VoiceMessagePanelModel::noticeRequested);
    VoiceMessagePanelState state;
    const Meeting first = readyMessage(QStringLiteral("Hola"));
    Meeting second = readyMessage(QStringLiteral("Adiós"));
    second.status = Meeting::Status::processing();
    state.messages = { entry(first), entry(second) };
    state.showingTranslation = true;
    state.translations[first.id] = { PanelWork::Case::done, QStringLiteral("Hello") };
    model.setState(state);

    model.copyAll();
    model.copyTranscript();
    EXPECT_EQ(notices.count(), 0);
    EXPECT_EQ(board->readPlainText(), std::nullopt);

    state.messages[1].meeting.status = Meeting::Status::ready();
    model.setState(state);
    model.copyAll();
    EXPECT_EQ(board->readPlainText(), QString::fromUtf8("Hello\n\nAdiós"));
    model.copyTranscript();
    EXPECT_EQ(board->readPlainText(), QString::fromUtf8("Hola\n\nAdiós"));
    ASSERT_EQ(notices.count(), 2);
    EXPECT_EQ(notices.at(0).at(0), "Copied");
}

struct ReplyCase
{
    PanelReply::Case state;
    QString instruction;
    bool composer;
    bool writes;
    bool togglesVoice;
};

TEST_F(VoiceMessagePanelModelTest, ReplyControlsFollowTheReplyState)
{
    const ReplyCase cases[] = {
        { PanelReply::Case::idle, QString(), false, true, true },
        { PanelReply::Case::idle, QStringLiteral("Say yes"), true, true, true },
        { PanelReply::Case::listening, QString(), true, true, true },
        { PanelReply::Case::writing, QStringLiteral("Say yes"), true, false, false },
        { PanelReply::Case::done, QString(), true, true, true },
        { PanelReply::Case::failed, QString(), true, true, true },
    };
    for (const auto& test : cases) {
        VoiceMessagePanelModel panel;
        QSignalSpy writes(&panel, &VoiceMessagePanelModel::writeReplyRequested);
        QSignalSpy voice(&panel, &VoiceMessagePanelModel::replyVoiceToggled);
        VoiceMessagePanelState state;
        state.reply.state = test.state;
        state.replyInstruction = test.instruction;
        panel.setState(state);
        EXPECT_EQ(panel.composerShown(), test.composer) << int(test.state);
        panel.writeReply(false);
        panel.toggleReplyVoice();
        EXPECT_EQ(writes.count(), test.writes ? 1 : 0) << int(test.state);
        EXPECT_EQ(voice.count(), test.togglesVoice ? 1 : 0) << int(test.state);
    }
}

TEST_F(VoiceMessagePanelModelTest, FinishedReplyPastesOnlyIntoANamedTargetAndCopies)
{
    QSignalSpy pastes(&model, &VoiceMessagePanelModel::pasteRequested);
    QSignalSpy changes(&model, &VoiceMessagePanelModel::replyChangeRequested);
    VoiceMessagePanelState state;
    state.reply = { PanelReply::Case::done, QStringLiteral("Sí, claro.") };
    state.replyLanguage = QStringLiteral("es-ES");
    model.setState(state);
    EXPECT_EQ(model.replyHeader(), QString::fromUtf8("Your reply · Spanish"));
    model.paste();
    EXPECT_EQ(pastes.count(), 0) << "no target";

    state.replyTargetName = QStringLiteral("Telegram");
    model.setState(state);
    model.paste();
    ASSERT_EQ(pastes.count(), 1);
    EXPECT_EQ(pastes.at(0).at(0), QString::fromUtf8("Sí, claro."));
    model.copyReply();
    EXPECT_EQ(board->readPlainText(), QString::fromUtf8("Sí, claro."));
    model.changeReply();
    EXPECT_EQ(changes.count(), 1);

    state.reply = { PanelReply::Case::writing, {} };
    model.setState(state);
    model.paste();
    model.changeReply();
    EXPECT_EQ(pastes.count(), 1);
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(VoiceMessagePanelModelTest, TypingRunsAheadOfTheControllerAndFlipsTheFooter)
{
    QSignalSpy edits(&model, &VoiceMessagePanelModel::instructionEdited);
    model.setState({});
    EXPECT_FALSE(model.composerShown());
    model.editInstruction(QString::fromUtf8("بله"));
    EXPECT_TRUE(model.composerShown());
    EXPECT_TRUE(model.instructionRightToLeft());
    model.editInstruction(QStringLiteral("12 ok"));
    EXPECT_FALSE(model.instructionRightToLeft());
    model.editInstruction(QString());
    EXPECT_FALSE(model.composerShown());
    EXPECT_EQ(edits.count(), 3);
}

TEST_F(VoiceMessagePanelModelTest, OpenTakesTheOnlyMessageOrTheList)
{
    QSignalSpy opens(&model, &VoiceMessagePanelModel::openInTranscribeRequested);
    VoiceMessagePanelState state;
    state.messages = { entry(readyMessage("a")) };
    model.setState(state);
    model.openSaved();
    state.messages.push_back(entry(readyMessage("b")));
    model.setState(state);
    model.openSaved();
    model.openFirst();
    ASSERT_EQ(opens.count(), 3);
    EXPECT_EQ(opens.at(0).at(0).value<std::optional<QUuid>>(), state.messages[0].meeting.id);
    EXPECT_EQ(opens.at(1).at(0).value<std::optional<QUuid>>(), std::nullopt);
    EXPECT_EQ(opens.at(2).at(0).value<std::optional<QUuid>>(), state.messages[0].meeting.id);
}

} // namespace
} // namespace lumavert
