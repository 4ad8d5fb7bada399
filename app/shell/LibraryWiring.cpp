#include "app/shell/LibraryWiring.h"

#include "app/dictation/DictationHistory.h"
#include "app/dictation/DictationShortcuts.h"
#include "app/dictation/KeyboardShortcuts.h"
#include "app/dictation/LastPaste.h"
#include "app/dictation/PreviousApp.h"
#include "app/library/DictationWeekPanelModel.h"
#include "app/library/DictionaryPageModel.h"
#include "app/library/DraftEditorRegistry.h"
#include "app/library/DraftsModel.h"
#include "app/library/HistoryPageModel.h"
#include "app/library/HistoryTexts.h"
#include "app/library/InsightsPageModel.h"
#include "app/library/QuickDraftController.h"
#include "app/library/ShareCardImage.h"
#include "app/library/SnippetsPageModel.h"
#include "app/library/qml/LibraryModule.h"
#include "app/meetings/MeetingController.h"
#include "app/news/InsightsModel.h"
#include "app/pill/StatusItemController.h"
#include "app/shell/AppServices.h"
#include "app/shell/ShellWindows.h"
#include "app/shell/WidgetFileDialogs.h"
#include "base/HandOver.h"
#include "core/foundation/AppIdentity.h"
#include "core/foundation/HotkeyKey.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "core/history/DraftStore.h"
#include "core/history/HistoryStore.h"
#include "core/history/RetryQueue.h"
#include "core/insights/ActivitySample.h"
#include "core/insights/DashboardStats.h"
#include "platform/CalendarSource.h"
#include "platform/ContactsSource.h"
#include "platform/Pasteboard.h"
#include "platform/SpellChecker.h"
#include "platform/Workspace.h"
#include "platform/linux/PortalFileDialogs.h"

#include <QAction>
#include <QDir>

namespace lumavert {
namespace {

QVariantMap pageOf(const char* source, const QVariantMap& properties)
{
    return QVariantMap { { QStringLiteral("source"), QString::fromLatin1(source) },
        { QStringLiteral("properties"), properties } };
}

QVariantMap pageOver(const char* source, QObject* model)
{
    return pageOf(source, QVariantMap { { QStringLiteral("model"), QVariant::fromValue(model) } });
}

} // namespace

LibraryWiring::LibraryWiring(AppServices& services, Clock& clock, QObject* parent)
    : ShellWiring(parent)
    , m_services(services)
    , m_clock(clock)
{
    m_draftEditors = std::make_unique<DraftEditorRegistry>();
    m_drafts = std::make_unique<DraftsModel>(std::make_shared<DraftStore>(), m_clock);
    m_drafts->setEditors(m_draftEditors.get());
    m_draftEditors->setSpelling(SpellChecker::current());
    m_services.setLocalTextTargets(m_draftEditors.get());
    m_previousApp = std::make_unique<PreviousApp>(Workspace::current());
    m_previousApp->startWatching();
    m_services.setPreviousApp(m_previousApp.get());
}

LibraryWiring::~LibraryWiring() = default;

void LibraryWiring::endQuickDraft()
{
    m_quickDraft.reset();
}

void LibraryWiring::wireQuickDraft(QPointer<LastPaste> lastPaste, DictationShortcuts* shortcuts,
    StatusItemController* item, PanelEngine* engine)
{
    m_lastPaste = std::move(lastPaste);
    QuickDraftController::Services services;
    services.model = m_drafts.get();
    services.editors = m_draftEditors.get();
    services.previousApp = m_previousApp.get();
    services.workspace = Workspace::current();
    services.clock = &m_clock;
    services.engine = engine;
    // Chosen once: a later change of the talk key shows after a restart.
    // On a key cap, spelled as everywhere else: "Hold [Right Ctrl] and speak".
    services.talkKeyName = shortName(SettingsStore().hotkeyKey());
    services.shortcutText = KeyboardShortcuts::shared().display(DictationShortcuts::quickDraft);
    m_quickDraft = std::make_unique<QuickDraftController>(std::move(services));
    QuickDraftController* panel = m_quickDraft.get();
    connect(&KeyboardShortcuts::shared(), &KeyboardShortcuts::changed, panel,
        [panel](const QString& name) {
            if (name == DictationShortcuts::quickDraft)
                panel->setShortcutText(KeyboardShortcuts::shared().display(name));
        });
    connect(panel, &QuickDraftController::pasteRequested, this, [this](const QString& text) {
        if (m_lastPaste)
            m_lastPaste->pasteIntoPreviousApp(text);
    });
    connect(panel, &QuickDraftController::openDraftsRequested, this,
        [this] { emit mainRequested(MainSection::drafts); });
    connect(panel, &QuickDraftController::shortcutSettingsRequested, this,
        [this] { emit linkRequested(QUrl(QStringLiteral("lumavertmac://settings/shortcuts"))); });
    if (shortcuts)
        connect(shortcuts, &DictationShortcuts::quickDraftToggleRequested, panel,
            &QuickDraftController::toggle);
    if (!item)
        return;
    using Command = StatusItemController::Command;
    QAction* quick = item->action(Command::quickDraft);
    quick->setVisible(true);
    connect(
        quick, &QAction::triggered, panel, [panel] { panel->show(std::nullopt, false, nullptr); },
        Qt::QueuedConnection);
    QAction* fresh = item->action(Command::newDraft);
    fresh->setVisible(true);
    connect(
        fresh, &QAction::triggered, panel, [panel] { panel->show(std::nullopt, true, nullptr); },
        Qt::QueuedConnection);
}

void LibraryWiring::addPages(QVariantMap& pages)
{
    const QVariantMap properties { { QStringLiteral("model"),
                                       QVariant::fromValue<QObject*>(m_drafts.get()) },
        { QStringLiteral("controller"), QVariant::fromValue<QObject*>(m_quickDraft.get()) } };
    pages.insert(MainSections::rawValue(MainSection::drafts),
        pageOf(LibraryModule::draftsPageUrl, properties));
    addHistoryPage(pages);
}

void LibraryWiring::addHistoryPage(QVariantMap& pages)
{
    DictationHistory* history = m_services.history();
    if (!history || !history->store())
        return;
    HistoryPageModel::Services services;
    services.source = makeStoreHistorySource(history->store());
    services.clock = &m_clock;
    m_historyPage = std::make_unique<HistoryPageModel>(std::move(services));
    HistoryPageModel* model = m_historyPage.get();
    NotificationCenter::defaultCenter().observe(
        HistoryStore::historyChangedName,
        [model](const QVariant&) { postTo(model, [model] { model->historyChanged(); }); }, model);
    NotificationCenter::defaultCenter().observe(
        SettingsStore::settingChangedName(),
        [model](const QVariant& key) {
            if (key.typeId() == QMetaType::QString)
                model->settingChanged(key.toString());
        },
        model);
    const auto pasteTarget = [model, previous = m_previousApp.get()] {
        const auto app = previous ? previous->app() : std::nullopt;
        model->setPasteTarget(app ? std::optional<QString>(app->localizedName) : std::nullopt);
    };
    pasteTarget();
    if (m_previousApp)
        connect(m_previousApp.get(), &PreviousApp::appChanged, model, pasteTarget);
    connect(model, &HistoryPageModel::retryRequested, this, [this, model](const QString& id) {
        DictationHistory* kept = m_services.history();
        const auto record = model->record(id);
        if (kept && kept->retryQueue() && record)
            kept->retryQueue()->retry(*record);
    });
    connect(model, &HistoryPageModel::pasteRequested, this, [this](const QString& text) {
        if (m_lastPaste)
            m_lastPaste->pasteIntoPreviousApp(text);
    });
    connect(model, &HistoryPageModel::copyRequested, this, [](const QString& text) {
        const auto board = Pasteboard::current();
        board->clearContents();
        board->writeItems({ { { Pasteboard::plainTextType, text.toUtf8() } } });
    });
    connect(model, &HistoryPageModel::privacySettingsRequested, this,
        [this] { emit linkRequested(QUrl(QStringLiteral("lumavertmac://settings/privacy"))); });
    const QVariantMap properties { { QStringLiteral("model"),
                                       QVariant::fromValue<QObject*>(model) },
        { QStringLiteral("weekPanel"), QVariant::fromValue<QObject*>(weekPanel()) } };
    pages.insert(MainSections::rawValue(MainSection::dictation),
        pageOf(LibraryModule::historyPageUrl, properties));
}

DictationWeekPanelModel* LibraryWiring::weekPanel()
{
    if (m_weekPanel)
        return m_weekPanel.get();
    m_weekPanel = std::make_unique<DictationWeekPanelModel>();
    DictationWeekPanelModel* panel = m_weekPanel.get();
    connect(panel, &DictationWeekPanelModel::allInsightsRequested, this,
        [this] { emit mainRequested(MainSection::insights); });
    connect(panel, &DictationWeekPanelModel::refreshRequested, this, [this, panel] {
        DictationHistory* history = m_services.history();
        std::shared_ptr<HistoryStore> store = history ? history->store() : nullptr;
        if (!store)
            return;
        const QDateTime now = m_clock.now();
        // The store blocks on its own queue; the page is not held up meanwhile.
        runInPool([store, now] {
            return DashboardStats::make(ActivitySample::load(*store), now);
        }).then(panel, [panel, now](const DashboardStats& stats) { panel->set(stats, now); });
    });
    return panel;
}

void LibraryWiring::wireDictionary(ShellWindows* windows)
{
    DictionaryPageModel::Services services { m_clock };
    services.dialogs = std::make_shared<PortalFileDialogs>(std::make_shared<WidgetFileDialogs>());
    services.spelling = SpellChecker::current();
    services.calendar = CalendarSource::current();
    services.historyPath = QDir(AppIdentity::dataRoot()).filePath(QStringLiteral("history.sqlite"));
    services.fullName = DictionaryPageModel::accountFullName();
    m_dictionary = std::make_unique<DictionaryPageModel>(std::move(services));
    if (!windows)
        return;
    windows->setPage(MainSections::rawValue(MainSection::dictionary),
        pageOver(LibraryModule::dictionaryPageUrl, m_dictionary.get()));
    windows->setPage(
        QStringLiteral("dictationWeekPanel"), pageOver(LibraryModule::weekPanelUrl, weekPanel()));
}

void LibraryWiring::wireSnippets(ShellWindows* windows)
{
    m_snippets = std::make_unique<SnippetsPageModel>(ContactsSource::current(), m_clock);
    if (!windows)
        return;
    windows->setPage(MainSections::rawValue(MainSection::snippets),
        pageOver(LibraryModule::snippetsPageUrl, m_snippets.get()));
}

void LibraryWiring::wireInsights(MeetingController* meetings, ShellWindows* windows)
{
    // Receivers of earlier exports had their chance; the folder is ours alone to clear.
    (void)runInPool([] { ShareCardImage::removeTemporaryFiles(); });
    InsightsModel& insights = InsightsModel::shared();
    if (meetings) {
        insights.setMeetingsRoot(meetings->store().root());
        connect(meetings, &MeetingController::meetingsChanged, &insights,
            [&insights] { insights.meetingsChanged(); });
    }
    if (!windows)
        return;
    InsightsPageModel::Services services;
    services.clock = &m_clock;
    services.pasteboard = Pasteboard::current();
    services.dialogs = std::make_shared<PortalFileDialogs>(std::make_shared<WidgetFileDialogs>());
    m_insightsPage = std::make_unique<InsightsPageModel>(insights, std::move(services));
    windows->setPage(MainSections::rawValue(MainSection::insights),
        pageOver(LibraryModule::insightsPageUrl, m_insightsPage.get()));
    windows->setPage(QStringLiteral("insightsModel"), QVariant::fromValue<QObject*>(&insights));
}

bool LibraryWiring::showHistoryItem(const QString& id)
{
    if (!m_historyPage)
        return false;
    DictationHistory* history = m_services.history();
    const auto query = history && history->store()
        ? HistoryTexts::jumpQuery(history->store()->visibleRecords(std::nullopt, 3000), id)
        : std::nullopt;
    if (query)
        m_historyPage->jumpTo(*query);
    return true;
}

bool LibraryWiring::holdsDraft(const QString& id) const
{
    return m_quickDraft && m_drafts && m_drafts->holds(QUuid::fromString(id));
}

void LibraryWiring::showStoredDraft(const QString& id, QWindow* parent)
{
    if (m_quickDraft)
        m_quickDraft->showStored(id, parent);
}

} // namespace lumavert
