#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace lumavert::test {

// One of the applications people type into, from the distribution's packages, as a target of
// dictation: started on a file or page of its own, focused, and read back where it keeps its
// text.
struct RealApp
{
    enum class Reading {
        // An editor opened on a file, read back once it saves (Ctrl+S).
        savedFile,
        // A browser's page, whose title shows its focused field's text.
        pageTitle,
        // A terminal running `cat > file`, read back once the line ends.
        terminalFile,
        // One of the tests' own fields (a Qt Widgets line edit, a GTK 4 entry), asked over its
        // standard input.
        helper,
    };

    const char* name;
    const char* program;
    Reading reading;
    // The road its text takes, as the log tells it: "inserted" (set through accessibility) or
    // "pasted".
    const char* road;
    // The page's field for a browser: "input", "textarea" or "contenteditable"; for a helper,
    // its script and the script's options.
    const char* field = "";
    // A terminal's first line of text, in pixels from its window's top, below its menus.
    int firstLineY = 8;
};

// The matrix: GTK 3, GTK 4 (an editor and the single-line entry), Qt 5 (KDE Frameworks), Qt 6,
// Scintilla, the terminals of X, GNOME (VTE) and KDE, and both browsers with each kind of field.
const QList<RealApp>& realApps();

class RealAppTarget
{
public:
    // Files and the browser's profile go under `folder`.
    RealAppTarget(const RealApp& app, const QString& folder);
    ~RealAppTarget();
    RealAppTarget(const RealAppTarget&) = delete;
    RealAppTarget& operator=(const RealAppTarget&) = delete;

    bool isInstalled() const;
    // Starts the application and makes its window the active one; false with `error` said.
    bool start(QString& error);
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    // What the application shows now, for those that can tell without ending the entry (the
    // browsers and the helper); null for the others.
    QString shownNow();
    // Selects all the text shown, as a user does there: Ctrl+A, or in a terminal a triple click
    // on its one line.
    bool selectAll();
    // What landed, read where the application keeps it; a terminal's program ends with it.
    QString landed(qsizetype expectedSize);

private:
    // Makes the application's window the active one, as a click on it would.
    bool activate() const;
    QStringList windows() const;
    QString pageText() const;

    RealApp m_app;
    QString m_folder;
    QString m_file;
    QProcess m_process;
};

} // namespace lumavert::test
