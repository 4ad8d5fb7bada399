#include "app/transcribe/VoiceNotePlayer.h"
#include "platform/fake/FakeMediaPlayer.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

TEST(VoiceNotePlayerTest, PlaysTheFilesInTurnAndTellsTheEndOnce)
{
    auto media = std::make_shared<FakeMediaPlayer>();
    const auto player = VoiceNotePlayer::overMedia(media);
    int ends = 0;
    QObject::connect(player.get(), &VoiceNotePlayer::ended, [&] { ++ends; });

    ASSERT_TRUE(player->play(
        { QStringLiteral("/a.m4a"), QStringLiteral("/b.m4a"), QStringLiteral("/c.m4a") }));
    ASSERT_NE(media->last(), nullptr);
    EXPECT_TRUE(media->last()->playing);
    media->last()->finish();
    EXPECT_EQ(media->opened.size(), 2u);
    media->last()->fail();
    EXPECT_EQ(ends, 0) << "a file that fails is skipped";
    EXPECT_EQ(media->opened,
        (std::vector<QString> {
            QStringLiteral("/a.m4a"), QStringLiteral("/b.m4a"), QStringLiteral("/c.m4a") }));
    media->last()->finish();
    EXPECT_EQ(ends, 1);
    QCoreApplication::processEvents();
}

TEST(VoiceNotePlayerTest, AStopEndsQuietlyAndNothingOpenableDoesNotStart)
{
    auto media = std::make_shared<FakeMediaPlayer>();
    const auto player = VoiceNotePlayer::overMedia(media);
    int ends = 0;
    QObject::connect(player.get(), &VoiceNotePlayer::ended, [&] { ++ends; });

    ASSERT_TRUE(player->play({ QStringLiteral("/a.m4a"), QStringLiteral("/b.m4a") }));
    EXPECT_TRUE(media->last()->playing);
    player->stop();
    EXPECT_TRUE(media->made.back().isNull()) << "dropped";
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(media->opened.size(), 1u);

    media->refuse = true;
    EXPECT_FALSE(player->play({ QStringLiteral("/gone.ogg") }));
    EXPECT_EQ(ends, 0);
}

} // namespace
} // namespace lumavert::test
