#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace lumavert::test {

// Whether the desktop session the desktop tests need is there.
inline bool hasDesktopSession()
{
    return qEnvironmentVariableIsSet("DISPLAY")
        && qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
}

// A text field in another process (a GTK entry or a Qt line edit), driven line by line.
class DesktopField
{
public:
    // gtk4TextView: a GTK 4 text view nested as GTK 4 editors nest theirs; it takes Return.
    // gtk4Entry: GTK 4's single-line field, nested the same way.
    // gtkCanvas: a GTK 3 drawing area keeping its own text, which no one can read or set.
    enum class Kind { gtk, gtkPassword, qtWidgets, gtk4TextView, gtk4Entry, gtkCanvas };
    // An X11 client (under Xwayland in a Wayland session), or a native Wayland one, which has
    // no X window to tell.
    enum class Display { x11, wayland };

    explicit DesktopField(Kind kind, Display display = Display::x11)
        : DesktopField(
            QStringLiteral(LUMAVERT_SOURCE_DIR "/tests/platform/linux/helpers/") + scriptOf(kind),
            (kind == Kind::gtkPassword        ? QStringList { QStringLiteral("--password") }
                    : kind == Kind::gtk4Entry ? QStringList { QStringLiteral("--entry") }
                                              : QStringList {})
                + (display == Display::wayland && kind != Kind::qtWidgets
                        ? QStringList { QStringLiteral("--wayland") }
                        : QStringList {}),
            display)
    {
        m_jsonText = kind == Kind::gtk4TextView || kind == Kind::gtk4Entry;
    }

    // Any helper script that speaks the same lines: "ready <window>" first, then one answer
    // per command, and "quit".
    DesktopField(
        const QString& script, const QStringList& arguments, Display display = Display::x11)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        const bool wayland = display == Display::wayland;
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
            wayland ? QStringLiteral("wayland") : QStringLiteral("xcb"));
        if (wayland)
            environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("wayland"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"), QStringList { script } + arguments);
        const QString ready = readLine(20000);
        if (ready.startsWith(QLatin1String("ready ")))
            m_window = ready.mid(6);
    }

    ~DesktopField()
    {
        if (m_process.state() == QProcess::Running) {
            m_process.write("quit\n");
            if (!m_process.waitForFinished(3000))
                m_process.kill();
            m_process.waitForFinished(1000);
        }
    }

    bool isReady() const { return !m_window.isEmpty(); }
    // The window's X id, as xdotool takes it.
    const QString& window() const { return m_window; }
    qint64 pid() const { return m_process.processId(); }
    // False once the helper died (a crash of the toolkit under it, say).
    bool isRunning() const { return m_process.state() == QProcess::Running; }

    // Gives the window the keyboard focus (there is no window manager to do it).
    bool focus()
    {
        return QProcess::execute(QStringLiteral("xdotool"),
                   { QStringLiteral("windowfocus"), QStringLiteral("--sync"), m_window })
            == 0;
    }

    // Asks the window manager to make the window the active one, as a click on it would: focus
    // set behind a manager's back is taken away again when it next settles the focus.
    bool activate()
    {
        return QProcess::execute(QStringLiteral("xdotool"),
                   { QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_window })
            == 0;
    }

    // Whether a window manager, if one runs, names this window the active one. A manager still
    // handing the focus back from a window that closed can take it away again after focus().
    bool isActive() const
    {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), { QStringLiteral("getactivewindow") });
        if (!xdotool.waitForFinished(3000) || xdotool.exitCode() != 0)
            return false;
        return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed() == m_window;
    }

    // The field's whole text; a null string when the helper does not answer.
    QString text()
    {
        const QString answer = ask(QStringLiteral("text"));
        if (!m_jsonText || answer.isNull())
            return answer;
        const QJsonArray parts = QJsonDocument::fromJson(answer.toUtf8()).array();
        return parts.isEmpty() ? QString() : parts.first().toString();
    }

    // Sets the field's text with the cursor after it.
    bool setText(const QString& text)
    {
        if (m_jsonText)
            return ask(QStringLiteral("set ")
                       + QString::fromUtf8(QJsonDocument(QJsonArray { text })
                                               .toJson(QJsonDocument::Compact)
                                               .mid(1)
                                               .chopped(1)))
                == QLatin1String("ok");
        return ask(QStringLiteral("set %1 %2").arg(text).arg(text.size())) == QLatin1String("ok");
    }

    QString ask(const QString& command, int timeoutMs = 10000)
    {
        m_process.write((command + QLatin1Char('\n')).toUtf8());
        return readLine(timeoutMs);
    }

    // For commands that read a clipboard this process owns: its requests need our event loop.
    QString askServingEvents(const QString& command, int timeoutMs = 10000)
    {
        m_process.write((command + QLatin1Char('\n')).toUtf8());
        return readLine(timeoutMs, true);
    }

    // Asks without waiting: the caller's event loop keeps running (it may be the dictation's
    // own), and the answer is taken by answerIfAny() once the loop has read it.
    void tell(const QString& command)
    {
        m_process.write((command + QLatin1Char('\n')).toUtf8());
        // Into the pipe now: a pipe takes a line without waiting for the reader.
        m_process.waitForBytesWritten(1000);
    }

    std::optional<QString> answerIfAny()
    {
        if (!m_process.canReadLine())
            return std::nullopt;
        return QString::fromUtf8(m_process.readLine()).chopped(1);
    }

    // The monotonic clock's milliseconds in a "watch" answer ("seen MS TEXT").
    static std::optional<double> seenAt(const QString& answer)
    {
        const QStringList fields = answer.split(u' ');
        bool ok = false;
        const double ms = fields.size() >= 2 && fields[0] == QLatin1String("seen")
            ? fields[1].toDouble(&ok)
            : 0;
        return ok ? std::optional(ms) : std::nullopt;
    }

private:
    static QString scriptOf(Kind kind)
    {
        switch (kind) {
        case Kind::qtWidgets:
            return QStringLiteral("qt_field.py");
        case Kind::gtk4TextView:
        case Kind::gtk4Entry:
            return QStringLiteral("gtk4_text_view.py");
        case Kind::gtkCanvas:
            return QStringLiteral("gtk_canvas.py");
        case Kind::gtk:
        case Kind::gtkPassword:
            break;
        }
        return QStringLiteral("gtk_field.py");
    }

    QString readLine(int timeoutMs, bool serveEvents = false)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!m_process.canReadLine() && !deadline.hasExpired()
            && m_process.state() != QProcess::NotRunning) {
            if (serveEvents)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            m_process.waitForReadyRead(serveEvents ? 5 : 50);
        }
        if (!m_process.canReadLine())
            return {};
        return QString::fromUtf8(m_process.readLine()).chopped(1);
    }

    QProcess m_process;
    QString m_window;
    // The helper answers "text" with a JSON array of one string.
    bool m_jsonText = false;
};

} // namespace lumavert::test
