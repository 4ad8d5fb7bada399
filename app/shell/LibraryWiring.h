#pragma once

#include "app/shell/ShellWiring.h"

#include <QPointer>
#include <QVariantMap>

#include <memory>

class QWindow;

namespace lumavert {

class AppServices;
class Clock;
class DictationShortcuts;
class DictationWeekPanelModel;
class DictionaryPageModel;
class DraftEditorRegistry;
class DraftsModel;
class HistoryPageModel;
class InsightsPageModel;
class LastPaste;
class MeetingController;
class PanelEngine;
class PreviousApp;
class QuickDraftController;
class ShellWindows;
class SnippetsPageModel;
class StatusItemController;

// The user's own words and what they wrote: the drafts, their editors and the quick-draft
// panel, the History page with the week's panel, the dictionary, the snippets and the insights
// pages. Made at launch, before the dictation controller, whose inserter tries the draft
// editors first; wired to the rest after it.
class LibraryWiring final : public ShellWiring
{
    Q_OBJECT

public:
    LibraryWiring(AppServices& services, Clock& clock, QObject* parent = nullptr);
    ~LibraryWiring() override;

    DraftsModel* drafts() const { return m_drafts.get(); }
    DraftEditorRegistry* draftEditors() const { return m_draftEditors.get(); }
    // The application's one tracker of where the user came from, following the desktop from
    // launch on.
    PreviousApp* previousApp() const { return m_previousApp.get(); }
    QuickDraftController* quickDraft() const { return m_quickDraft.get(); }

    // The quick-draft panel and its ways in: the shortcut, the tray, the paste into the
    // application the user came from. Its view loads in `engine`, which outlives this wiring.
    void wireQuickDraft(QPointer<LastPaste> lastPaste, DictationShortcuts* shortcuts,
        StatusItemController* item, PanelEngine* engine);
    // The Drafts page and, when the history store is open, the dictation section's History page.
    void addPages(QVariantMap& pages);
    // The dictionary page and the week panel of the dictation page.
    // Their models are made without a window too.
    void wireDictionary(ShellWindows* windows);
    void wireSnippets(ShellWindows* windows);
    // The insights page and the sidebar's insights row over the meetings' records; share files
    // of earlier runs go.
    void wireInsights(MeetingController* meetings, ShellWindows* windows);

    // Jumps the History page to a dictation; false without the page.
    bool showHistoryItem(const QString& id);
    bool holdsDraft(const QString& id) const;
    void showStoredDraft(const QString& id, QWindow* parent);
    // Its view binds to the drafts: the panel goes first.
    void endQuickDraft();

private:
    // The week's dictation panel's model, made on first use.
    DictationWeekPanelModel* weekPanel();
    void addHistoryPage(QVariantMap& pages);

    AppServices& m_services;
    Clock& m_clock;
    QPointer<LastPaste> m_lastPaste;
    std::unique_ptr<DraftEditorRegistry> m_draftEditors;
    std::unique_ptr<DraftsModel> m_drafts;
    std::unique_ptr<HistoryPageModel> m_historyPage;
    std::unique_ptr<PreviousApp> m_previousApp;
    std::unique_ptr<QuickDraftController> m_quickDraft;
    std::unique_ptr<DictionaryPageModel> m_dictionary;
    std::unique_ptr<DictationWeekPanelModel> m_weekPanel;
    std::unique_ptr<SnippetsPageModel> m_snippets;
    std::unique_ptr<InsightsPageModel> m_insightsPage;
};

} // namespace lumavert
