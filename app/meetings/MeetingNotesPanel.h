#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QQmlEngine;
class QScreen;

namespace lumavert {

class MeetingNotepad;
class PillWindow;
class WindowMover;
class Workspace;

// The notepad's floating panel, one per process: built on the first show that has a meeting
// to show, then kept and reused while a meeting records; shown above every window on every
// workspace without taking the focus, which it takes only from a click in it. It stands at the
// right edge of a screen, and on request puts the call's window into the rest of that screen.
// Closing only hides it; hidden with no meeting recording, it lets its view, window and engine
// go (what it shows is the notepad model's), and the next show builds them again.
class MeetingNotesPanel final : public QObject
{
    Q_OBJECT
public:
    static constexpr int gapBesideCall = 6;
    static inline const QString noCallSentence
        = QStringLiteral("Start notes in a call to place the notepad beside it.");
    static inline const QString fullScreenSentence = QStringLiteral(
        "The call is in full screen. Leave full screen to put the notepad beside it.");
    static inline const QString closeTip
        = QStringLiteral("Hide the notepad. Notes keep recording.");

    // Which process shows the call, as the meeting controller knows it.
    class CallApp
    {
    public:
        virtual ~CallApp() = default;
        virtual std::optional<qint32> callPid() const = 0;
    };

    MeetingNotesPanel(MeetingNotepad& notepad, std::shared_ptr<WindowMover> mover,
        std::shared_ptr<CallApp> call, QObject* parent = nullptr);
    ~MeetingNotesPanel() override;

    // The notepad's width on a screen whose free area is `visibleWidth` wide: 30 %, rounded,
    // kept between 400 and 520.
    static int notepadWidth(int visibleWidth);
    // The notepad's frame on a screen's free area: its full height at the right edge.
    static QRect notepadFrame(const QRect& visible);
    // The call window's frame beside it: the rest of the free area, less the gap.
    static QRect callFrame(const QRect& visible);
    // Where the notepad opens on a screen's free area: at the right edge unless the call's window
    // is there, else at the left edge; where both would hide some of the call, the place (an
    // edge, or over one of our own windows `own`) that hides least of what those do not already.
    static QRect openingFrame(
        const QRect& visible, const std::optional<QRect>& call, const std::vector<QRect>& own);

    // The models of the tabs drawn elsewhere (transcript, summary), handed to the view when it
    // is built; none leaves a plain note in their place.
    void setTabModels(QObject* transcript, QObject* summary);
    // The footer's ask row and answer card (a MeetingAskSection), likewise.
    void setAskSection(QObject* section);
    // Where Escape gives the keyboard back: the application in front before the notepad.
    void followFrontmost(std::shared_ptr<Workspace> workspace);

    // Shows the notepad when there is a meeting to show; nothing otherwise.
    Q_INVOKABLE void show();
    // Puts the notepad at the right edge of the call's screen and the call beside it. None when
    // the call was placed; a sentence when it was not; empty when there is no panel or screen.
    std::optional<QString> placeBesideCall();
    // The notepad's own window buttons: it keeps recording when hidden.
    Q_INVOKABLE void hide();
    Q_INVOKABLE void minimize();

    // None until the first show that had a meeting.
    PillWindow* window() const { return m_window.get(); }
    QQuickItem* view() const { return m_view; }
    bool isVisible() const;

signals:
    // Once, as the view is first built: the tabs' models (transcript, summary) are made then and
    // handed over with setTabModels; until a meeting shows, nothing follows its source.
    void tabModelsWanted();

private:
    bool build();
    void letGoWhenHidden();
    void giveBackFocus();
    QScreen* screenOf(const std::optional<QRect>& frame) const;
    void setFrame(const QRect& frame);
    // Out of the call's way when it is in the way; a notepad the user moved aside stays.
    void keepOffTheCall();

    MeetingNotepad& m_notepad;
    std::shared_ptr<WindowMover> m_mover;
    std::shared_ptr<CallApp> m_call;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<PillWindow> m_window;
    QPointer<QQuickItem> m_view;
    QPointer<QObject> m_transcript;
    QPointer<QObject> m_summary;
    bool m_tabModelsAsked = false;
    QPointer<QObject> m_ask;
    std::shared_ptr<Workspace> m_workspace;
    QMetaObject::Connection m_frontmostFollow;
    // The last application in front other than this one.
    qint32 m_previousApp = 0;
};

} // namespace lumavert
