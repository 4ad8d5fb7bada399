#include "base/WritingToolsError.h"

namespace lumavert {

WritingToolsError WritingToolsError::from(const TranscriptionError& error)
{
    using Source = TranscriptionError::Case;
    switch (error.kind()) {
    case Source::offline:
        return WritingToolsError(Case::offline);
    case Source::auth:
        return WritingToolsError(Case::rejectedKey);
    case Source::rateLimitedDaily:
    case Source::rateLimitedTransient:
        return WritingToolsError(Case::quota);
    case Source::safetyBlocked:
        return WritingToolsError(Case::declined);
    default:
        return WritingToolsError(Case::unavailable);
    }
}

QString WritingToolsError::message() const
{
    switch (m_case) {
    case Case::other:
        return m_text;
    case Case::noKey:
        return QStringLiteral("Add your Gemini API key in Settings to use writing tools.");
    case Case::rejectedKey:
        return QStringLiteral("Your Gemini key was rejected. Check it in Settings.");
    case Case::offline:
        return QStringLiteral("You look offline. Try again when you're connected.");
    case Case::quota:
        return QStringLiteral("Your Gemini key hit its limit. Try again in a little while.");
    case Case::tooLong:
        return QStringLiteral("That's a lot of text. Select less (up to about 8,000 characters).");
    case Case::cutOff:
        return QStringLiteral(
            "The answer got cut off, so nothing was changed. Try a shorter selection.");
    case Case::declined:
        return QStringLiteral("Gemini declined this one.");
    case Case::empty:
        return QStringLiteral("Gemini came back empty. Try again.");
    case Case::unavailable:
        break;
    }
    return QStringLiteral("Gemini isn't answering right now. Try again in a moment.");
}

} // namespace lumavert
