#include "platform/linux/Cld2LanguageIdentifier.h"
#include "platform/linux/EnchantSpellChecker.h"
#include "platform/linux/PocketsphinxRecognizer.h"
#include "platform/linux/TesseractTextRecognizer.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>

namespace lumavert {
namespace {

// Whether a shared library whose file name holds `part` is mapped into this process.
bool mapped(const char* part)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(part);
}

QImage blankPage()
{
    QImage page(64, 64, QImage::Format_Grayscale8);
    page.fill(Qt::white);
    return page;
}

// Made is what start-up does with a backend; used is the feature's first question. False where
// the machine has nothing for the question to reach.
struct Backend
{
    const char* library;
    std::function<bool()> madeAndUsed;
};

TEST(LazyBackends, OpenTheirLibraryAtTheFirstQuestionOnly)
{
    const Backend backends[] = {
        { "libenchant-2",
            [] {
                EnchantSpellChecker spelling;
                EXPECT_FALSE(mapped("libenchant-2"));
                spelling.availableLanguages();
                return true;
            } },
        { "libpocketsphinx",
            [] {
                PocketsphinxRecognizer speech;
                EXPECT_FALSE(mapped("libpocketsphinx"));
                return !speech.supportedLocales().isEmpty();
            } },
        { "libtesseract",
            [] {
                const TesseractTextRecognizer reading;
                EXPECT_FALSE(mapped("libtesseract"));
                reading.lines(blankPage(), false, {});
                return true;
            } },
        { "libcld2",
            [] {
                const Cld2LanguageIdentifier languages;
                EXPECT_FALSE(mapped("libcld2"));
                return !languages
                            .hypotheses(QStringLiteral("This sentence is plainly written in "
                                                       "English for the question."),
                                1)
                            .empty();
            } },
    };
    // ctest runs each test in a process of its own; nothing else here has opened them yet.
    for (const Backend& backend : backends) {
        ASSERT_FALSE(mapped(backend.library)) << backend.library << " is linked";
        if (backend.madeAndUsed()) {
            EXPECT_TRUE(mapped(backend.library)) << backend.library;
        }
    }
}

TEST(LazyBackends, AMissingLibraryReadsAsNothingInstalled)
{
    const char* missing = "liblumavert-not-there.so.0";
    EnchantSpellChecker spelling(missing);
    EXPECT_TRUE(spelling.availableLanguages().isEmpty());
    EXPECT_FALSE(spelling.isCorrect(QStringLiteral("the"), QStringLiteral("en_US")));

    PocketsphinxRecognizer speech(QStringLiteral("/usr/share/pocketsphinx/model"), missing);
    EXPECT_TRUE(speech.supportedLocales().isEmpty());
    EXPECT_EQ(speech.supportedLocale(QStringLiteral("en_US")), std::nullopt);
    const std::vector<qint16> silence(1600);
    const auto heard = speech.recognize(QStringLiteral("en_US"), silence, CancelToken());
    ASSERT_FALSE(heard);
    EXPECT_EQ(heard.error(), QStringLiteral("no speech model for en_US is installed"));

    const TesseractTextRecognizer reading(missing);
    EXPECT_TRUE(reading.lines(blankPage(), false, {}).isEmpty());

    const Cld2LanguageIdentifier languages(missing);
    EXPECT_TRUE(languages.hypotheses(QStringLiteral("A sentence in English."), 3).empty());
}

} // namespace
} // namespace lumavert
