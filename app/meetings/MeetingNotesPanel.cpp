#include "app/meetings/MeetingNotesPanel.h"

#include "app/meetings/MeetingNotepad.h"
#include "app/meetings/qml/MeetingsModule.h"
#include "app/pill/PillWindow.h"
#include "app/ui/FloatingFrames.h"
#include "platform/WindowMover.h"
#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegion>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace lumavert {
namespace {

Q_LOGGING_CATEGORY(notepadLog, "ai.lumavert.mac.meetings")

constexpr QSize builtSize(440, 720);
constexpr QSize smallestSize(360, 420);

} // namespace

MeetingNotesPanel::MeetingNotesPanel(MeetingNotepad& notepad, std::shared_ptr<WindowMover> mover,
    std::shared_ptr<CallApp> call, QObject* parent)
    : QObject(parent)
    , m_notepad(notepad)
    , m_mover(std::move(mover))
    , m_call(std::move(call))
{
    connect(&m_notepad, &MeetingNotepad::splitRequested, this,
        [this] { m_notepad.showSplitNote(placeBesideCall().value_or(QString())); });
    connect(&m_notepad, &MeetingNotepad::resignRequested, this, &MeetingNotesPanel::giveBackFocus);
    connect(&m_notepad, &MeetingNotepad::stateChanged, this, &MeetingNotesPanel::letGoWhenHidden);
}

void MeetingNotesPanel::followFrontmost(std::shared_ptr<Workspace> workspace)
{
    disconnect(m_frontmostFollow);
    m_workspace = std::move(workspace);
    if (!m_workspace)
        return;
    const qint32 own = qint32(QCoreApplication::applicationPid());
    const auto note = [this, own] {
        const auto front = m_workspace->frontmostApplication();
        if (front && front->processIdentifier > 0 && front->processIdentifier != own)
            m_previousApp = front->processIdentifier;
    };
    note();
    m_frontmostFollow = connect(m_workspace.get(), &Workspace::frontmostChanged, this, note);
}

void MeetingNotesPanel::giveBackFocus()
{
    // The notepad stays on screen; only the keyboard goes back.
    if (m_window && m_window->isActive() && m_workspace && m_previousApp > 0)
        m_workspace->activate(m_previousApp);
}

MeetingNotesPanel::~MeetingNotesPanel()
{
    // The view goes before the engine that made it.
    delete m_view;
    m_window.reset();
}

int MeetingNotesPanel::notepadWidth(int visibleWidth)
{
    const double wanted = std::round(double(visibleWidth) * 0.3);
    return int(std::clamp(wanted, 400.0, 520.0));
}

QRect MeetingNotesPanel::notepadFrame(const QRect& visible)
{
    const int width = notepadWidth(visible.width());
    return { visible.x() + visible.width() - width, visible.y(), width, visible.height() };
}

QRect MeetingNotesPanel::callFrame(const QRect& visible)
{
    const int width = notepadWidth(visible.width());
    return { visible.x(), visible.y(), std::max(1, visible.width() - width - gapBesideCall),
        visible.height() };
}

QRect MeetingNotesPanel::openingFrame(
    const QRect& visible, const std::optional<QRect>& call, const std::vector<QRect>& own)
{
    const QRect atRight = notepadFrame(visible);
    if (!call || !call->intersects(atRight))
        return atRight;
    const auto at = [&visible, &atRight](int left) {
        QRect frame = atRight;
        frame.moveLeft(std::clamp(left, visible.left(), visible.right() + 1 - frame.width()));
        return frame;
    };
    std::vector<QRect> places { atRight, at(visible.left()) };
    QRegion hidden(*call);
    for (const QRect& window : own) {
        hidden -= window;
        places.push_back(at(window.right() + 1 - atRight.width()));
        places.push_back(at(window.left()));
    }
    const auto hides = [&hidden](const QRect& frame) {
        qint64 area = 0;
        for (const QRect& piece : hidden.intersected(frame))
            area += qint64(piece.width()) * piece.height();
        return area;
    };
    return *std::min_element(places.begin(), places.end(),
        [&](const QRect& a, const QRect& b) { return hides(a) < hides(b); });
}

void MeetingNotesPanel::setTabModels(QObject* transcript, QObject* summary)
{
    m_transcript = transcript;
    m_summary = summary;
}

void MeetingNotesPanel::setAskSection(QObject* section)
{
    m_ask = section;
}

bool MeetingNotesPanel::isVisible() const
{
    return m_window && m_window->isVisible() && m_window->windowState() != Qt::WindowMinimized;
}

void MeetingNotesPanel::show()
{
    if (!m_notepad.hasMeeting())
        return;
    if (!m_window && !build())
        return;
    if (m_window->windowState() == Qt::WindowMinimized)
        m_window->setWindowState(Qt::WindowNoState);
    if (!m_window->isVisible())
        keepOffTheCall();
    m_window->showWithoutActivating();
    m_notepad.appeared();
}

bool MeetingNotesPanel::build()
{
    if (!std::exchange(m_tabModelsAsked, true))
        emit tabModelsWanted();
    auto window = std::make_unique<PillWindow>(nullptr, PillWindow::Input::onClick);
    window->setTitle(QStringLiteral("Notepad"));
    window->setMinimumSize(smallestSize);
    window->resize(builtSize);
    if (!m_engine) {
        m_engine = std::make_unique<QQmlEngine>();
        MeetingsModule::prepare(*m_engine);
    }
    QQmlComponent component(m_engine.get(), QUrl(QString::fromLatin1(MeetingsModule::notepadUrl)));
    QObject* object = component.createWithInitialProperties({
        { QStringLiteral("notepad"), QVariant::fromValue<QObject*>(&m_notepad) },
        { QStringLiteral("panel"), QVariant::fromValue<QObject*>(this) },
        { QStringLiteral("transcriptModel"), QVariant::fromValue<QObject*>(m_transcript.data()) },
        { QStringLiteral("summaryModel"), QVariant::fromValue<QObject*>(m_summary.data()) },
        { QStringLiteral("askSection"), QVariant::fromValue<QObject*>(m_ask.data()) },
    });
    auto* view = qobject_cast<QQuickItem*>(object);
    if (!view) {
        qCWarning(
            notepadLog, "The notepad failed to load: %s", qPrintable(component.errorString()));
        delete object;
        return false;
    }
    view->setParentItem(window->contentItem());
    view->setSize(window->size());
    connect(
        window.get(), &QWindow::widthChanged, view, [view](int width) { view->setWidth(width); });
    connect(window.get(), &QWindow::heightChanged, view,
        [view](int height) { view->setHeight(height); });
    m_view = view;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window->setGeometry(notepadFrame(screen->availableGeometry()));
    FloatingFrames::add(window.get());
    connect(window.get(), &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible)
            letGoWhenHidden();
    });
    m_window = std::move(window);
    return true;
}

void MeetingNotesPanel::letGoWhenHidden()
{
    if (!m_window || m_window->isVisible() || m_notepad.recording())
        return;
    // Out of the window's own signal: the view first, then the window, then the engine.
    QTimer::singleShot(0, this, [this] {
        if (!m_window || m_window->isVisible() || m_notepad.recording())
            return;
        delete m_view;
        m_window.reset();
        m_engine.reset();
    });
}

void MeetingNotesPanel::keepOffTheCall()
{
    const std::optional<qint32> pid = m_call ? m_call->callPid() : std::nullopt;
    const std::optional<QRect> call = pid && m_mover ? m_mover->frameOf(*pid) : std::nullopt;
    if (!call || !call->intersects(m_window->geometry()))
        return;
    QScreen* screen = screenOf(call);
    if (!screen)
        return;
    std::vector<QRect> own;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        // The main window and its kind: floating ones come and go.
        if (window != m_window.get() && window->isVisible() && window->type() == Qt::Window
            && window->windowState() != Qt::WindowMinimized)
            own.push_back(window->frameGeometry());
    }
    setFrame(openingFrame(screen->availableGeometry(), call, own));
}

QScreen* MeetingNotesPanel::screenOf(const std::optional<QRect>& frame) const
{
    if (frame) {
        const QPoint probe = frame->topLeft() + QPoint(20, 20);
        for (QScreen* screen : QGuiApplication::screens()) {
            if (screen->geometry().contains(probe))
                return screen;
        }
    }
    if (m_window && m_window->screen())
        return m_window->screen();
    return QGuiApplication::primaryScreen();
}

void MeetingNotesPanel::setFrame(const QRect& frame)
{
    if (m_window)
        m_window->setGeometry(frame);
}

std::optional<QString> MeetingNotesPanel::placeBesideCall()
{
    show();
    if (!m_window)
        return QString();
    const std::optional<qint32> pid = m_call ? m_call->callPid() : std::nullopt;
    const std::optional<QRect> callNow = pid && m_mover ? m_mover->frameOf(*pid) : std::nullopt;
    QScreen* screen = screenOf(callNow);
    if (!screen)
        return QString();
    const QRect visible = screen->availableGeometry();
    setFrame(notepadFrame(visible));
    if (!pid || !m_mover)
        return noCallSentence;
    // Another application's window moves here only: the user pressed the split button.
    switch (m_mover->place(*pid, callFrame(visible))) {
    case WindowMover::Outcome::moved:
        return std::nullopt;
    case WindowMover::Outcome::noWindow:
        return noCallSentence;
    case WindowMover::Outcome::fullScreen:
        return fullScreenSentence;
    case WindowMover::Outcome::unsupported:
        return WindowMover::unsupportedSentence();
    }
    return std::nullopt;
}

void MeetingNotesPanel::hide()
{
    if (m_window)
        m_window->hide();
}

void MeetingNotesPanel::minimize()
{
    if (m_window)
        m_window->showMinimized();
}

} // namespace lumavert
