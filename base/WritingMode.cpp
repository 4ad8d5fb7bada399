#include "base/WritingMode.h"

namespace lumavert {

QString rawValue(WritingMode mode)
{
    switch (mode) {
    case WritingMode::exact:
        return QStringLiteral("exact");
    case WritingMode::clean:
        return QStringLiteral("clean");
    case WritingMode::polished:
        return QStringLiteral("polished");
    }
    return {};
}

std::optional<WritingMode> writingModeFromRaw(const QString& raw)
{
    for (WritingMode mode : kAllWritingModes)
        if (rawValue(mode) == raw)
            return mode;
    return std::nullopt;
}

QString title(WritingMode mode)
{
    switch (mode) {
    case WritingMode::exact:
        return QStringLiteral("Exact words");
    case WritingMode::clean:
        return QStringLiteral("Clean");
    case WritingMode::polished:
        return QStringLiteral("Polished");
    }
    return {};
}

QString detail(WritingMode mode)
{
    switch (mode) {
    case WritingMode::exact:
        return QStringLiteral(
            "Every word as you said it, with punctuation. Styles may still change "
            "capitals and periods, and Write in still translates.");
    case WritingMode::clean:
        return QStringLiteral("Drops ums, false starts and the words you corrected; formats lists. "
                              "Your words, tidied.");
    case WritingMode::polished:
        return QStringLiteral("Clean, then smoothed for clarity — in chats, the way you write to "
                              "that person. Never adds or answers. A quick extra step.");
    }
    return {};
}

bool cleansUp(WritingMode mode)
{
    return mode != WritingMode::exact;
}

} // namespace lumavert
