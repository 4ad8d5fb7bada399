#include "app/transcribe/VoiceMessagePanelController.h"

#include "app/ask/AskPanelWindow.h"
#include "app/transcribe/VoiceMessagePanelModel.h"
#include "app/transcribe/qml/TranscribeModule.h"
#include "app/ui/FloatingFrames.h"
#include "app/ui/HiddenPanel.h"
#include "app/ui/PanelEngine.h"
#include "app/ui/X11Windows.h"
#include "base/Log.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>

#include <cmath>

namespace lumavert {

namespace {

constexpr const char* panelViewUrl = "qrc:/qt/qml/Lumavert/Transcribe/VoiceMessagePanel.qml";

class LiveDesktop final : public VoiceMessagePanelController::Desktop
{
public:
    std::vector<VoiceMessagePanelPlacement::Screen> screens() const override
    {
        std::vector<VoiceMessagePanelPlacement::Screen> screens;
        for (QScreen* screen : QGuiApplication::screens())
            screens.push_back({ QRectF(screen->geometry()), QRectF(screen->availableGeometry()) });
        return screens;
    }
    QPointF pointer() const override { return QPointF(QCursor::pos()); }
    std::optional<QRectF> primaryArea() const override
    {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            return QRectF(screen->availableGeometry());
        return std::nullopt;
    }
    bool composited() const override { return X11Windows::compositorRuns(); }
    std::vector<QRectF> takenBesides(const QWindow* panel) const override
    {
        return FloatingFrames::takenBesides(panel);
    }
};

} // namespace

std::unique_ptr<VoiceMessagePanelController::Desktop> VoiceMessagePanelController::Desktop::live()
{
    return std::make_unique<LiveDesktop>();
}

VoiceMessagePanelController::VoiceMessagePanelController(
    VoiceMessagePanelModel& model, std::unique_ptr<Desktop> desktop, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_desktop(std::move(desktop))
    , m_composited(m_desktop->composited())
{
    connect(&m_model, &VoiceMessagePanelModel::heightsReported, this,
        &VoiceMessagePanelController::reportHeights);
    connect(&m_model, &VoiceMessagePanelModel::focusWindowRequested, this,
        &VoiceMessagePanelController::makeKey);
}

VoiceMessagePanelController::~VoiceMessagePanelController()
{
    // The view before the engine its bindings run in.
    delete m_view;
    delete m_window;
    m_component.reset();
}

QQmlEngine& VoiceMessagePanelController::viewEngine()
{
    if (!m_engine && !m_ownEngine)
        m_ownEngine = std::make_unique<PanelEngine>();
    QQmlEngine& engine = (m_engine ? m_engine : m_ownEngine.get())->engine();
    TranscribeModule::prepare(engine);
    return engine;
}

void VoiceMessagePanelController::compileView()
{
    if (m_component)
        return;
    m_component
        = std::make_unique<QQmlComponent>(&viewEngine(), QUrl(QString::fromLatin1(panelViewUrl)));
    if (m_component->isError())
        qCWarning(Log::session()) << "voice messages: the panel failed to compile:"
                                  << m_component->errorString();
}

void VoiceMessagePanelController::prepare()
{
    if (m_window || !makePanel())
        return;
    place();
    // Not drawn ahead: the first batch's height differs from this one, so its first frame is
    // drawn anew anyway, and a frame drawn now saved it nothing while holding ~5 MiB early.
    m_window->create();
}

double VoiceMessagePanelController::margin() const
{
    return m_composited ? VoiceMessagePanelPlacement::margin : 0;
}

void VoiceMessagePanelController::show()
{
    emit aboutToShow();
    if (!m_window && !makePanel())
        return;
    if (m_view && !m_window->isVisible())
        HiddenPanel::layOut(*m_view);
    place();
    m_window->show();
    m_window->raise();
    claimEscape(true);
}

void VoiceMessagePanelController::place()
{
    if (!m_window)
        return;
    const QRectF area = VoiceMessagePanelPlacement::areaUnder(
        m_desktop->screens(), m_desktop->pointer(), m_desktop->primaryArea());
    const auto placed = VoiceMessagePanelPlacement::place(m_contentHeight, area);
    if (std::abs(m_cardHeight - placed.card.height()) > 0.5) {
        m_cardHeight = placed.card.height();
        emit cardHeightChanged();
    }
    const double grown = margin();
    const QRectF frame = FloatingFrames::clear(placed.card.adjusted(-grown, -grown, grown, grown),
        area.adjusted(-grown, -grown, grown, grown), m_desktop->takenBesides(m_window));
    m_window->setGeometry(frame.toAlignedRect());
    if (m_view)
        m_view->setSize(m_window->size());
}

void VoiceMessagePanelController::orderOut()
{
    if (m_window)
        m_window->hide();
    claimEscape(false);
}

void VoiceMessagePanelController::escapePressed()
{
    if (isVisible())
        m_model.close();
}

void VoiceMessagePanelController::claimEscape(bool claimed)
{
    if (m_claimsEscape == claimed)
        return;
    m_claimsEscape = claimed;
    emit escapeClaimChanged(claimed);
}

void VoiceMessagePanelController::makeKey()
{
    if (m_window && m_window->isVisible())
        m_window->takeFocus();
}

bool VoiceMessagePanelController::isVisible() const
{
    return m_window && m_window->isVisible();
}

QQuickItem* VoiceMessagePanelController::view() const
{
    return m_view;
}

QWindow* VoiceMessagePanelController::panel() const
{
    return m_window;
}

void VoiceMessagePanelController::setContentHeight(double height)
{
    m_contentHeight = height;
}

void VoiceMessagePanelController::reportHeights(double scrollHeight, double footerHeight)
{
    const auto asked
        = VoiceMessagePanelPlacement::contentHeight(scrollHeight, footerHeight, m_contentHeight);
    if (!asked)
        return;
    m_contentHeight = *asked;
    place();
}

bool VoiceMessagePanelController::makePanel()
{
    auto* window = new AskPanelWindow(m_composited);
    window->setTitle(QStringLiteral("Voice message"));
    compileView();
    QQmlComponent& component = *m_component;
    QObject* object = component.createWithInitialProperties(
        { { QStringLiteral("panel"), QVariant::fromValue<QObject*>(&m_model) },
            { QStringLiteral("host"), QVariant::fromValue<QObject*>(this) } });
    auto* view = qobject_cast<QQuickItem*>(object);
    if (!view) {
        qCWarning(Log::session()) << "voice messages: the panel failed to load:"
                                  << component.errorString();
        delete object;
        delete window;
        return false;
    }
    view->setParent(window);
    view->setParentItem(window->contentItem());
    m_window = window;
    m_view = view;
    FloatingFrames::add(window);
    return true;
}

} // namespace lumavert
