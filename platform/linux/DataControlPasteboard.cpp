#include "platform/linux/DataControlPasteboard.h"

#include "platform/linux/WaylandConnection.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <wayland-client.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <unistd.h>

namespace lumavert {
namespace {

Q_LOGGING_CATEGORY(lcDataControl, "ai.lumavert.mac.insertion")

// A transfer that takes longer than this is given up on; a read of all of another client's
// types shares one such time.
constexpr int transferTimeoutMs = 1000;

// Writes all of `data` and closes the descriptor. A reader that went away answers EPIPE here
// rather than ending the process with SIGPIPE.
void writeAll(int fd, const QByteArray& data)
{
    sigset_t pipeSignal;
    sigset_t previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    QDeadlineTimer deadline(transferTimeoutMs);
    qsizetype written = 0;
    bool brokenPipe = false;
    while (written < data.size() && !deadline.hasExpired()) {
        const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd out { fd, POLLOUT, 0 };
            poll(&out, 1, int(std::max<qint64>(1, deadline.remainingTime())));
            continue;
        }
        brokenPipe = n < 0 && errno == EPIPE;
        break;
    }
    ::close(fd);
    if (brokenPipe) {
        const timespec none { 0, 0 };
        sigtimedwait(&pipeSignal, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

} // namespace

struct DataControlPasteboard::Wayland
{
    // What this process offers while it holds the clipboard.
    struct Source
    {
        zwlr_data_control_source_v1* source = nullptr;
        // What this process wrote (for a promise: its markers, and the text once read); every
        // type of it is offered.
        Item known;
        // The promise's text, offered as plain text and made on the first read.
        std::function<QByteArray()> produce;
        std::optional<QByteArray> produced;

        std::optional<QByteArray> dataOf(const QString& type) const
        {
            std::optional<QByteArray> found;
            for (const auto& [name, bytes] : known) {
                if (name == type)
                    found = bytes;
            }
            return found;
        }
    };

    // First, so that it goes last.
    std::unique_ptr<WaylandConnection> connection;
    zwlr_data_control_manager_v1* manager = nullptr;
    zwlr_data_control_device_v1* device = nullptr;
    // The compositor ended the data control; the connection may live on.
    bool ended = false;
    // Selection events now are our own doing, or the first one a new device gets.
    bool settling = true;
    // Another client took the clipboard: its selection and the cancel of ours come together and
    // are one change, counted once the events at hand are handled.
    bool changed = false;
    std::map<zwlr_data_control_offer_v1*, QStringList> offers;
    zwlr_data_control_offer_v1* selection = nullptr;
    std::unique_ptr<Source> ours;

    ~Wayland()
    {
        dropOurs();
        for (auto& [offer, types] : offers)
            zwlr_data_control_offer_v1_destroy(offer);
        if (device)
            zwlr_data_control_device_v1_destroy(device);
    }

    bool failed() const { return ended || connection->failed(); }

    void dropOurs()
    {
        if (!ours)
            return;
        zwlr_data_control_source_v1_destroy(ours->source);
        ours.reset();
    }

    bool roundtrip() { return !failed() && connection->roundtrip() && !failed(); }

    static void offerType(void* data, zwlr_data_control_offer_v1* offer, const char* type)
    {
        auto* wl = static_cast<Wayland*>(data);
        QStringList& types = wl->offers[offer];
        const QString name = QString::fromUtf8(type);
        if (!types.contains(name))
            types << name;
    }
    static constexpr zwlr_data_control_offer_v1_listener offerListener { &offerType };

    static void dataOffer(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* id)
    {
        auto* wl = static_cast<Wayland*>(data);
        wl->offers[id];
        zwlr_data_control_offer_v1_add_listener(id, &offerListener, wl);
    }
    static void selected(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* id)
    {
        auto* wl = static_cast<Wayland*>(data);
        if (wl->selection && wl->selection != id) {
            wl->offers.erase(wl->selection);
            zwlr_data_control_offer_v1_destroy(wl->selection);
        }
        wl->selection = id;
        if (!wl->settling)
            wl->changed = true;
    }
    static void finished(void* data, zwlr_data_control_device_v1*)
    {
        auto* wl = static_cast<Wayland*>(data);
        qCWarning(lcDataControl) << "the compositor ended the clipboard's data control";
        wl->ended = true;
    }
    static constexpr zwlr_data_control_device_v1_listener deviceListener { &dataOffer, &selected,
        &finished };

    static void send(void* data, zwlr_data_control_source_v1* source, const char* type, int32_t fd)
    {
        auto* wl = static_cast<Wayland*>(data);
        Source* ours = wl->ours.get();
        const QString asked = QString::fromUtf8(type);
        if (!ours || ours->source != source) {
            ::close(fd);
            return;
        }
        if (ours->produce && !ours->produced && asked == plainTextType) {
            ours->produced = ours->produce();
            ours->known.emplace_back(plainTextType, *ours->produced);
        }
        if (const auto bytes = ours->dataOf(asked))
            writeAll(fd, *bytes);
        else
            ::close(fd);
    }
    static void cancelled(void* data, zwlr_data_control_source_v1* source)
    {
        auto* wl = static_cast<Wayland*>(data);
        if (wl->ours && wl->ours->source == source) {
            wl->dropOurs();
            if (!wl->settling)
                wl->changed = true;
        } else {
            zwlr_data_control_source_v1_destroy(source);
        }
    }
    static constexpr zwlr_data_control_source_v1_listener sourceListener { &send, &cancelled };
};

DataControlPasteboard::DataControlPasteboard()
    : m_wl(std::make_unique<Wayland>())
{
}

// The notifier watches the connection's socket: it goes before the connection closes it.
DataControlPasteboard::~DataControlPasteboard()
{
    delete m_notifier;
}

std::unique_ptr<DataControlPasteboard> DataControlPasteboard::connect(const QByteArray& display)
{
    auto connection = WaylandConnection::connect(display, "clipboard");
    if (!connection)
        return nullptr;
    auto* manager
        = connection->bind<zwlr_data_control_manager_v1, zwlr_data_control_manager_v1_destroy>(
            zwlr_data_control_manager_v1_interface, 1);
    if (!manager)
        return nullptr;
    std::unique_ptr<DataControlPasteboard> board(new DataControlPasteboard);
    Wayland& wl = *board->m_wl;
    wl.connection = std::move(connection);
    wl.manager = manager;
    wl.device = zwlr_data_control_manager_v1_get_data_device(wl.manager, wl.connection->seat());
    zwlr_data_control_device_v1_add_listener(wl.device, &Wayland::deviceListener, &wl);
    // The device's first selection event tells what is there now, not a change.
    if (!wl.roundtrip())
        return nullptr;
    wl.settling = false;
    board->m_notifier
        = new QSocketNotifier(wl.connection->fd(), QSocketNotifier::Read, board.get());
    QObject::connect(board->m_notifier, &QSocketNotifier::activated, board.get(),
        [raw = board.get()] { raw->dispatch(); });
    return board;
}

void DataControlPasteboard::dispatch()
{
    Wayland& wl = *m_wl;
    if (wl.failed())
        return;
    wl.connection->dispatchPending();
    if (std::exchange(wl.changed, false))
        ++m_changeCount;
    // A socket the compositor closed stays readable.
    if (wl.failed())
        m_notifier->setEnabled(false);
}

void DataControlPasteboard::settle()
{
    m_wl->settling = true;
    m_wl->roundtrip();
    m_wl->settling = false;
}

bool DataControlPasteboard::reachesOtherApplications() const
{
    return !m_wl->failed();
}

qint64 DataControlPasteboard::changeCount()
{
    dispatch();
    return m_changeCount;
}

std::optional<QByteArray> DataControlPasteboard::receive(
    const QString& type, const QDeadlineTimer& deadline)
{
    Wayland& wl = *m_wl;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    zwlr_data_control_offer_v1_receive(wl.selection, type.toUtf8().constData(), fds[1]);
    ::close(fds[1]);
    wl_display_flush(wl.connection->display());
    QByteArray data;
    bool complete = false;
    while (!deadline.hasExpired()) {
        pollfd in { fds[0], POLLIN, 0 };
        if (poll(&in, 1, int(std::max<qint64>(1, deadline.remainingTime()))) <= 0)
            continue;
        char buffer[16384];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            complete = n == 0;
            break;
        }
        data.append(buffer, n);
    }
    ::close(fds[0]);
    if (!complete)
        return std::nullopt;
    return data;
}

std::vector<Pasteboard::Item> DataControlPasteboard::items()
{
    dispatch();
    Wayland& wl = *m_wl;
    if (wl.failed())
        return {};
    if (wl.ours)
        return { wl.ours->known };
    if (!wl.selection)
        return {};
    Item item;
    const QDeadlineTimer deadline(transferTimeoutMs);
    for (const QString& type : wl.offers[wl.selection]) {
        if (auto data = receive(type, deadline))
            item.emplace_back(type, *data);
    }
    if (item.empty())
        return {};
    return { item };
}

std::vector<QStringList> DataControlPasteboard::itemTypes()
{
    dispatch();
    Wayland& wl = *m_wl;
    if (wl.failed())
        return {};
    if (wl.ours) {
        QStringList types;
        for (const auto& entry : wl.ours->known)
            types << entry.first;
        return { types };
    }
    if (!wl.selection || wl.offers[wl.selection].isEmpty())
        return {};
    return { wl.offers[wl.selection] };
}

std::optional<QByteArray> DataControlPasteboard::data(const QString& type)
{
    dispatch();
    Wayland& wl = *m_wl;
    if (wl.failed())
        return std::nullopt;
    if (wl.ours)
        return wl.ours->dataOf(type);
    if (!wl.selection || !wl.offers[wl.selection].contains(type))
        return std::nullopt;
    return receive(type, QDeadlineTimer(transferTimeoutMs));
}

void DataControlPasteboard::clearContents()
{
    Wayland& wl = *m_wl;
    if (wl.failed())
        return;
    zwlr_data_control_device_v1_set_selection(wl.device, nullptr);
    ++m_changeCount;
    settle();
    wl.dropOurs();
}

void DataControlPasteboard::own(Item known, std::function<QByteArray()> produce)
{
    Wayland& wl = *m_wl;
    if (wl.failed())
        return;
    auto source = std::make_unique<Wayland::Source>();
    source->source = zwlr_data_control_manager_v1_create_data_source(wl.manager);
    source->known = std::move(known);
    source->produce = std::move(produce);
    zwlr_data_control_source_v1_add_listener(source->source, &Wayland::sourceListener, &wl);
    QStringList offered;
    for (const auto& entry : source->known)
        offered << entry.first;
    if (source->produce)
        offered << plainTextType;
    offered.removeDuplicates();
    for (const QString& type : offered)
        zwlr_data_control_source_v1_offer(source->source, type.toUtf8().constData());
    zwlr_data_control_device_v1_set_selection(wl.device, source->source);
    // The old source goes without a cancel: this write is the change, counted once.
    wl.dropOurs();
    wl.ours = std::move(source);
    ++m_changeCount;
    settle();
}

void DataControlPasteboard::writeItems(const std::vector<Item>& items)
{
    if (items.empty() || items.front().empty()) {
        clearContents();
        return;
    }
    own(items.front(), nullptr);
}

void DataControlPasteboard::writePromised(const Item& markers, Provider provider)
{
    // The promise's plain text is produced on a read; a marker of that type would stand in.
    Item kept;
    for (const auto& entry : markers) {
        if (entry.first != plainTextType)
            kept.push_back(entry);
    }
    own(std::move(kept),
        [provider = std::move(provider)] { return provider ? provider().toUtf8() : QByteArray(); });
}

} // namespace lumavert
