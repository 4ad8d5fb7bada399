#include "app/pill/qml/PillContent.h"

#include "app/ui/UiModule.h"

#include <QJSValue>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <utility>

Q_IMPORT_QML_PLUGIN(Lumavert_PillPlugin)

namespace lumavert {
namespace {

Q_LOGGING_CATEGORY(pillLog, "ai.lumavert.mac.pill")

} // namespace

PillContent::PillContent(PillWindow& window, PillModel& model, Clock& clock,
    RestingPill::InputsReader inputs, std::shared_ptr<QQmlEngine> engine)
    : QObject(&window)
    , m_window(&window)
    , m_viewModel(new PillViewModel(model, clock, this))
    , m_engine(engine ? std::move(engine) : makeEngine())
    , m_clock(clock)
    , m_restingInputs(inputs ? std::move(inputs) : [] { return RestingPill::Inputs {}; })
{
}

PillContent::~PillContent()
{
    // Before the view model it binds to.
    delete m_view;
}

void PillContent::prepare(QQmlEngine& engine)
{
    UiModule::prepare(engine);
}

std::shared_ptr<QQmlEngine> PillContent::makeEngine()
{
    auto engine = std::make_shared<QQmlEngine>();
    prepare(*engine);
    return engine;
}

PillContent* PillContent::fill(PillWindow& window, PillModel& model, Clock& clock,
    RestingPill::InputsReader restingInputs, std::shared_ptr<QQmlEngine> engine)
{
    auto* content
        = new PillContent(window, model, clock, std::move(restingInputs), std::move(engine));
    if (!content->load()) {
        delete content;
        return nullptr;
    }
    return content;
}

bool PillContent::load()
{
    QQmlComponent component(
        m_engine.get(), QUrl(QStringLiteral("qrc:/qt/qml/Lumavert/Pill/PillView.qml")));
    QObject* object = component.createWithInitialProperties(
        { { QStringLiteral("model"), QVariant::fromValue<QObject*>(m_viewModel->model()) },
            { QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(m_viewModel) } });
    m_view = qobject_cast<QQuickItem*>(object);
    if (!m_view) {
        qCWarning(pillLog, "Pill view failed to load: %s", qPrintable(component.errorString()));
        delete object;
        return false;
    }
    m_view->setParent(this);
    m_view->setParentItem(m_window->contentItem());
    m_view->setSize(m_window->size());
    // The view tells where it draws; clicks anywhere else go to the windows below.
    const QMetaObject* meta = m_view->metaObject();
    const QMetaMethod changed = meta->property(meta->indexOfProperty("inputRect")).notifySignal();
    const QMetaMethod apply = metaObject()->method(metaObject()->indexOfSlot("applyInputRect()"));
    connect(m_view, changed, this, apply);
    applyInputRect();
    const QMetaMethod shapesChanged
        = meta->property(meta->indexOfProperty("drawnShapes")).notifySignal();
    connect(m_view, shapesChanged, this,
        metaObject()->method(metaObject()->indexOfSlot("applyShapes()")));
    applyShapes();
    connect(m_viewModel->model(), &PillModel::stateChanged, this, &PillContent::followRest);
    connect(m_viewModel->model(), &PillModel::stateChanged, this, &PillContent::followMeeting);
    followRest();
    followMeeting();
    return true;
}

void PillContent::applyInputRect()
{
    if (m_window && m_view)
        m_window->setInputRect(m_view->property("inputRect").toRectF());
}

void PillContent::applyShapes()
{
    if (!m_window || !m_view)
        return;
    std::vector<PillWindow::Shape> shapes;
    QVariant value = m_view->property("drawnShapes");
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    const QVariantList list = value.toList();
    for (const QVariant& item : list) {
        const QVariantMap shape = item.toMap();
        shapes.push_back({ QRectF(shape.value(QStringLiteral("x")).toDouble(),
                               shape.value(QStringLiteral("y")).toDouble(),
                               shape.value(QStringLiteral("width")).toDouble(),
                               shape.value(QStringLiteral("height")).toDouble()),
            shape.value(QStringLiteral("radius")).toDouble() });
    }
    m_window->setDrawnShapes(std::move(shapes));
}

void PillContent::followRest()
{
    PillModel* model = m_viewModel->model();
    const bool resting = model && model->kind() == PillState::Kind::idleDot;
    if (resting == bool(m_resting))
        return;
    // Each rest starts collapsed, and timers of the last one die with it.
    RestingPill* old = m_resting;
    m_resting = resting
        ? new RestingPill(m_clock, m_restingInputs, false, model->restQuietUntil(), this)
        : nullptr;
    m_view->setProperty("restingPill", QVariant::fromValue<QObject*>(m_resting.data()));
    delete old;
}

void PillContent::followMeeting()
{
    PillModel* model = m_viewModel->model();
    const bool meeting = model && model->kind() == PillState::Kind::meeting;
    if (meeting == bool(m_island) && (!meeting || m_island->since() == model->since()))
        return;
    // A new recording, or a new stay in the meeting state, opens collapsed.
    MeetingIsland* old = m_island;
    m_island = meeting ? new MeetingIsland(m_clock, model->since(), m_islandSource, this) : nullptr;
    m_view->setProperty("meetingIsland", QVariant::fromValue<QObject*>(m_island.data()));
    delete old;
}

void PillContent::renew()
{
    auto* fresh = new PillViewModel(*m_viewModel->model(), m_clock, this);
    m_view->setProperty("viewModel", QVariant::fromValue<QObject*>(fresh));
    delete std::exchange(m_viewModel, fresh);
}

void PillContent::setMeetingIslandSource(MeetingIslandSource* source)
{
    m_islandSource = source;
    if (m_island)
        m_island->setSource(source);
}

} // namespace lumavert
