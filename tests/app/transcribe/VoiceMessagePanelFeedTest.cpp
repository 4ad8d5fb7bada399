#include "app/transcribe/VoiceMessagePanelFeed.h"
#include "app/transcribe/VoiceMessagePanelModel.h"
#include "tests/app/transcribe/VoiceMessageFixture.h"

#include <qcoro/qcorotimer.h>

namespace lumavert::test {
namespace {

// Remembers its answers; "Yes" finishes when the test lets it.
class RecordingOffer final : public VoiceNoteOffer
{
public:
    bool shouldOffer() const override { return offer; }
    void decline() override { ++declines; }
    QCoro::Task<void> accept() override
    {
        ++accepts;
        while (!finished)
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    }

    bool offer = true;
    int declines = 0;
    int accepts = 0;
    bool finished = false;
};

class VoiceMessagePanelFeedTest : public VoiceMessageTest
{
protected:
    void makeFeed()
    {
        VoiceMessagePanelFeed::Sources sources;
        sources.controller = controller.get();
        sources.languages = languages;
        sources.offer = offer;
        feed = std::make_unique<VoiceMessagePanelFeed>(std::move(sources), model);
    }
    QVariantMap card(int index) const { return model.cards().at(index).toMap(); }

    std::shared_ptr<RecordingOffer> offer = std::make_shared<RecordingOffer>();
    VoiceMessagePanelModel model;
    std::unique_ptr<VoiceMessagePanelFeed> feed;
};

TEST_F(VoiceMessagePanelFeedTest, CardsFollowTheControllersTranslation)
{
    makeFeed();
    const QUuid id = save({ 20, QStringLiteral("es-ES"), QStringLiteral("Hola.") });
    script.hold = true;
    open({ id });
    ASSERT_EQ(model.messageCount(), 1);
    EXPECT_EQ(card(0)["body"], "transcript");
    EXPECT_EQ(card(0)["translationState"], "working") << "a foreign message translates itself";
    EXPECT_EQ(card(0)["translationProgress"], QString::fromUtf8("Translating to English…"));

    script.answer(0, QStringLiteral("Hello."));
    ASSERT_TRUE(settle([&] { return card(0)["translationState"] == "done"; }));
    EXPECT_EQ(card(0)["translationText"], "Hello.");
    EXPECT_EQ(card(0)["transcriptEmphasis"], false);
    EXPECT_TRUE(model.translationToggleShown());

    model.toggleTranslation();
    EXPECT_FALSE(controller->showingTranslation());
    EXPECT_EQ(card(0)["translationShown"], false);
    EXPECT_EQ(model.translationToggleTitle(), "Show translation");
}

TEST_F(VoiceMessagePanelFeedTest, TheComposerDrivesTheControllersReply)
{
    makeFeed();
    const QUuid id = save({ 20, QStringLiteral("en-US"), QStringLiteral("Are you coming?") });
    script.hold = true;
    open({ id });
    model.editInstruction(QStringLiteral("Say yes"));
    EXPECT_EQ(controller->replyInstruction(), "Say yes");
    EXPECT_TRUE(model.composerShown());

    model.writeReply(false);
    EXPECT_EQ(model.reply()["state"], "writing");
    EXPECT_EQ(model.replyHint(), QString::fromUtf8("Writing your reply in English…"));
    script.answer(script.calls.size() - 1, QStringLiteral("Yes, I'm coming."));
    ASSERT_TRUE(settle([&] { return model.reply()["state"] == "done"; }));
    EXPECT_EQ(model.reply()["text"], "Yes, I'm coming.");
    EXPECT_EQ(model.replyTargetName(), "Telegram");
    EXPECT_EQ(model.replyTargetIcon(), "image://lumavert-appicon/org.telegram.desktop");

    model.changeReply();
    EXPECT_EQ(controller->reply(), ReplyState::idle());
    EXPECT_EQ(model.replyInstruction(), "Say yes") << "the instruction as it was";
    EXPECT_TRUE(model.composerShown());
}

TEST_F(VoiceMessagePanelFeedTest, RetryingAFailedTranscriptionForgetsItsAutomaticStart)
{
    makeFeed();
    const QUuid id = save({ 20, QStringLiteral("it-IT"), QStringLiteral("Ciao.") });
    open({ id });
    ASSERT_TRUE(controller->autoStarted().contains(id));
    change(id, [](Meeting& meeting) { meeting.status = Meeting::Status::failed("Unreadable."); });
    controller->reload();
    ASSERT_EQ(card(0)["body"], "failed");
    model.retryTranscription(card(0)["id"].toString());
    EXPECT_FALSE(controller->autoStarted().contains(id));
}

TEST_F(VoiceMessagePanelFeedTest, TheOfferIsDecidedOnceAndEitherAnswerEndsIt)
{
    makeFeed();
    const QUuid id = save({});
    change(id, [](Meeting& meeting) { meeting.sourceName = QStringLiteral("note.ogg"); });
    open({ id });
    EXPECT_FALSE(model.offerShown()) << "not before the panel first shows";
    feed->decideOffer();
    EXPECT_TRUE(model.offerShown());
    offer->offer = false;
    feed->decideOffer();
    EXPECT_TRUE(model.offerShown()) << "decided once";

    model.acceptOffer();
    spin();
    EXPECT_EQ(offer->accepts, 1);
    EXPECT_TRUE(model.offerShown()) << "stays while the default is being made";
    offer->finished = true;
    ASSERT_TRUE(settle([&] { return !model.offerShown(); }));
    EXPECT_EQ(offer->declines, 0);
}

TEST_F(VoiceMessagePanelFeedTest, NoOfferWithoutTheOpenersPlace)
{
    offer = nullptr;
    makeFeed();
    const QUuid id = save({});
    change(id, [](Meeting& meeting) { meeting.sourceName = QStringLiteral("note.opus"); });
    open({ id });
    feed->decideOffer();
    EXPECT_FALSE(model.offerShown());
}

TEST_F(VoiceMessagePanelFeedTest, DeclineIsRecorded)
{
    makeFeed();
    const QUuid id = save({});
    change(id, [](Meeting& meeting) { meeting.sourceName = QStringLiteral("note.opus"); });
    open({ id });
    feed->decideOffer();
    model.declineOffer();
    EXPECT_EQ(offer->declines, 1);
    EXPECT_FALSE(model.offerShown());
}

} // namespace
} // namespace lumavert::test
