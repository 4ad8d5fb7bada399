#pragma once

#include <QObject>
#include <QQuickWindow>
#include <QString>

#include <gtest/gtest.h>

namespace lumavert::test {

// A clock in a view must stop while its window is minimized or hidden, where nothing it moves
// is seen, and run again once the window is back. `clock` is a QML Timer's objectName.
inline void expectClockRunsOnlyOnScreen(QQuickWindow& window, QObject& root, const QString& clock)
{
    auto* timer = root.objectName() == clock ? &root : root.findChild<QObject*>(clock);
    ASSERT_TRUE(timer) << clock.toStdString();
    struct Step
    {
        const char* what;
        void (*apply)(QQuickWindow&);
        bool running;
    };
    const Step steps[] = {
        { "shown", [](QQuickWindow& w) { w.show(); }, true },
        { "minimized", [](QQuickWindow& w) { w.showMinimized(); }, false },
        { "restored", [](QQuickWindow& w) { w.showNormal(); }, true },
        { "hidden", [](QQuickWindow& w) { w.hide(); }, false },
        { "shown again", [](QQuickWindow& w) { w.show(); }, true },
    };
    for (const Step& step : steps) {
        step.apply(window);
        EXPECT_EQ(timer->property("running").toBool(), step.running)
            << clock.toStdString() << " " << step.what;
    }
}

} // namespace lumavert::test
