#include "platform/linux/QClipboardPasteboard.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMimeData>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace lumavert {
namespace {

const QString qtPlainText = QStringLiteral("text/plain");

// Markers at once, text only when a reader asks for it.
class PromisedMimeData final : public QMimeData
{
public:
    PromisedMimeData(Pasteboard::Item markers, Pasteboard::Provider provider)
        : m_markers(std::move(markers))
        , m_provider(std::move(provider))
    {
    }

    QStringList formats() const override
    {
        QStringList list;
        for (const auto& [type, data] : m_markers)
            list << type;
        list << Pasteboard::plainTextType << qtPlainText;
        return list;
    }

    bool hasFormat(const QString& type) const override { return formats().contains(type); }

    // What this process may see without counting as a read.
    Pasteboard::Item known() const
    {
        Pasteboard::Item item = m_markers;
        if (m_text)
            item.emplace_back(Pasteboard::plainTextType, m_text->toUtf8());
        return item;
    }

protected:
    QVariant retrieveData(const QString& type, QMetaType metaType) const override
    {
        if (type == Pasteboard::plainTextType || type == qtPlainText) {
            if (!m_text)
                m_text = m_provider ? m_provider() : QString();
            if (metaType.id() == QMetaType::QString)
                return *m_text;
            return m_text->toUtf8();
        }
        for (const auto& [marker, data] : m_markers) {
            if (marker == type)
                return data;
        }
        return {};
    }

private:
    Pasteboard::Item m_markers;
    Pasteboard::Provider m_provider;
    mutable std::optional<QString> m_text;
};

QClipboard* clipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        ? QGuiApplication::clipboard()
        : nullptr;
}

// Sees our own property change come back to the GUI connection.
class PropertyNoticeFilter final : public QAbstractNativeEventFilter
{
public:
    PropertyNoticeFilter(unsigned long window, unsigned long atom)
        : m_window(window)
        , m_atom(atom)
    {
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
        if (notify->window == m_window && notify->atom == m_atom)
            seen = true;
        return false;
    }

    bool seen = false;

private:
    unsigned long m_window;
    unsigned long m_atom;
};

// Another client asks which types the clipboard holds (TARGETS); the callback runs once Qt has
// answered.
class TypesRequestFilter final : public QAbstractNativeEventFilter
{
public:
    TypesRequestFilter(unsigned long clipboardAtom, unsigned long targetsAtom)
        : m_clipboard(clipboardAtom)
        , m_targets(targetsAtom)
    {
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || !asked)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) != XCB_SELECTION_REQUEST)
            return false;
        const auto* request = static_cast<const xcb_selection_request_event_t*>(message);
        if (request->selection == m_clipboard && request->target == m_targets)
            QMetaObject::invokeMethod(
                qGuiApp, [call = std::exchange(asked, {})] { call(); }, Qt::QueuedConnection);
        return false;
    }

    std::function<void()> asked;

private:
    unsigned long m_clipboard;
    unsigned long m_targets;
};

// Qt takes the selection with the time of the last event it saw. When another client took it
// later (the user copied in another application), the server ignores the request, Qt keeps
// believing it owns the clipboard and Ctrl+V pastes the user's old content. An event of ours
// with the server's current time brings Qt's time up to date; Qt reads the time of every
// property change on the root window.
void catchUpWithServerTime()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return;
    const Window root = DefaultRootWindow(display);
    const Atom atom = XInternAtom(display, "_LUMAVERT_TIME_PROBE", False);
    PropertyNoticeFilter filter(root, atom);
    qGuiApp->installNativeEventFilter(&filter);
    XChangeProperty(display, root, atom, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
    XFlush(display);
    QDeadlineTimer deadline(500);
    while (!filter.seen && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
    qGuiApp->removeNativeEventFilter(&filter);
    XDeleteProperty(display, root, atom);
    XFlush(display);
}

} // namespace

QClipboardPasteboard::QClipboardPasteboard(QObject* parent)
    : QObject(parent)
{
    if (QClipboard* board = clipboard()) {
        // Qt hears XFixes' selection-owner events: another client took the clipboard, also
        // from a third one (a copy into it is seen only so).
        connect(board, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode != QClipboard::Clipboard)
                return;
            if (m_ours)
                noteExternalChange();
            else if (!m_writing)
                ++m_changeCount;
        });
    }
}

QClipboardPasteboard::~QClipboardPasteboard() = default;

bool QClipboardPasteboard::isPseudoType(const QString& type)
{
    static const QStringList pseudo { QStringLiteral("TARGETS"), QStringLiteral("MULTIPLE"),
        QStringLiteral("TIMESTAMP"), QStringLiteral("SAVE_TARGETS"), QStringLiteral("DELETE") };
    return pseudo.contains(type);
}

void QClipboardPasteboard::noteExternalChange()
{
    QClipboard* board = clipboard();
    if (!m_ours)
        return;
    if (!board || !board->ownsClipboard()
        || board->mimeData(QClipboard::Clipboard) != m_ours.data()) {
        m_ours.clear();
        ++m_changeCount;
    }
}

qint64 QClipboardPasteboard::changeCount()
{
    noteExternalChange();
    return m_changeCount;
}

std::vector<Pasteboard::Item> QClipboardPasteboard::items()
{
    QClipboard* board = clipboard();
    if (!board)
        return {};
    noteExternalChange();
    if (const auto* promised = dynamic_cast<const PromisedMimeData*>(m_ours.data()))
        return { promised->known() };
    const QMimeData* data = board->mimeData(QClipboard::Clipboard);
    if (!data)
        return {};
    Item item;
    for (const QString& type : data->formats()) {
        if (isPseudoType(type))
            continue;
        const bool seen = std::any_of(
            item.begin(), item.end(), [&](const auto& entry) { return entry.first == type; });
        if (!seen)
            item.emplace_back(type, data->data(type));
    }
    if (item.empty())
        return {};
    return { item };
}

void QClipboardPasteboard::clearContents()
{
    m_writing = true;
    if (QClipboard* board = clipboard())
        board->clear(QClipboard::Clipboard);
    m_writing = false;
    m_ours.clear();
    ++m_changeCount;
}

void QClipboardPasteboard::own(QMimeData* data)
{
    QClipboard* board = clipboard();
    if (!board) {
        delete data;
        return;
    }
    catchUpWithServerTime();
    // Set before the write: the clipboard reports the change while setting it.
    m_ours = data;
    board->setMimeData(data, QClipboard::Clipboard);
    ++m_changeCount;
}

void QClipboardPasteboard::writeItems(const std::vector<Item>& items)
{
    if (items.empty()) {
        clearContents();
        return;
    }
    auto* data = new QMimeData;
    bool hasQtText = false;
    QByteArray plain;
    for (const auto& [type, bytes] : items.front()) {
        data->setData(type, bytes);
        hasQtText = hasQtText || type == qtPlainText;
        if (type == plainTextType)
            plain = bytes;
    }
    // Other programs ask for the text by the X names Qt derives from this type.
    if (!hasQtText && !plain.isNull())
        data->setData(qtPlainText, plain);
    own(data);
}

void QClipboardPasteboard::writePromised(const Item& markers, Provider provider)
{
    own(new PromisedMimeData(markers, std::move(provider)));
}

bool QClipboardPasteboard::whenTypesAsked(std::function<void()> asked)
{
    if (!m_typesRequests) {
        auto* x11
            = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        Display* display = x11 ? x11->display() : nullptr;
        if (!display)
            return false;
        m_typesRequests = std::make_unique<TypesRequestFilter>(
            XInternAtom(display, "CLIPBOARD", False), XInternAtom(display, "TARGETS", False));
        qGuiApp->installNativeEventFilter(m_typesRequests.get());
    }
    static_cast<TypesRequestFilter*>(m_typesRequests.get())->asked = std::move(asked);
    return true;
}

void QClipboardPasteboard::offerPrimarySelection(Provider provider)
{
    QClipboard* board = clipboard();
    if (!board || !board->supportsSelection())
        return;
    catchUpWithServerTime();
    board->setMimeData(new PromisedMimeData({}, std::move(provider)), QClipboard::Selection);
}

} // namespace lumavert
