#pragma once

#include "app/settings/SettingsSection.h"
#include "core/foundation/SettingsRoute.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <optional>

namespace lumavert {

// Which tab of the settings window shows, and whether the Advanced card is open. The window's
// view binds to it; anchors from the openers and the setup header's fix actions land here.
class SettingsPane : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString tab READ tabName NOTIFY tabChanged)
    Q_PROPERTY(QString title READ title NOTIFY tabChanged)
    Q_PROPERTY(bool advancedExpanded READ advancedExpanded WRITE setAdvancedExpanded NOTIFY
            advancedExpandedChanged)
    Q_PROPERTY(bool returningToAppearance READ returningToAppearance NOTIFY tabChanged)
    // Each tab as {"tab", "title", "icon"}, in the tab bar's order.
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)

public:
    // `overridesSet`: an endpoint or model override is stored, so the Advanced card opens.
    SettingsPane(std::optional<QString> anchor, bool overridesSet, QObject* parent = nullptr);

    static QString title(SettingsTab tab);
    static QString icon(SettingsTab tab);
    // Set by the appearance rows just before they change the theme, so that the window, whose
    // content a theme change re-creates, comes back to General instead of the anchor.
    static bool pendingAppearanceReturn;

    SettingsTab tab() const { return m_tab; }
    QString tabName() const { return rawValue(m_tab); }
    QString title() const { return title(m_tab); }
    bool advancedExpanded() const { return m_advancedExpanded; }
    void setAdvancedExpanded(bool expanded);
    bool returningToAppearance() const { return m_returningToAppearance; }
    QVariantList tabs() const;

    void setAnchor(const std::optional<QString>& anchor);
    void applyAnchor(const std::optional<QString>& anchor);
    // Each time the view is shown.
    void appear();
    Q_INVOKABLE void selectTab(const QString& tab);
    void reveal(SettingsSection section);
    // The view has scrolled the Appearance group into place.
    Q_INVOKABLE void appearanceReturned();

signals:
    void tabChanged();
    void advancedExpandedChanged();

private:
    void setTab(SettingsTab tab);

    std::optional<QString> m_anchor;
    SettingsTab m_tab = SettingsTab::general;
    bool m_advancedExpanded = false;
    bool m_returningToAppearance = false;
    bool m_appeared = false;
};

} // namespace lumavert
