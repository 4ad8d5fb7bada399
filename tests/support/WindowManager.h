#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

namespace lumavert::test {

// Openbox on the test's display, for tests of focus, stacking and window hints: bare Xvfb has
// no window manager, so nothing there is ever focused, kept above or put on every workspace.
class WindowManager
{
public:
    WindowManager()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("openbox"), { QStringLiteral("--sm-disable") });
        if (!m_process.waitForStarted(5000))
            return;
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            if (managing()) {
                m_ready = true;
                return;
            }
            QThread::msleep(50);
        }
    }

    ~WindowManager()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }

    bool isReady() const { return m_ready; }

private:
    static QByteArray xprop(const QStringList& arguments)
    {
        QProcess process;
        process.start(QStringLiteral("xprop"), arguments);
        process.waitForFinished(2000);
        return process.exitCode() == 0 ? process.readAllStandardOutput() : QByteArray();
    }

    // A window manager that follows the desktop conventions announces itself on the root with
    // a window of its own; one that quit leaves the root's property behind, naming a window
    // that is gone.
    static bool managing()
    {
        const QByteArray root
            = xprop({ QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK") });
        const qsizetype at = root.indexOf("# ");
        if (at < 0)
            return false;
        const QString window = QString::fromLatin1(root.mid(at + 2).trimmed());
        return xprop({ QStringLiteral("-id"), window, QStringLiteral("_NET_WM_NAME") })
            .contains("=");
    }

    QProcess m_process;
    bool m_ready = false;
};

} // namespace lumavert::test
