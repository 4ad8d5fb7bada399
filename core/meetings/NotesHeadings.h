#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace lumavert {

struct Meeting;

// The eight section headings of a meeting's notes in one language; English for any language
// without a row of its own.
struct NotesHeadings
{
    QString summary = QStringLiteral("Summary");
    QString keyPoints = QStringLiteral("Key points");
    QString decisions = QStringLiteral("Decisions");
    QString openQuestions = QStringLiteral("Open questions");
    QString myNotes = QStringLiteral("My notes");
    QString nextSteps = QStringLiteral("Next steps");
    QString discussion = QStringLiteral("Discussion");
    QString transcript = QStringLiteral("Transcript");
    bool operator==(const NotesHeadings&) const = default;

    // The row of the tag's base code (before its first "-" or "_", lower-cased).
    static NotesHeadings forLanguage(const std::optional<QString>& language);
    // The notes' language when set, else the language detected from the summary and key
    // points, else English.
    static NotesHeadings forMeeting(const Meeting& meeting);

    // The meeting records' language detection, installed once by the application; without one
    // nothing is detected.
    using Detector = std::function<std::optional<QString>(const QString& text)>;
    static void setLanguageDetector(Detector detector);
};

} // namespace lumavert
