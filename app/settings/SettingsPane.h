#pragma once

#include "app/settings/SettingsSection.h"
#include "app/settings/SettingsValues.h"
#include "core/foundation/SettingsRoute.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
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
    // The section an opener or a fix named, for the view to scroll to; empty once it has.
    Q_PROPERTY(QString landingSection READ landingSection NOTIFY landingSectionChanged)
    // Each tab as {"tab", "title", "icon"}, in the tab bar's order.
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)
    // The snapshot, field by field (enumerations by their raw values, absent texts empty).
    Q_PROPERTY(QVariantMap values READ valuesMap NOTIFY valuesChanged)
    Q_PROPERTY(bool isPreview READ isPreview CONSTANT)
    // What the groups show that follows from the snapshot: titles, subtitles, checks, key rows.
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY valuesChanged)
    Q_PROPERTY(QString accountFullName READ accountFullName CONSTANT)
    // "off", "on", "denied", or "unavailable" when this computer has no calendar service.
    Q_PROPERTY(QString calendarAccess READ calendarAccess NOTIFY calendarAccessChanged)
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates CONSTANT)
    // {"title", "value"} of the notes languages: the meeting's own, then every translation tag.
    Q_PROPERTY(QVariantList notesLanguages READ notesLanguages CONSTANT)

public:
    struct Options
    {
        // A preview pane shows its snapshot and never writes a setting or reads the platform.
        bool isPreview = false;
        // Reads the platform's state; none keeps the defaults.
        SettingsValues::PlatformReader readPlatform;
        // The updater is running, so the About card offers a check.
        bool canCheckForUpdates = false;
    };

    // `overridesSet`: an endpoint or model override is stored, so the Advanced card opens.
    SettingsPane(std::optional<QString> anchor, bool overridesSet, QObject* parent = nullptr);
    SettingsPane(std::optional<QString> anchor, Options options, QObject* parent = nullptr);
    ~SettingsPane() override;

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
    QString landingSection() const { return m_landingSection; }
    // The view has scrolled the landing section into place.
    Q_INVOKABLE void sectionLanded();
    QVariantList tabs() const;

    const SettingsValues& values() const { return m_values; }
    QVariantMap valuesMap() const;
    QVariantMap texts() const;
    bool isPreview() const { return m_options.isPreview; }
    // A control's new value for one field: an equal value does nothing; otherwise the snapshot
    // takes it and, unless this is a preview, the field's setting is written. False for a field
    // or value the pane does not know.
    Q_INVOKABLE bool set(const QString& field, const QVariant& value);
    // Re-reads the fields of one settings key.
    void refresh(const std::optional<QString>& key);
    void refreshOnAppear();
    void refreshPlatformState();
    void refreshMicrophone();
    // The Gemini group's own state of the key, which the setup header reads.
    void adoptKeyState(
        SettingsKeyStatus status, bool hasStoredKey, const std::optional<QString>& maskedKey);
    void setActiveModel(const QString& model);
    // The fix of a failing setup check: a section of this window or a page of the desktop's
    // settings.
    Q_INVOKABLE void fix(const QString& checkId);
    // Asks the desktop for screenshots (its own question, where it has one); the warning row
    // follows the answer.
    Q_INVOKABLE void askScreenPermission();

    QString accountFullName() const;
    // The name field reads the stored name once and saves each edit.
    Q_INVOKABLE QString storedUserName() const;
    Q_INVOKABLE void setUserName(const QString& name);
    Q_INVOKABLE void deleteAllHistory();
    // The names never used as spelling hints, in the order they were blocked.
    Q_INVOKABLE QStringList blockedNames() const;
    Q_INVOKABLE void unblock(const QString& name);
    // Plays a sound cue ("start", "stop", "handsFree", "error") from its beginning, cutting off
    // the one before.
    Q_INVOKABLE void playCue(const QString& cue);
    static QString cueResource(const QString& cue);

    // The Meetings tab's switches and language, read when the tab is made.
    Q_INVOKABLE QVariantMap meetingSettings() const;
    Q_INVOKABLE void setMeetingSetting(const QString& name, const QVariant& value);
    QString calendarAccess() const { return m_calendarAccess; }
    Q_INVOKABLE void setCalendarEnabled(bool on);
    Q_INVOKABLE void openCalendarSettings();
    QVariantList notesLanguages() const;

    QString versionLine() const;
    bool canCheckForUpdates() const { return m_options.canCheckForUpdates; }
    Q_INVOKABLE void checkForUpdates();
    // Runs first-run setup again through the application's own address.
    Q_INVOKABLE void showSetupAgain();

    void setAnchor(const std::optional<QString>& anchor);
    void applyAnchor(const std::optional<QString>& anchor);
    // Each time the view is shown.
    void appear();
    Q_INVOKABLE void selectTab(const QString& tab);
    void reveal(SettingsSection section);
    // The view has scrolled the Appearance group into place.
    Q_INVOKABLE void appearanceReturned();
    // Where the tab's groups stand scrolled, kept for the view a theme change makes again.
    Q_INVOKABLE void keepScroll(double y) { m_keptScroll = y; }
    Q_INVOKABLE double keptScroll() const { return m_keptScroll; }

signals:
    void tabChanged();
    void landingSectionChanged();
    void advancedExpandedChanged();
    void valuesChanged();
    void calendarAccessChanged();
    // Every settings change heard, by key, a turn after it was posted.
    void settingChanged(const QString& key);
    // What the controls ask of the rest of the application; a preview pane asks nothing.
    // The retention changed and is stored: audio older than `days` is due to go.
    void audioRetentionChanged(int days);
    void deleteAllHistoryRequested();
    void urlOpenRequested(const QUrl& url);
    // A check the user started; only where canCheckForUpdates.
    void updateCheckRequested();

private:
    void setTab(SettingsTab tab);
    void setLandingSection(const QString& section);
    void observe();
    void changeLoginItem(bool on);
    void changed();

    QCoro::Task<> changeCalendar(bool on);
    void setCalendarAccess(const QString& access);

    Options m_options;
    QString m_landingSection;
    SettingsValues m_values;
    QString m_calendarAccess;

    std::optional<QString> m_anchor;
    SettingsTab m_tab = SettingsTab::general;
    bool m_advancedExpanded = false;
    bool m_returningToAppearance = false;
    bool m_appeared = false;
    double m_keptScroll = 0;
};

} // namespace lumavert
