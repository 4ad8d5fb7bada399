#pragma once

#include "core/foundation/HotkeyKey.h"
#include "core/foundation/NotificationCenter.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

namespace lumavert {

class PauseControl;

// The sidebar's status card: the talk key and how it is used (or that none is heard), or until when
// dictation is paused.
class StatusCardModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool paused READ paused NOTIFY pauseChanged)
    Q_PROPERTY(QString pauseLabel READ pauseLabel NOTIFY pauseChanged)
    Q_PROPERTY(QString hotkeyLabel READ hotkeyLabel NOTIFY hotkeyChanged)
    Q_PROPERTY(bool talkKeyUnavailable READ talkKeyUnavailable NOTIFY hotkeyChanged)
    Q_PROPERTY(bool showsTalkKey READ showsTalkKey NOTIFY hotkeyChanged)
    Q_PROPERTY(QString talkKeyLine READ talkKeyLine NOTIFY hotkeyChanged)
    Q_PROPERTY(QStringList durations READ durations CONSTANT)
public:
    // Reads the talk key once; later only "hotkeyKey" changes of the settings move it.
    explicit StatusCardModel(PauseControl* pause, QObject* parent = nullptr);
    ~StatusCardModel() override;

    static QString hotkeyLabel(HotkeyKey key);

    bool paused() const;
    QString pauseLabel() const;
    QString hotkeyLabel() const { return hotkeyLabel(m_hotkey); }
    // The key tap failed: the card names no key to hold.
    bool talkKeyUnavailable() const;
    // A key the user presses is named on a keycap; not where only a desktop shortcut works.
    bool showsTalkKey() const;
    QString talkKeyLine() const;
    QStringList durations() const;

    // By position in `durations`.
    Q_INVOKABLE void pause(int duration);
    Q_INVOKABLE void resume();

signals:
    void pauseChanged();
    void hotkeyChanged();

private:
    QPointer<PauseControl> m_pause;
    HotkeyKey m_hotkey;
    NotificationCenter::ObserverId m_observer = 0;
};

} // namespace lumavert
