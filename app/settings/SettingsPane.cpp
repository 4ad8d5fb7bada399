#include "app/settings/SettingsPane.h"

#include <QVariantMap>

#include <utility>

namespace lumavert {

bool SettingsPane::pendingAppearanceReturn = false;

SettingsPane::SettingsPane(std::optional<QString> anchor, bool overridesSet, QObject* parent)
    : QObject(parent)
    , m_anchor(std::move(anchor))
    , m_advancedExpanded(
          overridesSet || SettingsSections::fromAnchor(m_anchor) == SettingsSection::advanced)
{
}

QString SettingsPane::title(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return QStringLiteral("General");
    case SettingsTab::dictation:
        return QStringLiteral("Dictation");
    case SettingsTab::meetings:
        return QStringLiteral("Meetings");
    case SettingsTab::shortcuts:
        return QStringLiteral("Shortcuts");
    case SettingsTab::account:
        return QStringLiteral("Account");
    case SettingsTab::privacy:
        return QStringLiteral("Privacy");
    case SettingsTab::advanced:
        return QStringLiteral("Advanced");
    }
    return {};
}

QString SettingsPane::icon(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return QStringLiteral("gearshape");
    case SettingsTab::dictation:
        return QStringLiteral("mic");
    case SettingsTab::meetings:
        return QStringLiteral("person.2");
    case SettingsTab::shortcuts:
        return QStringLiteral("command");
    case SettingsTab::account:
        return QStringLiteral("person.crop.circle");
    case SettingsTab::privacy:
        return QStringLiteral("lock");
    case SettingsTab::advanced:
        return QStringLiteral("slider.horizontal.3");
    }
    return {};
}

QVariantList SettingsPane::tabs() const
{
    QVariantList list;
    for (const SettingsTab tab : kAllSettingsTabs)
        list.append(QVariantMap { { QStringLiteral("tab"), rawValue(tab) },
            { QStringLiteral("title"), title(tab) }, { QStringLiteral("icon"), icon(tab) } });
    return list;
}

void SettingsPane::setAdvancedExpanded(bool expanded)
{
    if (m_advancedExpanded == expanded)
        return;
    m_advancedExpanded = expanded;
    emit advancedExpandedChanged();
}

void SettingsPane::setTab(SettingsTab tab)
{
    if (m_tab == tab)
        return;
    m_tab = tab;
    emit tabChanged();
}

void SettingsPane::setAnchor(const std::optional<QString>& anchor)
{
    if (m_anchor == anchor)
        return;
    m_anchor = anchor;
    // Before the first showing, appear() applies it.
    if (m_appeared)
        applyAnchor(m_anchor);
}

void SettingsPane::applyAnchor(const std::optional<QString>& anchor)
{
    if (!anchor)
        return;
    if (SettingsSections::fromAnchor(anchor) == SettingsSection::advanced)
        setAdvancedExpanded(true);
    setTab(SettingsRoute::parse(anchor));
}

void SettingsPane::appear()
{
    m_appeared = true;
    const bool returning = std::exchange(pendingAppearanceReturn, false);
    if (returning) {
        m_returningToAppearance = true;
        setTab(SettingsTab::general);
        emit tabChanged();
        return;
    }
    applyAnchor(m_anchor);
}

void SettingsPane::selectTab(const QString& tab)
{
    if (const auto chosen = settingsTabFromRaw(tab))
        setTab(*chosen);
}

void SettingsPane::reveal(SettingsSection section)
{
    setTab(SettingsSections::homeTab(section));
    if (section == SettingsSection::advanced)
        setAdvancedExpanded(true);
}

void SettingsPane::appearanceReturned()
{
    if (!std::exchange(m_returningToAppearance, false))
        return;
    emit tabChanged();
}

} // namespace lumavert
