#pragma once

#include "platform/Pasteboard.h"

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QDeadlineTimer;
class QSocketNotifier;

namespace lumavert {

// The clipboard of a Wayland session through the compositor's data-control protocol, on a
// Wayland connection of its own: it sets and reads the clipboard with no window and no focus,
// which Qt's clipboard cannot do there. An offer carries every type of the item written; a
// promise, its markers and the plain text made on the first read. The change count grows with every
// write here and whenever another client sets the clipboard. Main thread only.
class DataControlPasteboard final : public QObject, public Pasteboard
{
    Q_OBJECT
public:
    // Connects to `display` (empty: $WAYLAND_DISPLAY); none when there is no compositor or it
    // offers no data control (GNOME's mutter has none).
    static std::unique_ptr<DataControlPasteboard> connect(const QByteArray& display = {});
    ~DataControlPasteboard() override;

    qint64 changeCount() override;
    std::vector<Item> items() override;
    std::vector<QStringList> itemTypes() override;
    std::optional<QByteArray> data(const QString& type) override;
    void clearContents() override;
    void writeItems(const std::vector<Item>& items) override;
    void writePromised(const Item& markers, Provider provider) override;
    // Until the compositor ends the connection (its session is over).
    bool reachesOtherApplications() const override;

    struct Wayland;

private:
    DataControlPasteboard();

    void dispatch();
    // Takes the clipboard with a new source offering every type of `known`, and plain text
    // from `produce` when set, made on the first read (it joins what items() reports then).
    void own(Item known, std::function<QByteArray()> produce);
    // Selection events that arrive meanwhile are our own.
    void settle();
    std::optional<QByteArray> receive(const QString& type, const QDeadlineTimer& deadline);

    std::unique_ptr<Wayland> m_wl;
    QSocketNotifier* m_notifier = nullptr;
    qint64 m_changeCount = 0;
};

} // namespace lumavert
