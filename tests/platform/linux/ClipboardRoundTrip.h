#pragma once

#include "core/input/PasteInserter.h"
#include "core/input/PasteboardSnapshot.h"
#include "platform/Pasteboard.h"
#include "platform/fake/FakeKeySynthesizer.h"
#include "tests/platform/linux/helpers/ClipboardCopies.h"
#include "tests/support/TestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace lumavert::test {

// Another client of the desktop's clipboard, through its command-line tools; the clipboard's
// owner may be this process, so its events are served while a tool runs.
class ClipboardTools
{
public:
    explicit ClipboardTools(QProcessEnvironment environment, QString paste, QStringList listTypes,
        std::function<QStringList(const QString&)> pasteType)
        : m_environment(std::move(environment))
        , m_paste(std::move(paste))
        , m_listTypes(std::move(listTypes))
        , m_pasteType(std::move(pasteType))
    {
    }

    // wl-paste on a Wayland desktop.
    static ClipboardTools wayland(QProcessEnvironment environment)
    {
        return ClipboardTools(std::move(environment), QStringLiteral("wl-paste"),
            { QStringLiteral("--list-types") }, [](const QString& type) {
                return QStringList { QStringLiteral("--no-newline"), QStringLiteral("--type"),
                    type };
            });
    }

    // xclip on an X server.
    static ClipboardTools x11(QProcessEnvironment environment)
    {
        const QStringList clipboard { QStringLiteral("-o"), QStringLiteral("-selection"),
            QStringLiteral("clipboard") };
        return ClipboardTools(std::move(environment), QStringLiteral("xclip"),
            clipboard + QStringList { QStringLiteral("-t"), QStringLiteral("TARGETS") },
            [clipboard](const QString& type) {
                return clipboard + QStringList { QStringLiteral("-t"), type };
            });
    }

    QByteArray run(const QStringList& arguments) const { return run(m_paste, arguments); }

    // Another program run the same way, to its end.
    QByteArray run(const QString& program, const QStringList& arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForStarted());
        EXPECT_TRUE(spinUntil([&] { return process.state() == QProcess::NotRunning; }, 10000))
            << arguments.join(u' ').toStdString();
        return process.readAllStandardOutput();
    }

    QStringList types() const
    {
        return QString::fromUtf8(run(m_listTypes)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QByteArray read(const QString& type) const { return run(m_pasteType(type)); }

private:
    QProcessEnvironment m_environment;
    QString m_paste;
    QStringList m_listTypes;
    std::function<QStringList(const QString&)> m_pasteType;
};

// Another application's copy, in a process of its own (helpers/clipboard_copier.cpp).
class Copier
{
public:
    enum class Kind { rich, secret };

    Copier(const QString& backend, Kind kind, const QProcessEnvironment& environment)
    {
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(LUMAVERT_CLIPBOARD_COPIER),
            { backend, kind == Kind::rich ? QStringLiteral("rich") : QStringLiteral("secret") });
        m_copied = m_process.waitForStarted() && saw("copied");
    }
    ~Copier()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    Copier(const Copier&) = delete;
    Copier& operator=(const Copier&) = delete;

    bool copied() const { return m_copied; }
    // Whether another client took the clipboard from it.
    bool taken() { return saw("taken", 0); }

private:
    bool saw(const QByteArray& line, int timeoutMs = 30000)
    {
        spinUntil(
            [&] {
                m_seen += m_process.readAllStandardOutput();
                return m_seen.split('\n').contains(line);
            },
            timeoutMs);
        m_seen += m_process.readAllStandardOutput();
        return m_seen.split('\n').contains(line);
    }

    QProcess m_process;
    QByteArray m_seen;
    bool m_copied = false;
};

// After a paste, the copy another client made is offered again in every type it had, with the
// same bytes. `board` is this process's clipboard; the copy is already on it, another
// client's.
inline void expectEveryTypeBackAfterAPaste(
    std::shared_ptr<Pasteboard> board, const ClipboardTools& tools, const Pasteboard::Item& copy)
{
    PasteInserter::resetState();
    PasteInserter inserter(board, std::make_shared<FakeKeySynthesizer>());
    ASSERT_TRUE(QCoro::waitFor(inserter.paste(QStringLiteral("dictated"))));
    // The target's read.
    EXPECT_EQ(tools.read(Pasteboard::plainTextType), QByteArray("dictated"));
    EXPECT_TRUE(
        spinUntil([&] { return !tools.types().contains(PasteInserter::transientType); }, 15000))
        << "never restored";
    const QStringList offered = tools.types();
    for (const auto& [type, data] : copy) {
        SCOPED_TRACE(type.toStdString());
        EXPECT_TRUE(offered.contains(type)) << offered.join(u' ').toStdString();
        EXPECT_EQ(tools.read(type), data);
    }
    PasteInserter::resetState();
}

// A password manager's copy stays where it is, its owner's: no paste, no read of it.
inline void expectASecretCopyLeftAlone(
    std::shared_ptr<Pasteboard> board, const ClipboardTools& tools)
{
    PasteInserter::resetState();
    const qint64 before = board->changeCount();
    EXPECT_TRUE(PasteboardSnapshot::holdsSecret(*board));
    PasteInserter inserter(board, std::make_shared<FakeKeySynthesizer>());
    EXPECT_FALSE(QCoro::waitFor(inserter.paste(QStringLiteral("dictated"))));
    EXPECT_EQ(board->changeCount(), before);
    EXPECT_TRUE(tools.types().contains(PasteboardSnapshot::passwordManagerHint));
    EXPECT_EQ(tools.read(Pasteboard::plainTextType), QByteArray("hunter2"));
    EXPECT_EQ(board->changeCount(), before);
    PasteInserter::resetState();
}

} // namespace lumavert::test
