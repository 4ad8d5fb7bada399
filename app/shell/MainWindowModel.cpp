#include "app/shell/MainWindowModel.h"

#include <QVariantMap>

namespace lumavert {

MainWindowModel::MainWindowModel(QObject* parent)
    : QObject(parent)
{
    m_observer = NotificationCenter::defaultCenter().observe(
        QString::fromLatin1(MainSections::openSectionName),
        [this](const QVariant& object) { handleOpenSection(object); }, this);
}

MainWindowModel::~MainWindowModel()
{
    NotificationCenter::defaultCenter().remove(m_observer);
}

QVariantList MainWindowModel::sidebarRows() const
{
    const MainSection personal = MainSections::firstPersonalSection();
    QVariantList rows;
    for (MainSection section : MainSections::sidebarSections()) {
        const auto key = MainSections::shortcutKey(section);
        rows.append(QVariantMap {
            { QStringLiteral("raw"), MainSections::rawValue(section) },
            { QStringLiteral("title"), MainSections::title(section) },
            { QStringLiteral("symbol"), MainSections::symbol(section) },
            { QStringLiteral("selectedSymbol"), MainSections::selectedSymbol(section) },
            { QStringLiteral("shortcut"), key ? QStringLiteral("Ctrl+") + *key : QString() },
            { QStringLiteral("headerAbove"), section == personal },
        });
    }
    return rows;
}

void MainWindowModel::setSelection(MainSection section)
{
    if (section == m_selection)
        return;
    m_selection = section;
    emit selectionChanged();
}

void MainWindowModel::setHistoryAvailable(bool available)
{
    if (available == m_historyAvailable)
        return;
    m_historyAvailable = available;
    emit historyAvailableChanged();
}

void MainWindowModel::setUpdateReady(bool ready)
{
    if (ready == m_updateReady)
        return;
    m_updateReady = ready;
    emit updateReadyChanged();
}

void MainWindowModel::handleOpenSection(const QVariant& object)
{
    const auto request = MainSections::openRequest(object);
    if (const auto* settings = std::get_if<MainSections::OpenSettings>(&request)) {
        emit settingsRequested(settings->anchor);
    } else if (const auto* show = std::get_if<MainSections::ShowSection>(&request)) {
        setSelection(show->section);
        emit showRequested();
    }
}

void MainWindowModel::select(const QString& raw)
{
    const auto section = MainSections::fromRaw(raw);
    if (!section)
        return;
    if (*section == m_selection)
        emit sectionRechosen();
    else
        setSelection(*section);
}

void MainWindowModel::openSettings(const QString& anchor)
{
    emit settingsRequested(anchor.isEmpty() ? std::nullopt : std::optional<QString>(anchor));
}

void MainWindowModel::showSetup()
{
    emit setupRequested();
}

void MainWindowModel::openUpdate()
{
    emit updateRequested();
}

} // namespace lumavert
