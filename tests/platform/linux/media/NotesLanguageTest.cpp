#include "core/meetings/AudioImport.h"
#include "core/meetings/Meeting.h"
#include "core/meetings/NotesHeadings.h"
#include "platform/linux/Cld2LanguageIdentifier.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// The detector the application installs, over the real identifier: a summary's language heads
// the notes, and a text too short to tell leaves them in English.
TEST(NotesLanguageTest, RealIdentifierHeadsTheNotes)
{
    NotesHeadings::setLanguageDetector(
        AudioImport::languageDetector(std::make_shared<Cld2LanguageIdentifier>()));
    const struct
    {
        QString summary;
        QString heading;
    } cases[] = {
        { QStringLiteral("Wir haben beschlossen, die neue Version am Montag auszuliefern, "
                         "nachdem alle Tests bestanden sind und das Team zugestimmt hat."),
            QStringLiteral("Zusammenfassung") },
        { QStringLiteral("Nous avons décidé de livrer la nouvelle version lundi, une fois que "
                         "tous les tests seront passés et que l'équipe sera d'accord."),
            QStringLiteral("Résumé") },
        { QStringLiteral("ok"), QStringLiteral("Summary") },
    };
    for (const auto& c : cases) {
        Meeting meeting;
        meeting.summary = c.summary;
        EXPECT_EQ(NotesHeadings::forMeeting(meeting).summary, c.heading) << c.summary.toStdString();
    }
    NotesHeadings::setLanguageDetector({});
}

} // namespace
} // namespace lumavert
