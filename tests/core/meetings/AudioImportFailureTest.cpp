#include "core/meetings/AudioImportFailure.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using AudioImport::Failure;

TEST(AudioImportFailureTest, EachCaseSaysItsSentence)
{
    const struct
    {
        Failure failure;
        const char* sentence;
    } cases[] = {
        { Failure::unreadable({}),
            "Lumavert can't read this file. It may be damaged, or in a format nothing on this "
            "computer knows." },
        { Failure::unreadable(QStringLiteral("xyz")),
            "Lumavert can't read this .xyz file. It may be damaged, or in a format nothing on "
            "this computer knows." },
        { Failure::tooLong(14430),
            "This recording is 4 h 0 min long. Lumavert can transcribe up to 4 hours." },
        { Failure::tooLong(15000.9),
            "This recording is 4 h 10 min long. Lumavert can transcribe up to 4 hours." },
        // Truncated, not rounded: 14,519.9 s is 4 h 1 min, not 2.
        { Failure::tooLong(14519.9),
            "This recording is 4 h 1 min long. Lumavert can transcribe up to 4 hours." },
        { Failure::noAudio(), "This file has no sound in it." },
        { Failure::protectedContent(), "This file is copy-protected, so it can't be transcribed." },
        { Failure::empty(), "This file is empty." },
        { Failure::notDownloaded(),
            "This file is still in iCloud. Download it first, then try again." },
        { Failure::diskFull(),
            "There isn't enough free space on this computer to read this file." },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.failure.message(), QString::fromUtf8(c.sentence)) << c.sentence;
}

TEST(AudioImportFailureTest, EqualOnlyWithTheSamePayload)
{
    EXPECT_EQ(
        Failure::unreadable(QStringLiteral("mp3")), Failure::unreadable(QStringLiteral("mp3")));
    EXPECT_NE(
        Failure::unreadable(QStringLiteral("mp3")), Failure::unreadable(QStringLiteral("MP3")));
    EXPECT_NE(Failure::unreadable({}), Failure::unreadable(QStringLiteral("mp3")));
    EXPECT_EQ(Failure::tooLong(14430), Failure::tooLong(14430.0));
    EXPECT_NE(Failure::tooLong(14430), Failure::tooLong(14430.5));
    EXPECT_NE(Failure::noAudio(), Failure::empty());
    EXPECT_NE(Failure::unreadable({}), Failure::empty());
    // Every case differs from every other.
    const Failure kinds[] = { Failure::unreadable({}), Failure::tooLong(14430), Failure::noAudio(),
        Failure::protectedContent(), Failure::empty(), Failure::notDownloaded(),
        Failure::diskFull() };
    for (std::size_t i = 0; i < std::size(kinds); ++i)
        for (std::size_t j = 0; j < std::size(kinds); ++j)
            EXPECT_EQ(kinds[i] == kinds[j], i == j)
                << kinds[i].message().toStdString() << " / " << kinds[j].message().toStdString();
}

TEST(AudioImportFailureTest, ExtensionIsTheNamesLastInLowerCase)
{
    const struct
    {
        const char* path;
        const char* extension;
    } cases[] = {
        { "/m/Talk.MP3", "mp3" },
        { "/m/archive.tar.GZ", "gz" },
        { "/m/no-extension", "" },
        { "/m/.bashrc", "" },
        { "/m/trailing.", "" },
        { "/m.d/plain", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            AudioImport::lowerExtension(QString::fromUtf8(c.path)), QString::fromUtf8(c.extension))
            << c.path;
}

} // namespace
} // namespace lumavert
