#include "app/shell/StatusCardModel.h"

#include "app/shell/PauseControl.h"
#include "app/ui/TalkKeyState.h"
#include "core/foundation/SettingsStore.h"

namespace lumavert {

StatusCardModel::StatusCardModel(PauseControl* pause, QObject* parent)
    : QObject(parent)
    , m_pause(pause)
    , m_hotkey(SettingsStore().hotkeyKey())
{
    if (pause)
        connect(pause, &PauseControl::changed, this, &StatusCardModel::pauseChanged);
    connect(&TalkKeyState::shared(), &TalkKeyState::changed, this, &StatusCardModel::hotkeyChanged);
    m_observer = NotificationCenter::defaultCenter().observe(
        SettingsStore::settingChangedName(),
        [this](const QVariant& object) {
            if (object.typeId() != QMetaType::QString
                || object.toString() != QLatin1String("hotkeyKey"))
                return;
            const HotkeyKey key = SettingsStore().hotkeyKey();
            if (key == m_hotkey)
                return;
            m_hotkey = key;
            emit hotkeyChanged();
        },
        this);
}

StatusCardModel::~StatusCardModel()
{
    NotificationCenter::defaultCenter().remove(m_observer);
}

QString StatusCardModel::hotkeyLabel(HotkeyKey key)
{
    return shortName(key);
}

bool StatusCardModel::talkKeyUnavailable() const
{
    return TalkKeyState::shared().unavailable();
}

bool StatusCardModel::showsTalkKey() const
{
    return TalkKeyState::shared().words(m_hotkey).namesKey();
}

QString StatusCardModel::talkKeyLine() const
{
    return TalkKeyState::shared().words(m_hotkey).footerLine();
}

bool StatusCardModel::paused() const
{
    return m_pause && m_pause->isPaused();
}

QString StatusCardModel::pauseLabel() const
{
    return m_pause ? m_pause->label() : QString();
}

QStringList StatusCardModel::durations() const
{
    return { QStringLiteral("For 1 hour"), QStringLiteral("Until tomorrow"),
        QStringLiteral("Until I resume") };
}

void StatusCardModel::pause(int duration)
{
    if (!m_pause || duration < 0 || duration > int(PauseControl::Duration::indefinitely))
        return;
    m_pause->pause(PauseControl::Duration(duration));
}

void StatusCardModel::resume()
{
    if (m_pause)
        m_pause->resume();
}

} // namespace lumavert
