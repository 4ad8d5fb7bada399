#pragma once

#include "app/pill/PillModel.h"
#include "app/pill/PillViewModel.h"
#include "app/pill/PillWindow.h"
#include "platform/Clock.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

namespace lumavert {

// The pill's view inside a pill window: its own QML engine, the view model over the window's
// model, and the view, whose drawn outline becomes the window's input region. Owned by the
// window, so a rebuilt window starts with fresh view state.
class PillContent : public QObject
{
    Q_OBJECT

public:
    // Loads the view into `window`; null (with the errors logged) when it cannot be built.
    static PillContent* fill(PillWindow& window, PillModel& model, Clock& clock = Clock::system());
    // Makes Lumavert.Pill and the design system importable in `engine`.
    static void prepare(QQmlEngine& engine);
    ~PillContent() override;

    PillViewModel& viewModel() { return *m_viewModel; }
    QQuickItem* view() const { return m_view; }

private:
    PillContent(PillWindow& window, PillModel& model, Clock& clock);
    bool load();

private slots:
    void applyInputRect();

private:
    QPointer<PillWindow> m_window;
    PillViewModel* m_viewModel = nullptr;
    QQmlEngine* m_engine = nullptr;
    QQuickItem* m_view = nullptr;
};

} // namespace lumavert
