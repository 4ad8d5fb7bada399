#pragma once

#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeAccessibilityReader.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeTextSelection.h"
#include "platform/fake/FakeWorkspace.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace lumavert::test {

// A chat application's window as one table of elements, held by both accessibility fakes under
// the same keys (so one element names one node in both), with the workspace that runs it.
class FakeChatWindow
{
public:
    using Role = Accessibility::Role;
    using Element = Accessibility::Element;

    // One element: its key, its parent's ("window" for the window), what it is and shows.
    struct Row
    {
        Row(QString key, QString parent, Role role, QString name = {}, QRectF frame = {},
            std::optional<QString> value = std::nullopt, QStringList actions = {},
            bool selectable = false)
            : key(std::move(key))
            , parent(std::move(parent))
            , role(role)
            , name(std::move(name))
            , frame(frame)
            , value(std::move(value))
            , actions(std::move(actions))
            , selectable(selectable)
        {
        }
        QString key;
        QString parent;
        Role role = Role::other;
        QString name;
        QRectF frame;
        // A field's text; nothing: no text.
        std::optional<QString> value;
        QStringList actions;
        // A list whose children can be selected.
        bool selectable = false;
    };

    static constexpr qint32 pid = 4242;
    static constexpr qint32 otherPID = 777;
    static inline const QRectF windowFrame { 0, 0, 1000, 800 };

    explicit FakeChatWindow(const QString& title, const std::vector<Row>& rows)
    {
        workspace->add({ pid, QStringLiteral("org.telegram.desktop"), QStringLiteral("Telegram") });
        workspace->add(
            { otherPID, QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text") });
        workspace->setFrontmost(pid);
        FakeAccessibilityReader::Node app;
        app.pid = pid;
        app.children = QStringList { QStringLiteral("window") };
        app.focusedWindow = QStringLiteral("window");
        reader->add(QStringLiteral("app"), app);
        add({ QStringLiteral("window"), QString(), Role::window, title, windowFrame });
        for (const Row& row : rows)
            add(row);
    }

    void add(const Row& row)
    {
        FakeAccessibilityReader::Node node;
        node.role = row.role;
        if (!row.name.isEmpty())
            node.name = row.name;
        node.frame = row.frame;
        node.children = QStringList {};
        node.parent = row.parent.isEmpty() ? QStringLiteral("app") : row.parent;
        if (row.role == Role::staticText)
            node.text = row.name;
        reader->add(row.key, node);
        reader->update(*node.parent,
            [&](FakeAccessibilityReader::Node& parent) { *parent.children << row.key; });
        FakeAccessibility::Node acting;
        acting.pid = pid;
        acting.role = row.role;
        acting.value = row.value;
        acting.editable = row.value.has_value();
        acting.actions = row.actions;
        acting.selectable = row.selectable;
        accessibility->add(QStringLiteral("/") + row.key, acting);
    }

    static Element element(const QString& key) { return FakeAccessibilityReader::element(key); }
    FakeAccessibility::Node& node(const QString& key) { return accessibility->node(element(key)); }
    void setTitle(const QString& title)
    {
        reader->update(QStringLiteral("window"),
            [&](FakeAccessibilityReader::Node& window) { window.name = title; });
    }
    void focus(const QString& key) { accessibility->setFocused(element(key)); }

    // Runs a task to its end, the fake clock moving on whenever the task waits on it.
    template<typename T> std::optional<T> run(QCoro::Task<T> task)
    {
        std::optional<T> result;
        bool done = false;
        // A named lambda: the coroutine reads its captures through it.
        const auto driverBody = [&]() -> QCoro::Task<> {
            result = co_await std::move(task);
            done = true;
        };
        auto driver = driverBody();
        for (int i = 0; i < 5000 && !done; ++i) {
            QThreadPool::globalInstance()->waitForDone(30000);
            QCoreApplication::processEvents();
            if (!done && !clock.advanceToNextSleeper())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        }
        return done ? result : std::nullopt;
    }

    std::shared_ptr<FakeAccessibility> accessibility
        = std::make_shared<FakeAccessibility>(QStringLiteral(":fake.reader"));
    std::shared_ptr<FakeAccessibilityReader> reader = std::make_shared<FakeAccessibilityReader>();
    std::shared_ptr<FakeTextSelection> selection
        = std::make_shared<FakeTextSelection>(accessibility);
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    FakeClock clock;
};

} // namespace lumavert::test
