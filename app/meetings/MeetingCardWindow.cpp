#include "app/meetings/MeetingCardWindow.h"

#include "app/meetings/qml/MeetingsModule.h"
#include "app/pill/PillHUDController.h"
#include "app/ui/FloatingFrames.h"

#include <QGuiApplication>
#include <QJSValue>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

namespace lumavert {
namespace {

Q_LOGGING_CATEGORY(cardWindowLog, "ai.lumavert.mac.meetingCard")

// Frames of other windows come in device pixels, Qt's screens in device-independent ones.
class LiveCardDesktop final : public MeetingCardDesktop
{
public:
    explicit LiveCardDesktop(std::shared_ptr<Workspace> workspace)
        : m_workspace(std::move(workspace))
    {
    }

    PillPlacement::Desktop desktop() const override { return PillHUDController::qtDesktop(); }

    std::vector<Workspace::WindowInfo> windows() const override
    {
        const double ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1;
        std::vector<Workspace::WindowInfo> windows = m_workspace->onScreenWindows();
        for (Workspace::WindowInfo& window : windows)
            window.frame = QRectF(window.frame.topLeft() / ratio, window.frame.size() / ratio);
        return windows;
    }

    std::optional<qint32> frontmostPid() const override
    {
        if (auto application = m_workspace->frontmostApplication())
            return application->processIdentifier;
        return std::nullopt;
    }

    std::unique_ptr<MeetingCardPanel> makePanel(MeetingCardController& controller) override
    {
        return std::make_unique<MeetingCardWindow>(controller);
    }

private:
    std::shared_ptr<Workspace> m_workspace;
};

} // namespace

std::unique_ptr<MeetingCardDesktop> MeetingCardDesktop::live(std::shared_ptr<Workspace> workspace)
{
    return std::make_unique<LiveCardDesktop>(std::move(workspace));
}

MeetingCardWindow::MeetingCardWindow(MeetingCardController& controller)
    : m_window(std::make_unique<PillWindow>())
    , m_engine(new QQmlEngine(this))
{
    m_window->setTitle(QStringLiteral("Lumavert meeting card"));
    FloatingFrames::add(m_window.get());
    m_window->setPanelSize(QSize(MeetingCardController::panelWidth, controller.panelHeight()));
    MeetingsModule::prepare(*m_engine);
    QQmlComponent component(m_engine, QUrl(QString::fromLatin1(MeetingsModule::meetingCardUrl)));
    QObject* object = component.createWithInitialProperties(
        { { QStringLiteral("card"), QVariant::fromValue<QObject*>(&controller) } });
    m_view = qobject_cast<QQuickItem*>(object);
    if (!m_view) {
        qCWarning(
            cardWindowLog, "Meeting card failed to load: %s", qPrintable(component.errorString()));
        delete object;
        return;
    }
    m_view->setParent(this);
    m_view->setParentItem(m_window->contentItem());
    connect(m_window.get(), &QWindow::widthChanged, m_view,
        [this] { m_view->setWidth(m_window->width()); });
    connect(m_window.get(), &QWindow::heightChanged, m_view,
        [this] { m_view->setHeight(m_window->height()); });
    m_view->setSize(m_window->size());
    // The views say where the card is drawn; clicks anywhere else go to the windows below.
    connect(m_view, SIGNAL(drawnAreaChanged()), this, SLOT(applyDrawnArea()));
    applyDrawnArea();
}

MeetingCardWindow::~MeetingCardWindow()
{
    // Before the engine its bindings run in.
    delete m_view;
}

bool MeetingCardWindow::isVisible() const
{
    return m_window->isVisible();
}

void MeetingCardWindow::setPanelSize(QSize size)
{
    m_window->setPanelSize(size);
    if (m_view)
        m_view->setSize(size);
}

void MeetingCardWindow::moveTo(QPoint topLeft)
{
    m_window->setPosition(topLeft);
}

std::vector<QRectF> MeetingCardWindow::takenByOthers() const
{
    return FloatingFrames::takenBesides(m_window.get());
}

void MeetingCardWindow::orderFront()
{
    m_window->showWithoutActivating();
}

void MeetingCardWindow::orderOut()
{
    m_window->hide();
}

void MeetingCardWindow::applyDrawnArea()
{
    if (!m_view)
        return;
    const QRectF card = m_view->property("cardRect").toRectF();
    m_window->setInputRect(card);
    m_window->setDrawnShapes({ { card, m_view->property("cardRadius").toDouble() } });
}

} // namespace lumavert
