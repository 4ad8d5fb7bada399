#include "platform/linux/QClipboardPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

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

} // namespace

QClipboardPasteboard::QClipboardPasteboard(QObject* parent)
    : QObject(parent)
{
    if (QClipboard* board = clipboard()) {
        connect(board, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard)
                noteExternalChange();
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
    if (QClipboard* board = clipboard())
        board->clear(QClipboard::Clipboard);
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

} // namespace lumavert
