#pragma once

#include "app/shell/ShellWiring.h"

#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace lumavert {

class AppServices;
class AskController;
class Clock;
class DictationController;
class DictationShortcuts;
class GuidedMeetingTour;
class MeetingAskSection;
class MeetingAskSectionSource;
class MeetingAskThreads;
class MeetingController;
class MeetingImport;
class MeetingNews;
class MeetingPageActions;
class MeetingsPageModel;
class StatusItemController;
class TranscribeWiring;

// Meeting notes around the meeting controller: its start and stop from the pill, the shortcuts
// and the tray, the notepad and its ask section, the import of opened files, the Meetings page
// and its guided tour. Made at launch; the meeting controller is asked for when needed.
class MeetingsWiring final : public ShellWiring
{
    Q_OBJECT

public:
    MeetingsWiring(AppServices& services, Clock& clock, TranscribeWiring& transcribe,
        QObject* parent = nullptr);
    ~MeetingsWiring() override;

    // The pill's meeting island, prompts and actions, and the notepad's requests.
    void wireDictation(DictationController& dictation);
    void wireShortcuts(DictationShortcuts& shortcuts);
    void wireTray(StatusItemController& item);
    // The meetings section's page over the meeting store; with a controller, its tour.
    void addPage(QVariantMap& pages, QPointer<AskController> ask, DictationController* dictation);

    // Made on first use; null without a meeting controller.
    MeetingImport* import();
    // Files opened with the application.
    void importFiles(const QStringList& files);
    // Made on first use; null without a meeting controller.
    MeetingPageActions* pageActions();
    // The questions and answers about meetings, one thread per meeting for all who ask.
    std::shared_ptr<MeetingAskThreads> askThreads();
    void showNotepad();
    bool tourRunning() const;

signals:
    void tourRunningChanged();

private:
    MeetingController* meetings() const;
    void wireNotepad();
    void wireTour(
        MeetingsPageModel& page, MeetingController& controller, DictationController* dictation);

    AppServices& m_services;
    Clock& m_clock;
    TranscribeWiring& m_transcribe;
    std::unique_ptr<MeetingPageActions> m_actions;
    std::unique_ptr<MeetingImport> m_import;
    std::unique_ptr<MeetingsPageModel> m_page;
    std::shared_ptr<MeetingAskThreads> m_askThreads;
    std::unique_ptr<GuidedMeetingTour> m_tour;
    // The notepad's ask row and answer card, over the controller.
    std::unique_ptr<MeetingAskSectionSource> m_notepadAskSource;
    std::unique_ptr<MeetingAskSection> m_notepadAsk;
    std::unique_ptr<MeetingNews> m_news;
};

} // namespace lumavert
