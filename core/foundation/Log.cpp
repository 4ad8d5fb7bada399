#include "core/foundation/Log.h"

#include <atomic>

namespace lumavert::Log {
namespace {
std::atomic<bool> g_revealPrivate { false };
const QString kPrivate = QStringLiteral("<private>");
} // namespace

#define LUMAVERT_CATEGORY(fn, name)                                                                \
    const QLoggingCategory& fn()                                                                   \
    {                                                                                              \
        static const QLoggingCategory category("ai.lumavert.mac." name);                         \
        return category;                                                                           \
    }

LUMAVERT_CATEGORY(session, "session")
LUMAVERT_CATEGORY(hotkey, "hotkey")
LUMAVERT_CATEGORY(audio, "audio")
LUMAVERT_CATEGORY(transcription, "transcription")
LUMAVERT_CATEGORY(insertion, "insertion")
LUMAVERT_CATEGORY(history, "history")
LUMAVERT_CATEGORY(permissions, "permissions")
LUMAVERT_CATEGORY(ui, "ui")
LUMAVERT_CATEGORY(agent, "agent")
LUMAVERT_CATEGORY(flow, "flow")

#undef LUMAVERT_CATEGORY

QString priv(const QString& value)
{
    return g_revealPrivate.load() ? value : kPrivate;
}

QString priv(qint64 value)
{
    return g_revealPrivate.load() ? QString::number(value) : kPrivate;
}

QString priv(double value)
{
    return g_revealPrivate.load() ? QString::number(value) : kPrivate;
}

void setRevealPrivate(bool reveal)
{
    g_revealPrivate.store(reveal);
}

bool revealPrivate()
{
    return g_revealPrivate.load();
}

} // namespace lumavert::Log
