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
// which Qt's clipboard cannot do there. Each offer carries one type (KWin 5.27 garbles an offer
// of several): the plain text where the item has it. The change count grows with every write here
// and whenever another client sets the clipboard. Main thread only.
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
    void clearContents() override;
    void writeItems(const std::vector<Item>& items) override;
    void writePromised(const Item& markers, Provider provider) override;
    // Until the compositor ends the connection (its session is over).
    bool reachesOtherApplications() const override;

    // The one type an offer of `item` carries: the UTF-8 plain text, else plain text, else the
    // first type.
    static std::optional<std::pair<QString, QByteArray>> offeredType(const Item& item);

    struct Wayland;

private:
    DataControlPasteboard();

    void dispatch();
    // Takes the clipboard with a new source offering `type`; its data comes from `produce`, on
    // the first read (a promise's text joins what items() reports then).
    void own(const QString& type, Item known, std::function<QByteArray()> produce, bool promised);
    // Selection events that arrive meanwhile are our own.
    void settle();
    std::optional<QByteArray> receive(const QString& type, const QDeadlineTimer& deadline);

    std::unique_ptr<Wayland> m_wl;
    QSocketNotifier* m_notifier = nullptr;
    qint64 m_changeCount = 0;
};

} // namespace lumavert
