#include "tests/app/whole/WholeAppTest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

// One of the applications people type into, from the distribution's packages.
struct RealApp
{
    const char* name;
    const char* program;
    // What two dictations in a row leave in it.
    QString expected;
    // Browsers' pages show their fields' text in their title; the others save to a file.
    enum class Reading { savedFile, pageTitle, terminalFile, helper } reading;
    const char* fragment = "";
};

const QString kFirst = QStringLiteral("Notes go here.");
const QString kSecond = QStringLiteral("Then more words follow.");

// A page whose title always shows the focused field's text, so the test reads what landed
// through the window manager as a user sees it.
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

const RealApp apps[] = {
    { "Mousepad", "mousepad", kFirst + u' ' + kSecond, RealApp::Reading::savedFile },
    { "GnomeTextEditor", "gnome-text-editor", kFirst + u' ' + kSecond,
        RealApp::Reading::savedFile },
    { "KWrite", "kwrite", kFirst + u' ' + kSecond, RealApp::Reading::savedFile },
    { "QtWidgets", "/usr/bin/python3", kFirst + u' ' + kSecond, RealApp::Reading::helper },
    // A terminal's one-line text loses its final period; what follows stays on the line.
    { "XTerm", "xterm", QStringLiteral("Notes go here then more words follow"),
        RealApp::Reading::terminalFile },
    { "FirefoxInput", "firefox-esr", kFirst + u' ' + kSecond, RealApp::Reading::pageTitle,
        "input" },
    { "FirefoxTextarea", "firefox-esr", kFirst + u' ' + kSecond, RealApp::Reading::pageTitle,
        "textarea" },
    { "FirefoxContentEditable", "firefox-esr", kFirst + u' ' + kSecond, RealApp::Reading::pageTitle,
        "contenteditable" },
    { "ChromiumInput", "chromium", kFirst + u' ' + kSecond, RealApp::Reading::pageTitle, "input" },
    { "ChromiumTextarea", "chromium", kFirst + u' ' + kSecond, RealApp::Reading::pageTitle,
        "textarea" },
    { "ChromiumContentEditable", "chromium", kFirst + u' ' + kSecond, RealApp::Reading::pageTitle,
        "contenteditable" },
};

void PrintTo(const RealApp& app, std::ostream* out)
{
    *out << app.name;
}

QStringList visibleWindows(const QStringList& search)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
        QStringList { QStringLiteral("search"), QStringLiteral("--onlyvisible") } + search);
    if (!xdotool.waitForFinished(5000) || xdotool.exitCode() != 0)
        return {};
    return QString::fromLatin1(xdotool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

QString windowName(const QString& window)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), { QStringLiteral("getwindowname"), window });
    if (!xdotool.waitForFinished(5000) || xdotool.exitCode() != 0)
        return {};
    return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
}

class RealAppsWholeTest : public WholeAppTest, public ::testing::WithParamInterface<RealApp>
{
protected:
    void SetUp() override
    {
        WholeAppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const RealApp& app = GetParam();
        if (QStandardPaths::findExecutable(QString::fromLatin1(app.program)).isEmpty())
            GTEST_SKIP() << app.program << " is not installed";
        m_folder = m_home->root() + QStringLiteral("/target");
        ASSERT_TRUE(QDir().mkpath(m_folder));
        m_file = m_folder + QStringLiteral("/note.txt");
        start(app);
    }

    void TearDown() override
    {
        if (m_target.state() != QProcess::NotRunning) {
            // Leaves with no question about unsaved text.
            m_target.kill();
            m_target.waitForFinished(5000);
        }
        WholeAppTest::TearDown();
    }

    void start(const RealApp& app)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("GTK_A11Y"), QStringLiteral("atspi"));
        environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("0"));
        m_target.setProcessEnvironment(environment);
        m_target.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments;
        switch (app.reading) {
        case RealApp::Reading::savedFile: {
            QFile file(m_file);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.close();
            arguments << m_file;
            if (QLatin1String(app.program) == QLatin1String("gnome-text-editor"))
                arguments.prepend(QStringLiteral("--standalone"));
            if (QLatin1String(app.program) == QLatin1String("mousepad"))
                arguments.prepend(QStringLiteral("--disable-server"));
            break;
        }
        case RealApp::Reading::terminalFile:
            arguments << QStringLiteral("-title") << QStringLiteral("lumavert-matrix")
                      << QStringLiteral("-e") << QStringLiteral("sh") << QStringLiteral("-c")
                      << QStringLiteral("cat > '%1'").arg(m_file);
            break;
        case RealApp::Reading::helper:
            arguments << QStringLiteral(
                LUMAVERT_SOURCE_DIR "/tests/platform/linux/helpers/qt_field.py");
            m_target.setProcessChannelMode(QProcess::SeparateChannels);
            break;
        case RealApp::Reading::pageTitle: {
            QFile page(m_folder + QStringLiteral("/page.html"));
            ASSERT_TRUE(page.open(QIODevice::WriteOnly));
            page.write(kPage);
            page.close();
            const QString url = QStringLiteral("file://%1/page.html#%2")
                                    .arg(m_folder, QString::fromLatin1(app.fragment));
            const QString profile = m_home->root() + QStringLiteral("/browser-profile");
            if (QLatin1String(app.program) == QLatin1String("chromium")) {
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
                ASSERT_TRUE(QDir().mkpath(profile));
            }
            arguments << url;
            break;
        }
        }
        m_target.start(QString::fromLatin1(app.program), arguments);
        ASSERT_TRUE(m_target.waitForStarted(10000));
        ASSERT_TRUE(spinUntil([&] { return !targetWindows().isEmpty(); }, 60000))
            << app.name << " never showed a window";
        ASSERT_TRUE(spinUntil(
            [&] {
                const QStringList windows = targetWindows();
                return !windows.isEmpty()
                    && QProcess::execute(QStringLiteral("xdotool"),
                           { QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                               windows.last() })
                    == 0;
            },
            15000));
        if (app.reading == RealApp::Reading::pageTitle)
            ASSERT_TRUE(spinUntil([&] { return !pageText().isNull(); }, 30000))
                << "the page never loaded";
        // Lets the application settle its focus and join the accessibility bus.
        spinUntil([] { return false; }, 1500);
    }

    QStringList targetWindows()
    {
        if (GetParam().reading == RealApp::Reading::pageTitle
            || GetParam().reading == RealApp::Reading::terminalFile)
            return visibleWindows(
                { QStringLiteral("--name"), QStringLiteral("lumavert-matrix|matrix\\[") });
        return visibleWindows({ QStringLiteral("--pid"), QString::number(m_target.processId()) });
    }

    // The focused field's text as the page shows it in its title; null before the page loads.
    QString pageText()
    {
        for (const QString& window : targetWindows()) {
            const QString name = windowName(window);
            const qsizetype open = name.indexOf(QStringLiteral("matrix["));
            const qsizetype close = name.lastIndexOf(u']');
            if (open >= 0 && close > open)
                return name.mid(open + 7, close - open - 7);
        }
        return QString();
    }

    // What landed in the application, read where the application keeps it.
    QString landed()
    {
        switch (GetParam().reading) {
        case RealApp::Reading::savedFile: {
            pressKeys(QStringLiteral("ctrl+s"));
            QString text;
            spinUntil(
                [&] {
                    QFile file(m_file);
                    if (!file.open(QIODevice::ReadOnly))
                        return false;
                    text = QString::fromUtf8(file.readAll()).trimmed();
                    return !text.isEmpty();
                },
                10000);
            return text;
        }
        case RealApp::Reading::terminalFile: {
            pressKeys(QStringLiteral("Return"));
            pressKeys(QStringLiteral("ctrl+d"));
            QString text;
            spinUntil(
                [&] {
                    QFile file(m_file);
                    if (!file.open(QIODevice::ReadOnly))
                        return false;
                    text = QString::fromUtf8(file.readAll()).trimmed();
                    return !text.isEmpty();
                },
                10000);
            return text;
        }
        case RealApp::Reading::helper: {
            m_target.write("text\n");
            QString line;
            spinUntil(
                [&] {
                    while (m_target.canReadLine()) {
                        line = QString::fromUtf8(m_target.readLine()).trimmed();
                        if (!line.startsWith(QLatin1String("ready ")))
                            return true;
                    }
                    return false;
                },
                10000);
            return line;
        }
        case RealApp::Reading::pageTitle: {
            QString text;
            spinUntil(
                [&] {
                    text = pageText();
                    return text.size() >= GetParam().expected.size();
                },
                5000);
            return text;
        }
        }
        return {};
    }

    QString m_folder;
    QString m_file;
    QProcess m_target;
};

// Two dictations in a row into each application: the application stays alive while Lumavert
// reads it, and the second text follows the first with its space, whichever road it took.
TEST_P(RealAppsWholeTest, TwoDictationsInARowLandSpacedAndTheApplicationLives)
{
    answerWith(kFirst);
    answerWith(kSecond);
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    for (int dictation = 0; dictation < 2; ++dictation) {
        SCOPED_TRACE(dictation == 0 ? "first" : "second");
        const qsizetype from = app->log().size();
        ASSERT_TRUE(speak(*app));
        const auto end = waitForEnd(*app, from);
        ASSERT_EQ(end, QStringLiteral("done(inserted)")) << app->log().mid(from).toStdString();
        EXPECT_EQ(m_target.state(), QProcess::Running) << GetParam().name << " died";
    }
    screenshot(QStringLiteral("real-app-") + QString::fromLatin1(GetParam().name));
    // Still alive a moment after the last read of its window.
    spinUntil([&] { return m_target.state() != QProcess::Running; }, 1000);
    EXPECT_EQ(m_target.state(), QProcess::Running) << GetParam().name << " died";
    // The terminal's reading ends its program.
    EXPECT_EQ(landed().toStdString(), GetParam().expected.toStdString())
        << app->log().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Matrix, RealAppsWholeTest, ::testing::ValuesIn(apps),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lumavert::test
