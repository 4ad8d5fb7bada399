#pragma once

#include "app/meetings/MeetingNotepadSource.h"
#include "base/CancelToken.h"
#include "core/meetings/NotepadTranscript.h"
#include "core/meetings/TranslatedTranscript.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class QQuickItem;

namespace lumavert {

class Clock;
class KeyedListModel;
class UserDefaults;

// The notepad's transcript tab: the live or stored transcript in turns, its search, clock,
// captions banner and paused notice, and the live translation's control, bar and rows. Holds
// the tab's own state (search, dismissed banner, the original shown); everything else is
// recomputed from the source at each of its changes.
class NotepadTranscriptModel final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool searching READ searching NOTIFY searchChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(bool showOriginal READ showOriginal WRITE setShowOriginal NOTIFY shownChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY shownChanged)
    // Empty when there is no time to show.
    Q_PROPERTY(QString clockText READ clockText NOTIFY clockChanged)
    // Roles: key, speaker, own (the person's own lines), lines (each {text, rightToLeft}).
    Q_PROPERTY(QObject* turns READ turnsModel CONSTANT)
    Q_PROPERTY(int turnCount READ turnCount NOTIFY shownChanged)
    // Empty while there are turns.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY shownChanged)
    Q_PROPERTY(bool captionsBannerShown READ captionsBannerShown NOTIFY shownChanged)
    Q_PROPERTY(QString captionsBannerText READ captionsBannerText NOTIFY shownChanged)
    // Empty when no notice shows.
    Q_PROPERTY(QString pausedNotice READ pausedNotice NOTIFY shownChanged)
    // A translation is shown: the bar is there.
    Q_PROPERTY(bool translationShown READ translationShown NOTIFY shownChanged)
    Q_PROPERTY(bool translatedListShown READ translatedListShown NOTIFY shownChanged)
    // Roles: key, speaker, translated ("…" until it arrives), translatedRightToLeft, original,
    // originalRightToLeft.
    Q_PROPERTY(QObject* translatedRows READ translatedRowsModel CONSTANT)
    Q_PROPERTY(QString translatedEmptyText READ translatedEmptyText NOTIFY shownChanged)
    // Grows with the last row's translation: the list follows it.
    Q_PROPERTY(int lastTranslatedLength READ lastTranslatedLength NOTIFY shownChanged)
    Q_PROPERTY(bool translateControlShown READ translateControlShown NOTIFY shownChanged)
    Q_PROPERTY(bool translateEnabled READ translateEnabled NOTIFY shownChanged)
    Q_PROPERTY(QString translateHelp READ translateHelp NOTIFY shownChanged)
    Q_PROPERTY(bool translationRunning READ translationRunning NOTIFY shownChanged)
    Q_PROPERTY(bool showsTranslateBanner READ showsTranslateBanner NOTIFY shownChanged)
    Q_PROPERTY(bool statusShown READ statusShown NOTIFY shownChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY shownChanged)
    Q_PROPERTY(bool statusFailed READ statusFailed NOTIFY shownChanged)

public:
    static constexpr const char* tipSeenKey = "meetingNotepadTipSeen";
    static constexpr const char* bannerSeenKey = "meetingTranslateBannerSeen";

    NotepadTranscriptModel(MeetingNotepadSource& source, Clock& clock,
        std::shared_ptr<UserDefaults> defaults, QObject* parent = nullptr);
    ~NotepadTranscriptModel() override;

    // The transcript as shown, after the search; the ask section sends it with a question.
    const std::vector<NotepadTranscript::Turn>& turns() const { return m_turns; }
    // The translation shown: the running one while recording, else the one saved.
    const std::optional<TranslatedTranscript>& shownTranslation() const { return m_shown; }

    bool searching() const { return m_searching; }
    QString search() const { return m_search; }
    void setSearch(const QString& search);
    bool showOriginal() const { return m_showOriginal; }
    void setShowOriginal(bool original);
    bool recording() const { return m_recording; }
    QString clockText() const { return m_clockText; }
    QObject* turnsModel() const;
    QObject* translatedRowsModel() const;
    int turnCount() const { return int(m_turns.size()); }
    QString emptyText() const;
    bool captionsBannerShown() const { return m_recording && !m_bannerHidden; }
    QString captionsBannerText() const;
    QString pausedNotice() const;
    bool translationShown() const { return m_shown.has_value(); }
    bool translatedListShown() const { return m_shown && !m_showOriginal; }
    QString translatedEmptyText() const;
    int lastTranslatedLength() const { return m_lastTranslatedLength; }
    bool translateControlShown() const { return m_recording && !m_inDemo; }
    bool translateEnabled() const { return m_hasKey; }
    QString translateHelp() const;
    bool translationRunning() const { return m_running; }
    bool showsTranslateBanner() const;
    bool statusShown() const { return m_recording; }
    QString statusText() const;
    bool statusFailed() const;

    // The translate menu's languages, each {tag, name, suggested}: the user's own first, then
    // the rest by name; built anew at each call.
    Q_INVOKABLE QVariantList languages() const { return languages(QString()); }
    // Those of them whose name has a word starting with `filter` (or whose tag starts with it),
    // whatever the case and accents, in the same order.
    Q_INVOKABLE QVariantList languages(const QString& filter) const;
    // Hover help as the desktop's tool tip under `anchor`, and its end.
    Q_INVOKABLE void showHelp(QQuickItem* anchor, const QString& text) const;
    Q_INVOKABLE void hideHelp() const;
    // The language menu and the tips in the design system's colours of the moment.
    Q_INVOKABLE void styleMenus(const QColor& surface, const QColor& ink, const QColor& faint,
        const QColor& selection) const;
    Q_INVOKABLE void toggleSearch();
    Q_INVOKABLE void copyTranscript();
    Q_INVOKABLE void dismissCaptionsBanner();
    Q_INVOKABLE void pickLanguage(const QString& tag);
    Q_INVOKABLE void stopTranslating();
    Q_INVOKABLE void dismissTranslateBanner();
    // Reads the source and the hints anew (after the notepad's tip is dismissed).
    Q_INVOKABLE void refresh();

signals:
    void searchChanged();
    void shownChanged();
    void clockChanged();

private:
    void sourceChanged();
    void updateClock();
    QCoro::Task<> runClock(CancelToken token);

    MeetingNotepadSource& m_source;
    Clock& m_clock;
    std::shared_ptr<UserDefaults> m_defaults;
    KeyedListModel* m_turnRows = nullptr;
    KeyedListModel* m_translatedRows = nullptr;
    bool m_searching = false;
    QString m_search;
    bool m_bannerHidden = false;
    bool m_showOriginal = false;
    bool m_recording = false;
    bool m_inDemo = false;
    bool m_hasKey = false;
    bool m_running = false;
    bool m_tipSeen = false;
    bool m_bannerSeen = false;
    std::optional<QDateTime> m_since;
    std::optional<double> m_duration;
    std::optional<MeetingLiveCall> m_live;
    std::optional<QString> m_livePaused;
    TranslateStatus m_status;
    std::optional<QString> m_target;
    std::vector<NotepadTranscript::Turn> m_turns;
    std::optional<TranslatedTranscript> m_shown;
    // The saved translation is read once per change of the source, not per keystroke.
    std::optional<std::optional<TranslatedTranscript>> m_saved;
    std::optional<QUuid> m_savedFor;
    int m_lastTranslatedLength = 0;
    QString m_clockText;
    std::optional<CancelToken> m_clockToken;
};

} // namespace lumavert
