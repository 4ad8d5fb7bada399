#pragma once

#include "core/meetings/Meeting.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

class AccessibilitySwitch;
class KeyedListModel;
class UserDefaults;

// The checklist on the Meetings page of what meeting notes need: the desktop's accessibility
// switch on, so names can be read from the call window, and a first real call with notes. It
// shows while an item is open and the user has not closed it.
class MeetingSetupCard final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QObject* items READ items CONSTANT)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)

public:
    static inline const QString hiddenKey = QStringLiteral("meetingSetupHidden");

    struct Services
    {
        std::shared_ptr<UserDefaults> defaults = nullptr;
        // None: the switch counts as off.
        std::shared_ptr<AccessibilitySwitch> accessibility = nullptr;
    };

    explicit MeetingSetupCard(Services services, QObject* parent = nullptr);

    bool shown() const;
    QObject* items() const;
    KeyedListModel& itemModel() const { return *m_items; }
    QString progressText() const;
    bool trusted() const { return m_trusted; }

    // Every record, as the page holds them.
    void setMeetings(const std::vector<Meeting>& meetings);
    // An item's button.
    Q_INVOKABLE void run(const QString& id);
    // The close button: gone now and on every later launch.
    Q_INVOKABLE void hide();
    // The application became active: the switch is read again while the card shows.
    Q_INVOKABLE void refresh();

signals:
    void changed();
    // A read of the switch came back (it is read off the main thread).
    void trustRead();

private:
    void apply();
    void readTrust();

    Services m_services;
    KeyedListModel* m_items = nullptr;
    bool m_trusted = false;
    bool m_realCall = false;
    bool m_hidden = false;
};

} // namespace lumavert
