#include "app/writing/lens/TextShimmer.h"

#include "app/writing/lens/LensModule.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace lumavert {
namespace {

void afterDelay(int ms, QObject* context, std::function<void()> action)
{
    QTimer::singleShot(ms, context, std::move(action));
}

} // namespace

TextShimmer& TextShimmer::shared()
{
    // Parented to the application, so it goes with Qt's other objects.
    static QPointer<TextShimmer> shimmer;
    if (!shimmer)
        shimmer = new TextShimmer({}, true, QCoreApplication::instance());
    return *shimmer;
}

TextShimmer::TextShimmer(Schedule schedule, bool withPanel, QObject* parent)
    : QObject(parent)
    , m_schedule(schedule ? std::move(schedule) : Schedule(afterDelay))
    , m_withPanel(withPanel)
{
}

TextShimmer::~TextShimmer() = default;

QQuickView* TextShimmer::panel() const
{
    return m_panel.get();
}

int TextShimmer::flashMilliseconds(qsizetype lineCount)
{
    return int(std::lround(1000 * (std::min(0.3 + 0.22 * double(lineCount), 0.8) + 0.7)));
}

void TextShimmer::show(const QList<QRectF>& lines, ShimmerModel::Phase phase)
{
    if (lines.isEmpty())
        return;
    ++m_generation;
    QRectF united = lines.front();
    for (const QRectF& line : lines)
        united = united.united(line);
    m_frame = united.adjusted(-6, -4, 6, 4);
    QList<QRectF> local;
    for (const QRectF& line : lines)
        local.append(line.translated(-m_frame.topLeft()));
    m_model.setLines(local);
    m_model.setStarted(double(QDateTime::currentMSecsSinceEpoch()));
    m_model.setPhase(phase);
    m_visible = true;
    if (!m_withPanel)
        return;
    ensurePanel();
    m_panel->setGeometry(m_frame.toAlignedRect());
    if (QQuickItem* root = m_panel->rootObject()) {
        root->setProperty("fadeDuration", phase == ShimmerModel::Phase::written ? 80 : 180);
        root->setProperty("shown", false);
        root->setProperty("shown", true);
    }
    m_panel->show();
}

void TextShimmer::finish(bool landed)
{
    if (!m_visible || m_model.phase() != ShimmerModel::Phase::working)
        return;
    if (!landed) {
        hide();
        return;
    }
    m_model.setPhase(ShimmerModel::Phase::landed);
    const int generation = m_generation;
    m_schedule(landedMs, this, [this, generation] {
        if (m_generation == generation)
            hide();
    });
}

void TextShimmer::flash(const QList<QRectF>& lines)
{
    show(lines, ShimmerModel::Phase::written);
    const int generation = m_generation;
    m_schedule(flashMilliseconds(lines.size()), this, [this, generation] {
        if (m_generation == generation)
            hide();
    });
}

void TextShimmer::hide()
{
    if (!m_visible)
        return;
    const int generation = m_generation;
    if (m_panel)
        if (QQuickItem* root = m_panel->rootObject()) {
            root->setProperty("fadeDuration", fadeOutMs);
            root->setProperty("shown", false);
        }
    m_schedule(fadeOutMs, this, [this, generation] {
        if (m_generation != generation)
            return;
        if (m_panel)
            m_panel->hide();
        m_visible = false;
        m_model.setPhase(ShimmerModel::Phase::idle);
    });
}

void TextShimmer::ensurePanel()
{
    if (m_panel)
        return;
    m_panel = std::make_unique<QQuickView>();
    LensModule::prepare(*m_panel->engine());
    m_panel->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
        | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus
        | Qt::NoDropShadowWindowHint);
    m_panel->setColor(Qt::transparent);
    m_panel->setResizeMode(QQuickView::SizeRootObjectToView);
    m_panel->setInitialProperties({ { QStringLiteral("model"), QVariant::fromValue(&m_model) } });
    m_panel->setObjectName(QStringLiteral("ai.lumavert.overlay"));
    m_panel->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Lumavert/Lens/ShimmerView.qml")));
}

} // namespace lumavert
