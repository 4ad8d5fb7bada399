#include "app/styles/StyleSamples.h"

namespace lumavert::StyleSamples {

using PromptV1::ToneCategory;

namespace {

QString formalSample(ToneCategory category)
{
    switch (category) {
    case ToneCategory::workChat:
        return QStringLiteral("Hey, if you're free, let's chat about the great results.");
    case ToneCategory::personalChat:
        return QStringLiteral(
            "Hey, are you free for lunch tomorrow? Let's do 12 if that works for you.");
    case ToneCategory::email:
        return QStringLiteral(
            "Hi Maya, it was great talking with you today. Looking forward to our next chat.");
    case ToneCategory::neutral:
    case ToneCategory::code:
    case ToneCategory::aiChat:
        break;
    }
    return QStringLiteral("So far I'm enjoying the new routine. I'm excited for tomorrow, "
                          "especially after a full night of rest.");
}

} // namespace

QString styleSample(ToneCategory category, WritingStyle style)
{
    const QString formal = formalSample(category);
    // Code and AI chats have no style choice: one sentence serves every style.
    if (PromptV1::isPromptApp(category) || style == WritingStyle::formal)
        return formal;
    const QString casual = formal.endsWith(QLatin1Char('.')) ? formal.chopped(1) : formal;
    return style == WritingStyle::casual ? casual : casual.toLower();
}

QString styleAccessibleName(WritingStyle style)
{
    return lumavert::title(style) + QStringLiteral(" style");
}

QString modeCaption(WritingMode mode)
{
    switch (mode) {
    case WritingMode::exact:
        return QStringLiteral("Every word you said");
    case WritingMode::clean:
        return QStringLiteral("Without ums and restarts");
    case WritingMode::polished:
        return QStringLiteral("Shorter and clearer");
    }
    return {};
}

QString modeSample(WritingMode mode)
{
    switch (mode) {
    case WritingMode::exact:
        return QStringLiteral(
            "Um, so I think we should, uh, move the call to Friday, no, actually Thursday.");
    case WritingMode::clean:
        return QStringLiteral("I think we should move the call to Thursday.");
    case WritingMode::polished:
        return QStringLiteral("Let's move the call to Thursday.");
    }
    return {};
}

QString modeAccessibleName(WritingMode mode)
{
    return lumavert::title(mode) + QStringLiteral(": ") + modeCaption(mode);
}

QString spokenLine()
{
    return QStringLiteral(
        "um so I think we should uh move the call to Friday, no actually Thursday");
}

} // namespace lumavert::StyleSamples
