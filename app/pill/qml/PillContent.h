#pragma once

#include "app/pill/MeetingIsland.h"
#include "app/pill/PillModel.h"
#include "app/pill/PillViewModel.h"
#include "app/pill/PillWindow.h"
#include "app/pill/RestingPill.h"
#include "platform/Clock.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

#include <memory>

namespace lumavert {

// The pill's view inside a pill window: the view model over the window's model, and the view,
// whose drawn outline becomes the window's input region. Owned by the window; renewed for each
// dictation. The QML engine is shared by the contents given the same one.
class PillContent : public QObject
{
    Q_OBJECT

public:
    // Loads the view into `window`; null (with the errors logged) when it cannot be built.
    // `restingInputs` gives the resting pill's titles what they read (talk key, meetings…).
    // Without an engine the content makes its own.
    static PillContent* fill(PillWindow& window, PillModel& model, Clock& clock = Clock::system(),
        RestingPill::InputsReader restingInputs = {}, std::shared_ptr<QQmlEngine> engine = {});
    // Makes Lumavert.Pill and the design system importable in `engine`.
    static void prepare(QQmlEngine& engine);
    // An engine prepared for the pill, for every window it fills: each engine costs megabytes
    // of compiled types and singletons.
    static std::shared_ptr<QQmlEngine> makeEngine();
    QQmlEngine& engine() const { return *m_engine; }
    ~PillContent() override;

    PillViewModel& viewModel() { return *m_viewModel; }
    QQuickItem* view() const { return m_view; }
    // The resting pill while the pill rests; null otherwise.
    RestingPill* restingPill() const { return m_resting; }
    // The meeting island while meeting notes are taken; null otherwise.
    MeetingIsland* meetingIsland() const { return m_island; }
    // What islands read of the recording, from now on (the current one too).
    void setMeetingIslandSource(MeetingIslandSource* source);
    // A fresh view model under the same view: what the last dictation left is forgotten.
    void renew();

private:
    PillContent(PillWindow& window, PillModel& model, Clock& clock,
        RestingPill::InputsReader inputs, std::shared_ptr<QQmlEngine> engine);
    bool load();

private slots:
    void applyInputRect();
    void applyShapes();
    void followRest();
    void followMeeting();

private:
    QPointer<PillWindow> m_window;
    PillViewModel* m_viewModel = nullptr;
    // Outlives the view, which the destructor deletes first.
    std::shared_ptr<QQmlEngine> m_engine;
    QQuickItem* m_view = nullptr;
    Clock& m_clock;
    RestingPill::InputsReader m_restingInputs;
    QPointer<RestingPill> m_resting;
    QPointer<MeetingIsland> m_island;
    QPointer<MeetingIslandSource> m_islandSource;
};

} // namespace lumavert
