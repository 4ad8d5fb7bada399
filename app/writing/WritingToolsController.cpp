#include "app/writing/WritingToolsController.h"

#include "app/context/PanelPlaceKeeper.h"
#include "app/context/PanelPlacement.h"
#include "app/writing/WritingToolsPanelModel.h"
#include "app/writing/WritingToolsPanelWindow.h"
#include "app/writing/qml/WritingModule.h"
#include "base/Log.h"
#include "base/Text.h"

#include <QCursor>
#include <QDateTime>
#include <QGuiApplication>
#include <QMimeData>
#include <QQmlComponent>
#include <QQuickItem>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace lumavert {

namespace {

WritingToolsController*& sharedController()
{
    static WritingToolsController* controller = nullptr;
    return controller;
}

// The phases in which nothing would be lost by closing.
bool isIdle(const WritingToolsModel::Phase& phase)
{
    return std::holds_alternative<WritingToolsModel::Consent>(phase)
        || std::holds_alternative<WritingToolsModel::Tools>(phase)
        || std::holds_alternative<WritingToolsModel::PickTone>(phase)
        || std::holds_alternative<WritingToolsModel::PickLanguage>(phase);
}

} // namespace

WritingToolsController::WritingToolsController(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    if (!sharedController())
        sharedController() = this;
}

WritingToolsController::~WritingToolsController()
{
    close();
    if (sharedController() == this)
        sharedController() = nullptr;
}

WritingToolsController* WritingToolsController::shared()
{
    return sharedController();
}

bool WritingToolsController::isVisible() const
{
    return m_panel && m_panel->isVisible();
}

void WritingToolsController::toggle()
{
    if (isVisible()) {
        close();
        return;
    }
    show();
}

void WritingToolsController::show()
{
    if (isVisible() || m_opening)
        return;
    QPointer<WritingToolsController> self(this);
    // Detached: everything after the capture re-checks that the controller still exists.
    [](QPointer<WritingToolsController> controller) -> QCoro::Task<void> {
        if (controller)
            co_await controller->open();
    }(self);
}

QCoro::Task<void> WritingToolsController::open()
{
    const auto front = m_services.landing.workspace
        ? m_services.landing.workspace->frontmostApplication()
        : std::nullopt;
    if (front && front->processIdentifier == m_services.ownPID) {
        if (auto practice = m_services.practice ? m_services.practice() : std::nullopt)
            present(std::move(*practice));
        else
            showNotice(notInOtherApp);
        co_return;
    }
    m_opening = true;
    QPointer<WritingToolsController> self(this);
    Clock& clock = *m_services.landing.clock;
    const qint64 start = clock.monotonicMs();
    std::optional<CapturedSelection> read;
    if (m_services.capture) {
        auto reading = m_services.capture(readBudget);
        read = co_await reading;
        if (!self)
            co_return;
    } else {
        read = CapturedSelection {};
    }
    if (!read) {
        qCInfo(Log::session()) << "writing tools: the selection was not read in time";
        CapturedSelection unread;
        if (front) {
            unread.appPID = front->processIdentifier;
            unread.bundleID = front->bundleIdentifier;
            unread.appName = front->localizedName;
        }
        m_opening = false;
        present(unread);
        co_return;
    }
    const CapturedSelection captured = *read;
    const double left = double(readBudget.count() - (clock.monotonicMs() - start)) / 1000.0;
    if (!captured.text.trimmed().isEmpty() || !m_services.pointer || left <= 0) {
        m_opening = false;
        present(captured);
        co_return;
    }
    auto pointing = m_services.pointer(std::min(pointerBudget, left));
    const std::optional<PointerTarget> target = co_await pointing;
    if (!self)
        co_return;
    m_opening = false;
    if (!target) {
        // Without a selection the panel opens empty and offers to write from an instruction.
        present(captured);
        co_return;
    }
    qCInfo(Log::session()).noquote()
        << QStringLiteral("writing tools: paragraph under the pointer (%1 chars, %2)")
               .arg(Text::graphemeCount(target->text))
               .arg(target->range ? QStringLiteral("editable") : QStringLiteral("read-only"));
    present(CapturedSelection::pointer(*target), captured);
}

void WritingToolsController::present(
    CapturedSelection selection, std::optional<CapturedSelection> withoutPointer)
{
    close();
    auto* model = new WritingToolsModel(
        m_services.model, std::move(selection), std::move(withoutPointer), this);
    m_model = model;
    m_panelModel = new WritingToolsPanelModel(model, model);
    connect(m_panelModel, &WritingToolsPanelModel::replaceRequested, this,
        &WritingToolsController::replace);
    connect(
        m_panelModel, &WritingToolsPanelModel::copyRequested, this, &WritingToolsController::copy);
    connect(m_panelModel, &WritingToolsPanelModel::lensRequested, this,
        &WritingToolsController::startLens);
    connect(m_panelModel, &WritingToolsPanelModel::closeRequested, this,
        &WritingToolsController::close, Qt::QueuedConnection);
    connect(
        m_panelModel, &WritingToolsPanelModel::openSettingsRequested, this,
        [this] {
            close();
            emit settingsRequested();
        },
        Qt::QueuedConnection);

    m_panel = new WritingToolsPanelWindow();
    m_activeSinceMs.reset();
    m_askedFocusAgain = false;
    connect(m_panel, &WritingToolsPanelWindow::cancelRequested, this,
        &WritingToolsController::close, Qt::QueuedConnection);
    connect(m_panel, &QWindow::activeChanged, this, [this] {
        if (!m_panel)
            return;
        if (m_panel->isActive()) {
            if (!m_activeSinceMs)
                m_activeSinceMs = m_services.landing.clock->monotonicMs();
        } else {
            focusLost();
        }
    });
    m_keeper = new PanelPlaceKeeper(m_panel, m_services.landing.workspace);
    if (!loadView()) {
        close();
        return;
    }
    place(m_model->selection().anchor);
    m_panel->show();
    m_panel->raise();
    m_panel->requestActivate();
    emit panelChanged();
}

bool WritingToolsController::loadView()
{
    m_engine = new QQmlEngine(m_panel);
    WritingModule::prepare(*m_engine);
    QQmlComponent component(m_engine, QUrl(QString::fromLatin1(WritingModule::panelViewUrl)));
    QObject* object = component.createWithInitialProperties(
        { { QStringLiteral("panel"), QVariant::fromValue<QObject*>(m_panelModel.data()) } });
    auto* view = qobject_cast<QQuickItem*>(object);
    if (!view) {
        qCWarning(Log::session()) << "writing tools: the panel failed to load:"
                                  << component.errorString();
        delete object;
        return false;
    }
    view->setParent(m_panel);
    view->setParentItem(m_panel->contentItem());
    m_view = view;
    const auto fit = [this, view] {
        if (!m_panel)
            return;
        const QSize size(
            int(std::ceil(view->implicitWidth())), int(std::ceil(view->implicitHeight())));
        view->setSize(size);
        if (m_panel->size() != size) {
            m_panel->resize(size);
            keepTopEdge();
        }
    };
    connect(view, &QQuickItem::implicitWidthChanged, this, fit);
    connect(view, &QQuickItem::implicitHeightChanged, this, fit);
    fit();
    return true;
}

void WritingToolsController::place(const std::optional<QRectF>& anchor)
{
    const QList<PanelPlacement::Screen> screens = PanelPlacement::desktopScreens();
    // Accessibility answers in device pixels, Qt places windows in independent ones.
    const double ratio = m_panel->devicePixelRatio() > 0 ? m_panel->devicePixelRatio() : 1;
    std::optional<QRectF> scaled;
    if (anchor)
        scaled = QRectF(anchor->topLeft() / ratio, anchor->size() / ratio);
    // Without a compositor the card fills its window: no margin to take off.
    const QPointF corner = PanelPlacement::topLeft(
        scaled, QCursor::pos(), QSizeF(m_panel->size()), screens, m_panel->cardMargin());
    m_topEdge = corner.y();
    if (m_keeper)
        m_keeper->hold(corner.toPoint());
    m_panel->setPosition(corner.toPoint());
}

void WritingToolsController::keepTopEdge()
{
    // The panel grows and shrinks downwards from where its top was put.
    if (m_panel && m_topEdge != 0 && std::abs(m_panel->y() - m_topEdge) > 0.5) {
        // Its left edge as placed: the desktop may have moved the window meanwhile.
        const QPoint place(
            m_keeper ? m_keeper->place().x() : m_panel->x(), int(std::lround(m_topEdge)));
        if (m_keeper)
            m_keeper->hold(place);
        m_panel->setPosition(place);
    }
}

void WritingToolsController::focusLost()
{
    qCInfo(Log::session()).noquote() << "writing tools: panel resigned key in phase"
                                     << (m_model ? m_model->phaseName() : QStringLiteral("nil"));
    if (!m_model || !isIdle(m_model->phase()))
        return;
    // A desktop that runs the shortcut's command hands the focus back to the window it had as
    // the shortcut's key comes up, just after the panel took it; no person clicks away that soon.
    constexpr qint64 kRefocusMs = 500;
    if (!m_askedFocusAgain && m_activeSinceMs
        && m_services.landing.clock->monotonicMs() - *m_activeSinceMs < kRefocusMs && m_panel) {
        m_askedFocusAgain = true;
        qCInfo(Log::session()) << "writing tools: the focus went at once; asked again";
        m_panel->requestActivate();
        return;
    }
    QTimer::singleShot(0, this, &WritingToolsController::close);
}

void WritingToolsController::close()
{
    if (m_panel)
        qCInfo(Log::session()) << "writing tools: close";
    if (m_model) {
        if (m_model->listening())
            emit voiceInstructionCancelled();
        m_model->cancelTask();
        m_model->dropLensImage();
    }
    const bool had = m_panel || m_model;
    // Later, and in this order, as a click in the view may have asked for it: the view before
    // its window and engine, both before the model it binds to.
    if (m_view)
        m_view->deleteLater();
    if (m_panel) {
        m_panel->disconnect(this);
        m_panel->hide();
        m_panel->deleteLater();
    }
    if (m_model) {
        m_model->disconnect(this);
        // Not with the controller: the view, deleted later, still binds to it.
        m_model->setParent(nullptr);
        m_model->deleteLater();
    }
    m_view = nullptr;
    m_panel = nullptr;
    m_model = nullptr;
    m_panelModel = nullptr;
    m_engine = nullptr;
    m_topEdge = 0;
    if (had)
        emit panelChanged();
}

void WritingToolsController::startLens()
{
    close();
    readScreenText();
}

bool WritingToolsController::beginVoiceInstruction()
{
    if (!isVisible() || !m_model || !m_model->hasText())
        return false;
    const auto& phase = m_model->phase();
    const bool result = std::holds_alternative<WritingToolsModel::Result>(phase);
    if (!result && !std::holds_alternative<WritingToolsModel::Failed>(phase)
        && !std::holds_alternative<WritingToolsModel::Tools>(phase))
        return false;
    if (!startVoiceInstruction())
        return false;
    if (result)
        m_model->showOtherTools();
    m_model->setInstruction(QString());
    m_model->setListening(true);
    return true;
}

void WritingToolsController::finishVoiceInstruction(const QString& transcript)
{
    if (!m_model)
        return;
    m_model->setListening(false);
    if (transcript.trimmed().isEmpty())
        return;
    m_model->setInstruction(transcript);
    m_model->runInstruction();
}

void WritingToolsController::replace(const QString& result)
{
    if (!m_model)
        return;
    const CapturedSelection selection = m_model->selection();
    if (!selection.practice) {
        const auto& request = m_model->lastRequest();
        emit used({ QDateTime::currentDateTimeUtc(),
            request ? request->tool.rawValue() : QStringLiteral("custom"),
            Text::whitespaceWordCount(result) });
    }
    close();
    if (selection.practice) {
        emit practiceResultAccepted(selection, result);
        return;
    }
    WritingToolsLanding::Services services = m_services.landing;
    QPointer<WritingToolsController> self(this);
    if (!services.editUndo)
        services.editUndo = [self]() -> EditUndo* { return self ? self->editUndo() : nullptr; };
    auto landing = std::make_shared<WritingToolsLanding>(std::move(services));
    connect(landing.get(), &WritingToolsLanding::noticeRequested, this,
        &WritingToolsController::showNotice);
    // The landing owns its copies and always runs to its end.
    [](std::shared_ptr<WritingToolsLanding> owned, CapturedSelection target,
        QString text) -> QCoro::Task<void> {
        co_await owned->land(std::move(target), std::move(text));
    }(landing, selection, result);
}

void WritingToolsController::copy(const QString& text)
{
    if (!m_services.landing.pasteboard)
        return;
    m_services.landing.pasteboard->clearContents();
    m_services.landing.pasteboard->writeItems({ { { Pasteboard::plainTextType, text.toUtf8() } } });
}

} // namespace lumavert
