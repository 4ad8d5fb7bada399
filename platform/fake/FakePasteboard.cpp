#include "platform/fake/FakePasteboard.h"

namespace lumavert {

std::vector<Pasteboard::Item> FakePasteboard::items()
{
    for (const Item& item : m_items)
        for (const auto& entry : item)
            m_typesRead << entry.first;
    return m_items;
}

std::vector<QStringList> FakePasteboard::itemTypes()
{
    return typesOf(m_items);
}

std::optional<QByteArray> FakePasteboard::data(const QString& type)
{
    if (m_items.empty())
        return std::nullopt;
    std::optional<QByteArray> found;
    for (const auto& [name, bytes] : m_items.front()) {
        if (name == type)
            found = bytes;
    }
    if (found)
        m_typesRead << type;
    return found;
}

void FakePasteboard::clearContents()
{
    m_items.clear();
    m_provider = {};
    ++m_changeCount;
}

void FakePasteboard::writeItems(const std::vector<Item>& items)
{
    m_items = items;
    m_provider = {};
    ++m_changeCount;
}

void FakePasteboard::writePromised(const Item& markers, Provider provider)
{
    m_items = { markers };
    m_provider = std::move(provider);
    ++m_changeCount;
}

std::optional<QString> FakePasteboard::readPlainText()
{
    if (m_items.empty())
        return std::nullopt;
    if (m_provider) {
        // The promise is kept once; later reads see the stored text.
        const QString text = std::exchange(m_provider, {})();
        m_items.front().emplace_back(plainTextType, text.toUtf8());
        return text;
    }
    for (const auto& [type, data] : m_items.front()) {
        if (type == plainTextType)
            return QString::fromUtf8(data);
    }
    return std::nullopt;
}

} // namespace lumavert
