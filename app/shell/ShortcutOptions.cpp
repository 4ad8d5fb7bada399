#include "app/shell/ShortcutOptions.h"

#include "app/dictation/DictationShortcuts.h"
#include "app/shell/UrlCommands.h"
#include "base/Log.h"

#include <optional>
#include <utility>

namespace lumavert {
namespace {

std::optional<QString> shortcutFor(const QString& argument)
{
    if (argument == QLatin1String(ShortcutOptions::writingToolsOption))
        return DictationShortcuts::writingTools;
    if (argument == QLatin1String(ShortcutOptions::toggleAskOption))
        return DictationShortcuts::askAI;
    return std::nullopt;
}

} // namespace

ShortcutOptions::ShortcutOptions(QObject* parent)
    : QObject(parent)
{
}

bool ShortcutOptions::isOption(const QString& argument)
{
    return argument == QLatin1String(UrlCommands::toggleHandsFreeOption)
        || shortcutFor(argument).has_value();
}

bool ShortcutOptions::take(const QString& argument, bool launching)
{
    if (argument == QLatin1String(UrlCommands::toggleHandsFreeOption)) {
        if (launching)
            m_toggles = !m_toggles;
        else
            emit handsFreeToggled();
        return true;
    }
    const std::optional<QString> name = shortcutFor(argument);
    if (!name)
        return false;
    if (launching) {
        m_waiting << *name;
        return true;
    }
    qCInfo(Log::session).noquote() << "desktop shortcut:" << *name;
    emit shortcutRequested(*name);
    return true;
}

void ShortcutOptions::launched()
{
    if (std::exchange(m_toggles, false))
        emit handsFreeToggled();
    for (const QString& name : std::exchange(m_waiting, {})) {
        qCInfo(Log::session).noquote() << "desktop shortcut:" << name;
        emit shortcutRequested(name);
    }
}

} // namespace lumavert
