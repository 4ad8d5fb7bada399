#pragma once

#include "app/styles/InstalledAppList.h"
#include "app/styles/StylesApps.h"
#include "app/styles/StylesTab.h"
#include "base/WritingMode.h"
#include "base/WritingStyle.h"
#include "core/foundation/StyleStore.h"
#include "platform/InstalledApplications.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

// The styles page: the style per kind of application, the clean-up level, the two switches and
// which applications belong where. Every choice is written to the stores at once; the page reads
// them again only when it comes into view.
class StylesModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)
    Q_PROPERTY(QString tab READ tabName WRITE setTabName NOTIFY tabChanged)
    Q_PROPERTY(bool matching READ matching NOTIFY changed)
    Q_PROPERTY(bool organize READ organize NOTIFY changed)
    Q_PROPERTY(bool conversation READ conversation NOTIFY changed)
    Q_PROPERTY(QString mode READ modeName NOTIFY changed)
    Q_PROPERTY(bool snapshotMode READ snapshotMode WRITE setSnapshotMode NOTIFY changed)
    // What the selected tab shows; see content().
    Q_PROPERTY(QVariantMap content READ content NOTIFY changed)
    Q_PROPERTY(QVariantList moveCategories READ moveCategoryList CONSTANT)
    // Every installed application as the last load found it, for the add chooser.
    Q_PROPERTY(InstalledAppList* addableApps READ addableApps CONSTANT)

public:
    // The desktop's installed applications (the process's backend).
    explicit StylesModel(QObject* parent = nullptr);
    // Icons are looked up in `iconFolders` (none: the session's data folders).
    StylesModel(std::shared_ptr<InstalledApplications> installed, StyleStore store = {},
        QStringList iconFolders = {}, QObject* parent = nullptr);
    ~StylesModel() override;

    static constexpr int stripLimit = 6;

    QVariantList tabs() const;
    StylesTab tab() const { return m_tab; }
    QString tabName() const { return StylesTabs::rawValue(m_tab); }
    void setTab(StylesTab tab);
    void setTabName(const QString& raw);
    bool matching() const { return m_matching; }
    bool organize() const { return m_organize; }
    bool conversation() const { return m_conversation; }
    WritingMode mode() const { return m_mode; }
    QString modeName() const { return rawValue(m_mode); }
    bool snapshotMode() const { return m_snapshotMode; }
    void setSnapshotMode(bool on);
    const StylesApps::Placements& placements() const { return m_placements; }

    // The chosen style of a category: its entry, else its default.
    WritingStyle chosenStyle(PromptV1::ToneCategory category) const;
    // Only while styles are on, and only the chosen style's card.
    bool isStyleSelected(PromptV1::ToneCategory category, WritingStyle style) const;
    // A strip's applications, installed ones only, placed ones first.
    QStringList apps(PromptV1::ToneCategory category) const;

    // kind ("category", "aiCode", "cleanup"), appliesTitle, appliesSubtitle, strip (the first six
    // of the tab's applications: id, name, icon, placed), addCategory, showNotice,
    // showConversation, showOrganize, styleCards and modeCards (title, caption, sample,
    // selected, accessibleName and the style or mode), spokenLine, spokenAccessibleName.
    QVariantMap content() const;
    Q_INVOKABLE QVariantList moveCategoryList() const;
    InstalledAppList* addableApps() { return &m_addable; }

    // Reads every store again, as the page does when it comes into view.
    Q_INVOKABLE void load();
    Q_INVOKABLE void turnOnStyles();
    // A style card of the selected category tab.
    Q_INVOKABLE void chooseStyle(const QString& style);
    void chooseStyle(PromptV1::ToneCategory category, WritingStyle style);
    Q_INVOKABLE void chooseMode(const QString& mode);
    void chooseMode(WritingMode mode);
    Q_INVOKABLE void setConversation(bool on);
    Q_INVOKABLE void setOrganize(bool on);
    // An empty category puts the application back where the built-in table has it.
    Q_INVOKABLE void moveApp(const QString& id, const QString& category);
    void moveApp(const QString& id, std::optional<PromptV1::ToneCategory> category);
    // Adds to the selected tab's category (AI chats on the AI & code tab).
    Q_INVOKABLE void addApp(const QString& id);

signals:
    void tabChanged();
    void changed();

private:
    std::optional<PromptV1::ToneCategory> addCategory() const;
    QVariantList strip(const QStringList& ids) const;
    bool isInstalled(const QString& id) const;

    struct ListedApp
    {
        QString id;
        QString name;
        // An image file, or empty.
        QString iconPath;
    };

    std::shared_ptr<InstalledApplications> m_installed;
    QStringList m_iconFolders;
    // The installed applications as the last load found them, in the seam's order: a scan of
    // every desktop entry is too slow to repeat for each strip entry.
    std::vector<ListedApp> m_listed;
    QHash<QString, qsizetype> m_apps;
    InstalledAppList m_addable;
    StyleStore m_store;
    QMap<PromptV1::ToneCategory, WritingStyle> m_styles;
    StylesApps::Placements m_placements;
    bool m_matching = false;
    bool m_organize = false;
    bool m_conversation = false;
    WritingMode m_mode = WritingMode::clean;
    StylesTab m_tab = StylesTab::email;
    bool m_snapshotMode = false;
};

} // namespace lumavert
