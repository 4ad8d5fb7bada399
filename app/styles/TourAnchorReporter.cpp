#include "app/styles/TourAnchorReporter.h"

#include <array>

namespace lumavert {

namespace TourAnchorNames {

namespace {

constexpr std::array<std::pair<TourAnchor, const char*>, 12> kNames { {
    { TourAnchor::cardPrimary, "cardPrimary" },
    { TourAnchor::island, "island" },
    { TourAnchor::notepadNotes, "notepadNotes" },
    { TourAnchor::notepadTranscriptTab, "notepadTranscriptTab" },
    { TourAnchor::notepadTranscript, "notepadTranscript" },
    { TourAnchor::notepadMissed, "notepadMissed" },
    { TourAnchor::notepadAsk, "notepadAsk" },
    { TourAnchor::notepadStop, "notepadStop" },
    { TourAnchor::notepadSummary, "notepadSummary" },
    { TourAnchor::notepadOpen, "notepadOpen" },
    { TourAnchor::meetingsLibrary, "meetingsLibrary" },
    { TourAnchor::meetingsAsk, "meetingsAsk" },
} };

} // namespace

QString rawValue(TourAnchor anchor)
{
    for (const auto& [value, name] : kNames)
        if (value == anchor)
            return QString::fromLatin1(name);
    return {};
}

std::optional<TourAnchor> fromRaw(const QString& raw)
{
    for (const auto& [value, name] : kNames)
        if (raw == QLatin1String(name))
            return value;
    return std::nullopt;
}

} // namespace TourAnchorNames

std::optional<QRectF> tourHighlight(
    const std::optional<QRectF>& screenRect, const std::optional<QRectF>& windowFrame)
{
    if (!screenRect)
        return std::nullopt;
    if (!windowFrame)
        return screenRect;
    const QRectF clipped = screenRect->intersected(windowFrame->adjusted(10, 10, -10, -10));
    if (clipped.isEmpty())
        return std::nullopt;
    return clipped;
}

TourAnchorReporter::TourAnchorReporter(QQuickItem* parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
}

QString TourAnchorReporter::anchorName() const
{
    return m_anchor ? TourAnchorNames::rawValue(*m_anchor) : QString();
}

void TourAnchorReporter::setAnchorName(const QString& raw)
{
    m_anchor = TourAnchorNames::fromRaw(raw);
    emit anchorChanged();
    report();
}

void TourAnchorReporter::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    report();
}

void TourAnchorReporter::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged)
        report();
}

void TourAnchorReporter::report()
{
    if (m_anchor)
        TourAnchors::shared().registerView(*m_anchor, this);
}

} // namespace lumavert
