#pragma once

#include "app/writing/lens/ShimmerModel.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>

class QQuickView;

namespace lumavert {

// The click-through overlay drawn over lines of another application while the agent works on
// them. One panel, made on the first show and reused; it never takes focus or clicks.
class TextShimmer : public QObject
{
    Q_OBJECT

public:
    // Runs `action` after `ms` milliseconds on the main thread, unless `context` is gone.
    using Schedule = std::function<void(int ms, QObject* context, std::function<void()> action)>;

    static TextShimmer& shared();

    // `withPanel` false keeps the shimmer off screen (tests of its timing).
    explicit TextShimmer(Schedule schedule = {}, bool withPanel = true, QObject* parent = nullptr);
    ~TextShimmer() override;

    ShimmerModel& model() { return m_model; }
    int generation() const { return m_generation; }
    bool isVisible() const { return m_visible; }
    // The panel's frame in desktop coordinates.
    QRectF frame() const { return m_frame; }
    QQuickView* panel() const;

    // `lines` in desktop coordinates. An empty list does nothing.
    void show(const QList<QRectF>& lines, ShimmerModel::Phase phase);
    void finish(bool landed);
    void flash(const QList<QRectF>& lines);
    void hide();

    static int flashMilliseconds(qsizetype lineCount);
    static constexpr int fadeOutMs = 350;
    static constexpr int landedMs = 550;

private:
    void ensurePanel();

    Schedule m_schedule;
    bool m_withPanel;
    ShimmerModel m_model;
    std::unique_ptr<QQuickView> m_panel;
    int m_generation = 0;
    bool m_visible = false;
    QRectF m_frame;
};

} // namespace lumavert
