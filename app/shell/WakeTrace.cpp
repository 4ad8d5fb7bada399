#include "app/shell/WakeTrace.h"

#include "base/Log.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMap>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QTimerEvent>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <ctime>

namespace lumavert::WakeTrace {

namespace {

QString describe(const QObject* object)
{
    if (!object)
        return QStringLiteral("?");
    QString name = QString::fromLatin1(object->metaObject()->className());
    if (!object->objectName().isEmpty())
        name += u'/' + object->objectName();
    if (const auto* window = qobject_cast<const QWindow*>(object))
        name += QStringLiteral(" \"%1\"").arg(window->title());
    if (const QQmlContext* context = qmlContext(object))
        name += u' ' + context->baseUrl().fileName();
    else if (object->parent())
        name += QStringLiteral(" in ")
            + QString::fromLatin1(object->parent()->metaObject()->className());
    return name;
}

QString counted(const QMap<QString, int>& counts)
{
    QStringList parts;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        parts << QStringLiteral("%1 ×%2").arg(it.key()).arg(it.value());
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "));
}

// QML timers and animations all tick through one unified timer, so its events name none of
// them: what runs is read off the windows' object trees instead.
QStringList runningInWindows()
{
    QStringList running;
    for (QWindow* window : QGuiApplication::allWindows()) {
        QList<QObject*> objects = window->findChildren<QObject*>();
        if (auto* quick = qobject_cast<QQuickWindow*>(window))
            objects += quick->contentItem()->findChildren<QObject*>();
        for (QObject* object : std::as_const(objects)) {
            const bool timer = object->inherits("QQmlTimer");
            if (!timer && !object->inherits("QQuickAbstractAnimation"))
                continue;
            if (!object->property("running").toBool())
                continue;
            QString line = describe(object);
            if (timer)
                line += QStringLiteral(" %1 ms").arg(object->property("interval").toInt());
            line += QStringLiteral(" [%1%2]").arg(
                window->title(), window->isExposed() ? QString() : QStringLiteral(", not exposed"));
            if (!running.contains(line))
                running << line;
        }
    }
    return running;
}

qint64 threadCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

class Tracer final : public QObject, public QAbstractNativeEventFilter
{
public:
    explicit Tracer(QObject* parent)
        : QObject(parent)
    {
        QCoreApplication::instance()->installEventFilter(this);
        QCoreApplication::instance()->installNativeEventFilter(this);
        // Every second at first, where start-up's late work shows.
        m_report.setInterval(1000);
        m_report.callOnTimeout(this, &Tracer::report);
        m_report.start();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The main thread's CPU from one event's start to the next goes to the first: nested
        // events blur it, but the heavy deliveries stand out.
        const qint64 now = threadCpuNs();
        if (!m_lastKey.isEmpty())
            m_cpuNs[m_lastKey] += now - m_lastCpu;
        m_lastCpu = now;
        m_lastKey = QString::fromLatin1(watched->metaObject()->className()) + u':'
            + QString::number(int(event->type()));
        switch (event->type()) {
        case QEvent::Timer:
            if (static_cast<QTimerEvent*>(event)->timerId() != m_report.timerId()
                && watched != &m_report)
                ++m_timers[describe(watched)];
            break;
        case QEvent::UpdateRequest:
            ++m_updates[describe(watched)];
            break;
        case QEvent::MetaCall:
            ++m_calls[describe(watched)];
            break;
        case QEvent::SockAct:
            ++m_sockets[describe(watched)];
            break;
        default:
            break;
        }
        return false;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t" || !message)
            return false;
        const auto* bytes = static_cast<const unsigned char*>(message);
        const int kind = bytes[0] & 0x7f;
        QString key = QString::number(kind);
        // PropertyNotify: the window and the atom, which xlsatoms names.
        if (kind == 28) {
            quint32 window = 0;
            quint32 atom = 0;
            std::memcpy(&window, bytes + 4, 4);
            std::memcpy(&atom, bytes + 8, 4);
            key = QStringLiteral("property %1 on 0x%2").arg(atom).arg(window, 0, 16);
        }
        ++m_x[key];
        return false;
    }

private:
    void report()
    {
        if (++m_reports == 10)
            m_report.setInterval(5000);
        std::vector<std::pair<qint64, QString>> heavy;
        for (auto it = m_cpuNs.begin(); it != m_cpuNs.end(); ++it)
            heavy.emplace_back(it.value(), it.key());
        std::sort(heavy.rbegin(), heavy.rend());
        QStringList cpu;
        for (std::size_t i = 0; i < std::min<std::size_t>(heavy.size(), 8); ++i)
            cpu << QStringLiteral("%1 %2 ms")
                       .arg(heavy[i].second)
                       .arg(double(heavy[i].first) / 1e6, 0, 'f', 1);
        const qint64 now = threadCpuNs();
        qCInfo(Log::ui).noquote() << "wake trace: main thread CPU"
                                  << QString::number(double(now - m_reportCpu) / 1e6, 'f', 1)
                                  << "ms, by event:" << cpu.join(QStringLiteral(", "))
                                  << "| timers:" << counted(m_timers)
                                  << "| draws:" << counted(m_updates)
                                  << "| queued calls:" << counted(m_calls)
                                  << "| sockets:" << counted(m_sockets) << "| X:" << counted(m_x)
                                  << "| running:" << runningInWindows().join(QStringLiteral("; "));
        m_timers.clear();
        m_updates.clear();
        m_calls.clear();
        m_sockets.clear();
        m_x.clear();
        m_cpuNs.clear();
        m_reportCpu = now;
    }

    QTimer m_report;
    QMap<QString, int> m_timers;
    QMap<QString, int> m_updates;
    QMap<QString, int> m_calls;
    QMap<QString, int> m_sockets;
    QMap<QString, int> m_x;
    QMap<QString, qint64> m_cpuNs;
    QString m_lastKey;
    qint64 m_lastCpu = 0;
    qint64 m_reportCpu = threadCpuNs();
    int m_reports = 0;
};

} // namespace

void installIfAsked()
{
    if (qEnvironmentVariable("LUMAVERT_TRACE_WAKEUPS") != QLatin1String("1"))
        return;
    new Tracer(QCoreApplication::instance());
}

} // namespace lumavert::WakeTrace
