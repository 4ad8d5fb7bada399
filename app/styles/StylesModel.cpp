#include "app/styles/StylesModel.h"

#include "app/styles/StyleSamples.h"
#include "app/ui/AppIcons.h"
#include "core/foundation/FeatureChecklist.h"
#include "core/foundation/SettingsStore.h"

#include <QUrl>

namespace lumavert {

using PromptV1::ToneCategory;

namespace {

QString displayName(QString name)
{
    return name.remove(QStringLiteral(".app"));
}

} // namespace

StylesModel::StylesModel(QObject* parent)
    : StylesModel(InstalledApplications::current(), {}, {}, parent)
{
}

StylesModel::StylesModel(std::shared_ptr<InstalledApplications> installed, StyleStore store,
    QStringList iconFolders, QObject* parent)
    : QObject(parent)
    , m_installed(std::move(installed))
    , m_iconFolders(std::move(iconFolders))
    , m_store(std::move(store))
{
    const SettingsStore settings;
    m_matching = settings.smartCleanupPass();
    m_organize = settings.organizePrompts();
    m_conversation = settings.matchConversationStyle();
    m_mode = settings.writingMode();
}

StylesModel::~StylesModel() = default;

QVariantList StylesModel::tabs() const
{
    QVariantList list;
    for (StylesTab tab : kAllStylesTabs)
        list.append(QVariantMap { { QStringLiteral("tab"), StylesTabs::rawValue(tab) },
            { QStringLiteral("title"), StylesTabs::title(tab) } });
    return list;
}

void StylesModel::setTab(StylesTab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    emit tabChanged();
    emit changed();
}

void StylesModel::setTabName(const QString& raw)
{
    if (const auto tab = StylesTabs::fromRaw(raw))
        setTab(*tab);
}

void StylesModel::setSnapshotMode(bool on)
{
    if (on == m_snapshotMode)
        return;
    m_snapshotMode = on;
    emit changed();
}

WritingStyle StylesModel::chosenStyle(ToneCategory category) const
{
    return m_styles.value(category, PromptV1::defaultStyle(category));
}

bool StylesModel::isStyleSelected(ToneCategory category, WritingStyle style) const
{
    return m_matching && chosenStyle(category) == style;
}

bool StylesModel::isInstalled(const QString& id) const
{
    return m_apps.contains(id);
}

QStringList StylesModel::apps(ToneCategory category) const
{
    return StylesApps::apps(
        category, m_placements, [this](const QString& id) { return isInstalled(id); });
}

std::optional<ToneCategory> StylesModel::addCategory() const
{
    if (m_tab == StylesTab::aiCode)
        return ToneCategory::aiChat;
    return StylesTabs::category(m_tab);
}

QVariantList StylesModel::strip(const QStringList& ids) const
{
    QVariantList entries;
    for (const QString& id : ids) {
        if (entries.size() == stripLimit)
            break;
        const auto found = m_apps.constFind(id);
        if (found == m_apps.constEnd())
            continue;
        const ListedApp* app = &m_listed[std::size_t(*found)];
        entries.append(QVariantMap { { QStringLiteral("id"), id },
            { QStringLiteral("name"), displayName(app->name) },
            { QStringLiteral("icon"),
                app->iconPath.isEmpty() ? QString()
                                        : QUrl::fromLocalFile(app->iconPath).toString() },
            { QStringLiteral("placed"), m_placements.contains(id) } });
    }
    return entries;
}

QVariantMap StylesModel::content() const
{
    QVariantMap map;
    map.insert(QStringLiteral("tab"), tabName());
    if (const auto add = addCategory())
        map.insert(QStringLiteral("addCategory"), PromptV1::rawValue(*add));

    if (const auto category = StylesTabs::category(m_tab)) {
        map.insert(QStringLiteral("kind"), QStringLiteral("category"));
        map.insert(QStringLiteral("appliesTitle"),
            QStringLiteral("Applies in ") + StylesTabs::appliesWords(*category));
        map.insert(QStringLiteral("appliesSubtitle"), QStringLiteral("And apps like these"));
        map.insert(QStringLiteral("strip"), strip(apps(*category)));
        map.insert(QStringLiteral("showNotice"), !m_matching);
        map.insert(QStringLiteral("showConversation"),
            *category == ToneCategory::workChat || *category == ToneCategory::personalChat);
        map.insert(QStringLiteral("showOrganize"), false);
        QVariantList cards;
        for (WritingStyle style : kAllWritingStyles)
            cards.append(QVariantMap { { QStringLiteral("style"), rawValue(style) },
                { QStringLiteral("title"), lumavert::title(style) },
                { QStringLiteral("caption"), lumavert::detail(style) },
                { QStringLiteral("sample"), StyleSamples::styleSample(*category, style) },
                { QStringLiteral("selected"), isStyleSelected(*category, style) },
                { QStringLiteral("accessibleName"), StyleSamples::styleAccessibleName(style) } });
        map.insert(QStringLiteral("styleCards"), cards);
        return map;
    }
    map.insert(QStringLiteral("showNotice"), false);
    map.insert(QStringLiteral("showConversation"), false);
    if (m_tab == StylesTab::aiCode) {
        map.insert(QStringLiteral("kind"), QStringLiteral("aiCode"));
        map.insert(QStringLiteral("appliesTitle"), QStringLiteral("Applies in AI chats and code"));
        map.insert(QStringLiteral("appliesSubtitle"),
            QStringLiteral("Code and terminals get exactly what you said"));
        map.insert(
            QStringLiteral("strip"), strip(apps(ToneCategory::aiChat) + apps(ToneCategory::code)));
        map.insert(QStringLiteral("showOrganize"), true);
        return map;
    }
    map.insert(QStringLiteral("kind"), QStringLiteral("cleanup"));
    map.insert(QStringLiteral("showOrganize"), false);
    map.insert(QStringLiteral("spokenLine"),
        QStringLiteral("“") + StyleSamples::spokenLine() + QStringLiteral("”"));
    map.insert(QStringLiteral("spokenAccessibleName"),
        QStringLiteral("You say: ") + StyleSamples::spokenLine());
    QVariantList cards;
    for (WritingMode mode : kAllWritingModes)
        cards.append(QVariantMap { { QStringLiteral("mode"), rawValue(mode) },
            { QStringLiteral("title"), lumavert::title(mode) },
            { QStringLiteral("caption"), StyleSamples::modeCaption(mode) },
            { QStringLiteral("sample"), StyleSamples::modeSample(mode) },
            { QStringLiteral("selected"), mode == m_mode },
            { QStringLiteral("accessibleName"), StyleSamples::modeAccessibleName(mode) } });
    map.insert(QStringLiteral("modeCards"), cards);
    return map;
}

QVariantList StylesModel::moveCategoryList() const
{
    QVariantList list;
    for (ToneCategory category : StylesApps::moveCategories())
        list.append(QVariantMap { { QStringLiteral("category"), PromptV1::rawValue(category) },
            { QStringLiteral("title"), PromptV1::title(category) } });
    return list;
}

void StylesModel::load()
{
    m_listed.clear();
    m_apps.clear();
    if (m_installed)
        for (const InstalledApplications::Application& app : m_installed->applications()) {
            m_apps.insert(app.id, qsizetype(m_listed.size()));
            m_listed.push_back({ app.id, app.name, AppIcons::file(app.icon, m_iconFolders) });
        }
    std::vector<InstalledAppList::App> addable;
    addable.reserve(m_listed.size());
    for (const ListedApp& app : m_listed)
        addable.push_back({ app.id, displayName(app.name),
            app.iconPath.isEmpty() ? QString() : QUrl::fromLocalFile(app.iconPath).toString() });
    m_addable.reset(std::move(addable));
    m_styles.clear();
    for (ToneCategory category : StyleStore::styledCategories)
        m_styles.insert(category, m_store.style(category));
    m_placements = m_store.categoryOverrides();
    const SettingsStore settings;
    if (!m_snapshotMode)
        m_matching = settings.smartCleanupPass();
    m_organize = settings.organizePrompts();
    m_conversation = settings.matchConversationStyle();
    m_mode = settings.writingMode();
    emit changed();
}

void StylesModel::turnOnStyles()
{
    m_matching = true;
    if (!m_snapshotMode)
        SettingsStore().setSmartCleanupPass(true);
    emit changed();
}

void StylesModel::chooseStyle(const QString& style)
{
    const auto category = StylesTabs::category(m_tab);
    const auto parsed = writingStyleFromRaw(style);
    if (category && parsed)
        chooseStyle(*category, *parsed);
}

void StylesModel::chooseStyle(ToneCategory category, WritingStyle style)
{
    m_styles.insert(category, style);
    m_store.setStyle(style, category);
    FeatureChecklist().markDone(FeatureChecklist::Item::style);
    if (!m_matching && !m_snapshotMode) {
        m_matching = true;
        SettingsStore().setSmartCleanupPass(true);
    }
    emit changed();
}

void StylesModel::chooseMode(const QString& mode)
{
    if (const auto parsed = writingModeFromRaw(mode))
        chooseMode(*parsed);
}

void StylesModel::chooseMode(WritingMode mode)
{
    m_mode = mode;
    SettingsStore().setWritingMode(mode);
    FeatureChecklist().markDone(FeatureChecklist::Item::style);
    emit changed();
}

void StylesModel::setConversation(bool on)
{
    m_conversation = on;
    SettingsStore().setMatchConversationStyle(on);
    emit changed();
}

void StylesModel::setOrganize(bool on)
{
    m_organize = on;
    SettingsStore().setOrganizePrompts(on);
    emit changed();
}

void StylesModel::moveApp(const QString& id, const QString& category)
{
    if (category.isEmpty())
        moveApp(id, std::nullopt);
    else if (const auto parsed = PromptV1::toneCategoryFromRaw(category))
        moveApp(id, *parsed);
}

void StylesModel::moveApp(const QString& id, std::optional<ToneCategory> category)
{
    if (id.isEmpty())
        return;
    if (category)
        m_placements.insert(id, *category);
    else
        m_placements.remove(id);
    m_store.setCategory(category, id);
    emit changed();
}

void StylesModel::addApp(const QString& id)
{
    const auto category = addCategory();
    if (!category || id.isEmpty())
        return;
    moveApp(id, *category);
}

} // namespace lumavert
