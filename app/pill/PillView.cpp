#include "app/pill/PillView.h"

#include <initializer_list>

namespace lumavert::PillView {
namespace {

struct Row
{
    std::initializer_list<const char*> keywords;
    const char* symbol;
    Tone tone;
};

bool mentions(const QString& lowered, std::initializer_list<const char*> keywords)
{
    for (const char* keyword : keywords) {
        if (lowered.contains(QString::fromUtf8(keyword)))
            return true;
    }
    return false;
}

// The first row with a keyword in the text decides, so the order of the rows matters.
MessageLook look(const QString& text, std::initializer_list<Row> rows, const char* fallback,
    Tone fallbackTone, bool forceError)
{
    const QString lowered = text.toLower();
    for (const Row& row : rows) {
        if (mentions(lowered, row.keywords))
            return { text, QString::fromUtf8(row.symbol), forceError ? Tone::error : row.tone };
    }
    return { text, QString::fromUtf8(fallback), fallbackTone };
}

} // namespace

MessageLook noticeSymbol(const QString& text)
{
    // The paste shortcut here is Ctrl+V.
    return look(text,
        {
            { { "copied", "ctrl+v" }, "doc.on.clipboard", Tone::plain },
            { { "offline" }, "wifi.slash", Tone::warning },
            { { "queued" }, "wifi.slash", Tone::warning },
            { { "secure input" }, "lock.fill", Tone::plain },
            { { "password" }, "lock.fill", Tone::plain },
            { { "paused" }, "pause.fill", Tone::plain },
            { { "quota" }, "hourglass", Tone::warning },
            { { "rate limit" }, "hourglass", Tone::warning },
            { { "minute left" }, "timer", Tone::warning },
            { { "limit" }, "timer", Tone::warning },
            { { "didn't catch", "microphone", "mic", "noisy" }, "mic.slash", Tone::plain },
            { { "ready" }, "checkmark.circle.fill", Tone::plain },
            { { "recovered" }, "checkmark.circle.fill", Tone::plain },
            { { "back on" }, "checkmark.circle.fill", Tone::plain },
        },
        "info.circle", Tone::plain, false);
}

MessageLook errorSymbol(const QString& text)
{
    return look(text,
        {
            { { "key" }, "key.slash", Tone::error },
            { { "reach", "offline" }, "wifi.slash", Tone::error },
            { { "mic" }, "mic.slash", Tone::error },
            { { "quota" }, "hourglass", Tone::error },
            { { "rate" }, "hourglass", Tone::error },
            { { "timed out" }, "clock.badge.exclamationmark", Tone::error },
        },
        "exclamationmark.circle.fill", Tone::error, true);
}

} // namespace lumavert::PillView
