#pragma once

#include "app/news/MeetingCardShowing.h"
#include "app/pill/PillPlacement.h"
#include "base/CancelToken.h"
#include "platform/Clock.h"
#include "platform/Workspace.h"

#include <QDateTime>
#include <QObject>
#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

class MeetingCardController;
class MeetingController;
class MeetingNotesPanel;
class MeetingTour;

// The one window the cards are drawn in. It never takes the focus.
class MeetingCardPanel
{
public:
    virtual ~MeetingCardPanel() = default;

    virtual bool isVisible() const = 0;
    virtual void setPanelSize(QSize size) = 0;
    // Top-left corner, in desktop coordinates.
    virtual void moveTo(QPoint topLeft) = 0;
    // On screen above every window, without activating Lumavert.
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    // The frames of our other floating windows on screen, which the card keeps clear of.
    virtual std::vector<QRectF> takenByOthers() const { return {}; }
};

// What the controller reads of the desktop, and how its one panel is made.
class MeetingCardDesktop
{
public:
    virtual ~MeetingCardDesktop() = default;

    // The screens and the pointer, in the units the panel is placed in.
    virtual PillPlacement::Desktop desktop() const = 0;
    // On-screen windows, front to back, their frames in the same units.
    virtual std::vector<Workspace::WindowInfo> windows() const = 0;
    virtual std::optional<qint32> frontmostPid() const = 0;
    virtual std::unique_ptr<MeetingCardPanel> makePanel(MeetingCardController& controller) = 0;

    // Qt's screens and the given workspace; the panel is a card window over the card views.
    static std::unique_ptr<MeetingCardDesktop> live(std::shared_ptr<Workspace> workspace);
};

// What the cards' buttons ask of the meeting subsystems beyond the card itself.
class MeetingCardActions
{
public:
    virtual ~MeetingCardActions() = default;

    virtual void startNotes() = 0;
    virtual void stopNotes() = 0;
    // Ends the call-ended countdown.
    virtual void keepRecording() = 0;
    virtual bool demoRunning() const = 0;
    // Starts the tour's demo recording with the tour's script.
    virtual void startDemo() = 0;
    // Ends the tour, not completed.
    virtual void finishTour() = 0;
    // Asks the recording's call window to show its captions; false when no recording watches
    // a call. The result comes back as a tip card.
    virtual bool turnOnCaptions() = 0;
    // The notepad panel is on screen.
    virtual bool notepadShown() const = 0;

    // Over the process's meeting controller and notepad (none: never shown): the demo runs the
    // English script, and finishing it only ends the demo.
    static std::shared_ptr<MeetingCardActions> over(
        MeetingController& controller, MeetingNotesPanel* notepad = nullptr);
    // The demo card's buttons go to the tour that asked for the card; the rest to `actions`.
    static std::shared_ptr<MeetingCardActions> withTour(
        std::shared_ptr<MeetingCardActions> actions, MeetingTour& tour);
};

// The one floating meeting card near the bottom of the screen: which card may replace which, the
// panel's size and place for each, and the automatic hide. The views read its properties and call
// its invokables; what a card asks of a recording goes through MeetingCardActions, the rest
// through the pill-action notification.
class MeetingCardController : public QObject, public MeetingCardShowing
{
    Q_OBJECT
    // "" with no card, else the content's case name.
    Q_PROPERTY(QString kind READ kindName NOTIFY contentChanged)
    // The app's name, the event's title, the tip's text or the colleague's name.
    Q_PROPERTY(QString text READ text NOTIFY contentChanged)
    // The warning's raw value; "" for other cards.
    Q_PROPERTY(QString warning READ warningName NOTIFY contentChanged)
    Q_PROPERTY(QDateTime deadline READ deadline NOTIFY contentChanged)
    Q_PROPERTY(int panelHeight READ panelHeight NOTIFY contentChanged)
    Q_PROPERTY(int captionsSavingPercent READ captionsSavingPercent NOTIFY contentChanged)
    // Read when a notes-on card comes up.
    Q_PROPERTY(bool notepadShown READ notepadShown NOTIFY contentChanged)

public:
    enum class ContentClass { strong, offer, light };

    static constexpr int panelWidth = 560;
    // The panel's bottom edge sits this far above the bottom of the screen's free area: the
    // card clears the meeting island below it even when the island is open (the pill's 12 px
    // margin, its 24 px inset and the island's 66 px), with a gap.
    static constexpr double bottomMargin = 100;

    MeetingCardController(
        std::unique_ptr<MeetingCardDesktop> desktop, Clock& clock, QObject* parent = nullptr);
    ~MeetingCardController() override;

    // Until set, the buttons that need a recording do nothing.
    void setActions(std::shared_ptr<MeetingCardActions> actions);

    std::optional<Content> content() const override { return m_content; }
    void show(const Content& content, std::optional<double> hideAfterSeconds) override;
    void hide() override;

    // Null until the first card.
    MeetingCardPanel* panel() const { return m_panel.get(); }

    static ContentClass classOf(Content::Kind kind);
    // Whether a card already up keeps the new one out.
    static bool refuses(Content::Kind shown, Content::Kind incoming);
    static int panelHeightOf(Content::Kind kind);
    static QString kindName(Content::Kind kind);
    // The top-left corner for a panel of `size`, clear of the frames `taken` by our other
    // floating windows where the screen has room; none when no screen can be found.
    static std::optional<QPoint> placement(std::optional<qint32> frontmostPid,
        const std::vector<Workspace::WindowInfo>& windows, const PillPlacement::Desktop& desktop,
        QSize size, const std::vector<QRectF>& taken = {});
    // The countdown's whole seconds: a part second counts as one, and none left as 0.
    static int secondsLeft(const QDateTime& now, const QDateTime& deadline);
    // The card's title of an upcoming event.
    static QString upcomingTitle(const QString& eventTitle);

    QString kindName() const;
    QString text() const;
    QString warningName() const;
    QDateTime deadline() const;
    int panelHeight() const;
    int captionsSavingPercent() const;
    bool notepadShown() const;

    // --- The cards' buttons.
    Q_INVOKABLE int secondsLeft() const;
    // "Take notes" of the offers.
    Q_INVOKABLE void takeNotes();
    // "Not now" of the offers.
    Q_INVOKABLE void notNow();
    // "Don't ask for this app".
    Q_INVOKABLE void muteApp();
    Q_INVOKABLE void dismiss();
    // The warning's own button: the desktop's sound settings.
    Q_INVOKABLE void openSoundSettings();
    Q_INVOKABLE void keepRecording();
    Q_INVOKABLE void stopNow();
    // "Use captions", with the "Every call" box.
    Q_INVOKABLE void useCaptions(bool everyCall);
    Q_INVOKABLE void addMyNotes();
    // Said by a screen reader when a warning or ending card comes up.
    Q_INVOKABLE void announce(const QString& text);
    // Hover help at a point on the desktop.
    Q_INVOKABLE void showToolTip(const QString& text, QPointF globalPosition);
    Q_INVOKABLE void hideToolTip();

signals:
    void contentChanged();

private:
    void setContent(std::optional<Content> content);
    void place();
    void armHide(double seconds);
    void postPillAction(const QString& action);

    std::unique_ptr<MeetingCardDesktop> m_desktop;
    Clock& m_clock;
    std::shared_ptr<MeetingCardActions> m_actions;
    std::optional<Content> m_content;
    std::unique_ptr<MeetingCardPanel> m_panel;
    // Cancelled by every accepted show and every hide: a stale timer never hides a newer card.
    CancelToken m_hideToken;
    CancelToken m_lifetime;
};

} // namespace lumavert
