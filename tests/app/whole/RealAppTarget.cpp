#include "tests/app/whole/RealAppTarget.h"

#include "tests/support/DesktopSetUp.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

#include <unistd.h>

namespace lumavert::test {

namespace {

// A page whose title always shows the focused field's text, so that what landed is read through
// the window manager as a user sees it.
const char* const kPage = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>lumavert-matrix</title></head>
<body>
<input id="input" style="width:600px">
<textarea id="textarea" style="width:600px;height:80px"></textarea>
<div id="contenteditable" contenteditable="true" style="width:600px;height:80px;border:1px solid"></div>
<script>
const id = location.hash.slice(1) || 'input';
const field = document.getElementById(id);
const show = () => {
  const text = field.isContentEditable ? field.innerText : field.value;
  document.title = 'matrix[' + text.replace(/\n+$/, '') + ']';
};
field.addEventListener('input', show);
field.focus();
show();
</script>
</body></html>
)";

QString output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(5000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool pressKeys(const QString& keys)
{
    return runProgram(QStringLiteral("xdotool"),
        { QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys });
}

QString readFileWhenWritten(const QString& path)
{
    QString text;
    spinUntil(
        [&] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            text = QString::fromUtf8(file.readAll()).trimmed();
            return !text.isEmpty();
        },
        10000);
    return text;
}

} // namespace

const QList<RealApp>& realApps()
{
    using Reading = RealApp::Reading;
    static const QList<RealApp> apps {
        { "Mousepad", "mousepad", Reading::savedFile, "inserted" },
        { "GnomeTextEditor", "gnome-text-editor", Reading::savedFile, "inserted" },
        { "KWrite", "kwrite", Reading::savedFile, "pasted" },
        // KDE's full editor: its Qt 5 tree marks focused several elements before the text view.
        { "Kate", "kate", Reading::savedFile, "pasted" },
        // Scintilla's accessible text answers a write with a length of -1 and changes nothing.
        { "Geany", "geany", Reading::savedFile, "inserted" },
        { "QtWidgets", "/usr/bin/python3", Reading::helper, "inserted", "qt_field.py" },
        { "Gtk4Entry", "/usr/bin/python3", Reading::helper, "inserted",
            "gtk4_text_view.py --entry" },
        { "XTerm", "xterm", Reading::terminalFile, "pasted" },
        { "GnomeTerminal", "gnome-terminal", Reading::terminalFile, "pasted", "", 39 },
        { "Konsole", "konsole", Reading::terminalFile, "pasted", "", 66 },
        { "FirefoxInput", "firefox-esr", Reading::pageTitle, "pasted", "input" },
        { "FirefoxTextarea", "firefox-esr", Reading::pageTitle, "pasted", "textarea" },
        { "FirefoxContentEditable", "firefox-esr", Reading::pageTitle, "pasted",
            "contenteditable" },
        { "ChromiumInput", "chromium", Reading::pageTitle, "pasted", "input" },
        { "ChromiumTextarea", "chromium", Reading::pageTitle, "pasted", "textarea" },
        { "ChromiumContentEditable", "chromium", Reading::pageTitle, "pasted", "contenteditable" },
    };
    return apps;
}

RealAppTarget::RealAppTarget(const RealApp& app, const QString& folder)
    : m_app(app)
    , m_folder(folder)
    , m_file(folder + QStringLiteral("/note.txt"))
{
}

RealAppTarget::~RealAppTarget()
{
    if (m_process.state() != QProcess::NotRunning) {
        // Leaves with no question about unsaved text.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool RealAppTarget::isInstalled() const
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(m_app.program)).isEmpty();
}

bool RealAppTarget::start(QString& error)
{
    if (!QDir().mkpath(m_folder)) {
        error = QStringLiteral("no folder");
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QLatin1String program(m_app.program);
    QStringList arguments;
    switch (m_app.reading) {
    case RealApp::Reading::savedFile: {
        QFile file(m_file);
        if (!file.open(QIODevice::WriteOnly)) {
            error = QStringLiteral("no file");
            return false;
        }
        file.close();
        if (program == QLatin1String("gnome-text-editor"))
            arguments << QStringLiteral("--standalone");
        if (program == QLatin1String("mousepad"))
            arguments << QStringLiteral("--disable-server");
        // Each in an instance of its own, never a window of one another test left running.
        if (program == QLatin1String("geany"))
            arguments << QStringLiteral("--new-instance") << QStringLiteral("--no-session")
                      << QStringLiteral("--no-plugins");
        if (program == QLatin1String("kate"))
            arguments << QStringLiteral("--startanon");
        arguments << m_file;
        break;
    }
    case RealApp::Reading::terminalFile:
        // Each terminal shows the title its own way; the window is found by it.
        if (program == QLatin1String("xterm"))
            arguments << QStringLiteral("-title") << QStringLiteral("lumavert-matrix")
                      << QStringLiteral("-e");
        // The client asks GNOME's terminal server (started by the session bus) for the window
        // and waits for the program in it to end.
        if (program == QLatin1String("gnome-terminal"))
            arguments << QStringLiteral("--wait") << QStringLiteral("--");
        if (program == QLatin1String("konsole"))
            arguments << QStringLiteral("-p")
                      << QStringLiteral("LocalTabTitleFormat=lumavert-matrix")
                      << QStringLiteral("-e");
        arguments
            << QStringLiteral("sh") << QStringLiteral("-c")
            << QStringLiteral("printf '\\033]0;lumavert-matrix\\007'; cat > '%1'").arg(m_file);
        break;
    case RealApp::Reading::helper: {
        QStringList script = QString::fromLatin1(m_app.field).split(u' ');
        script.first().prepend(
            QStringLiteral(LUMAVERT_SOURCE_DIR "/tests/platform/linux/helpers/"));
        arguments << script;
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        break;
    }
    case RealApp::Reading::pageTitle: {
        QFile page(m_folder + QStringLiteral("/page.html"));
        if (!page.open(QIODevice::WriteOnly)) {
            error = QStringLiteral("no page");
            return false;
        }
        page.write(kPage);
        page.close();
        const QString profile = m_folder + QStringLiteral("/browser-profile");
        QDir().mkpath(profile);
        if (program == QLatin1String("chromium")) {
            arguments << QStringLiteral("--force-renderer-accessibility")
                      << QStringLiteral("--user-data-dir=") + profile
                      << QStringLiteral("--no-first-run")
                      << QStringLiteral("--disable-background-networking")
                      << QStringLiteral("--disable-component-update")
                      << QStringLiteral("--disable-sync") << QStringLiteral("--disable-gpu")
                      << QStringLiteral("--password-store=basic");
            // Chromium refuses to start as root with its sandbox.
            if (geteuid() == 0)
                arguments << QStringLiteral("--no-sandbox");
        } else {
            arguments << QStringLiteral("--no-remote") << QStringLiteral("--new-instance")
                      << QStringLiteral("--profile") << profile;
        }
        arguments << QStringLiteral("file://%1/page.html#%2")
                         .arg(m_folder, QString::fromLatin1(m_app.field));
        break;
    }
    }
    m_process.start(QString::fromLatin1(m_app.program), arguments);
    if (!m_process.waitForStarted(10000)) {
        error = QStringLiteral("did not start");
        return false;
    }
    if (!spinUntil([&] { return !windows().isEmpty(); }, 60000)) {
        error = QStringLiteral("never showed a window");
        return false;
    }
    if (!activate()) {
        error = QStringLiteral("its window never became the active one");
        return false;
    }
    if (m_app.reading == RealApp::Reading::pageTitle
        && !spinUntil([&] { return !pageText().isNull(); }, 30000)) {
        error = QStringLiteral("the page never loaded");
        return false;
    }
    // Lets the application settle its focus and join the accessibility bus.
    spinUntil([] { return false; }, 1500);
    return true;
}

bool RealAppTarget::activate() const
{
    return spinUntil(
        [&] {
            const QStringList shown = windows();
            return !shown.isEmpty()
                && QProcess::execute(QStringLiteral("xdotool"),
                       { QStringLiteral("windowactivate"), QStringLiteral("--sync"), shown.last() })
                == 0;
        },
        15000);
}

QStringList RealAppTarget::windows() const
{
    QStringList search { QStringLiteral("search"), QStringLiteral("--onlyvisible") };
    if (m_app.reading == RealApp::Reading::pageTitle
        || m_app.reading == RealApp::Reading::terminalFile)
        search << QStringLiteral("--name") << QStringLiteral("lumavert-matrix|matrix\\[");
    else
        search << QStringLiteral("--pid") << QString::number(m_process.processId());
    return output(QStringLiteral("xdotool"), search).split(u'\n', Qt::SkipEmptyParts);
}

QString RealAppTarget::pageText() const
{
    for (const QString& window : windows()) {
        const QString name
            = output(QStringLiteral("xdotool"), { QStringLiteral("getwindowname"), window })
                  .trimmed();
        const qsizetype open = name.indexOf(QStringLiteral("matrix["));
        const qsizetype close = name.lastIndexOf(u']');
        if (open >= 0 && close > open)
            return name.mid(open + 7, close - open - 7);
    }
    return QString();
}

QString RealAppTarget::shownNow()
{
    switch (m_app.reading) {
    case RealApp::Reading::pageTitle:
        return pageText();
    case RealApp::Reading::helper: {
        m_process.write("text\n");
        QString line;
        spinUntil(
            [&] {
                while (m_process.canReadLine()) {
                    line = QString::fromUtf8(m_process.readLine()).trimmed();
                    if (!line.startsWith(QLatin1String("ready ")))
                        return true;
                }
                return false;
            },
            10000);
        // The GTK 4 helper answers with a JSON array of one string.
        if (line.startsWith(u'['))
            return QJsonDocument::fromJson(line.toUtf8()).array().at(0).toString();
        return line;
    }
    case RealApp::Reading::savedFile:
    case RealApp::Reading::terminalFile:
        break;
    }
    return QString();
}

bool RealAppTarget::selectAll()
{
    if (m_app.reading != RealApp::Reading::terminalFile)
        return pressKeys(QStringLiteral("ctrl+a"));
    const QStringList shown = windows();
    if (shown.isEmpty())
        return false;
    // The first line's text begins a few pixels in from the window's left.
    return runProgram(QStringLiteral("xdotool"),
               { QStringLiteral("mousemove"), QStringLiteral("--window"), shown.last(),
                   QStringLiteral("20"), QString::number(m_app.firstLineY) })
        && runProgram(QStringLiteral("xdotool"),
            { QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("3"),
                QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1") });
}

QString RealAppTarget::landed(qsizetype expectedSize)
{
    // Text that went in through accessibility lands without the keyboard focus, which the keys
    // that read it back need.
    if (m_app.reading == RealApp::Reading::savedFile
        || m_app.reading == RealApp::Reading::terminalFile)
        activate();
    switch (m_app.reading) {
    case RealApp::Reading::savedFile:
        pressKeys(QStringLiteral("ctrl+s"));
        return readFileWhenWritten(m_file);
    case RealApp::Reading::terminalFile:
        pressKeys(QStringLiteral("Return"));
        pressKeys(QStringLiteral("ctrl+d"));
        return readFileWhenWritten(m_file);
    case RealApp::Reading::helper:
        return shownNow();
    case RealApp::Reading::pageTitle: {
        QString text;
        spinUntil(
            [&] {
                text = pageText();
                return text.size() >= expectedSize;
            },
            5000);
        return text;
    }
    }
    return {};
}

} // namespace lumavert::test
