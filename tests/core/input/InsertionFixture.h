#pragma once

#include "core/input/AccessibleTextInserter.h"
#include "core/input/PasteInserter.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeKeySynthesizer.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"

#include <QCoreApplication>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace lumavert::test {

// A desktop of fakes: the target application (pid 100) in front with a focused text field,
// another application (pid 200) behind it, and a user clipboard holding "user text".
class InsertionFixture : public ::testing::Test
{
public:
    static constexpr qint32 targetPID = 100;
    static constexpr qint32 otherPID = 200;

    void SetUp() override
    {
        PasteInserter::resetState();
        AccessibleTextInserter::lastReceipt().reset();
        workspace->add(
            { targetPID, QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor") });
        workspace->add({ otherPID, QStringLiteral("org.gnome.Nautilus"), QStringLiteral("Files") });
        workspace->setFrontmost(targetPID);
        FakeAccessibility::Node node;
        node.pid = targetPID;
        node.role = Accessibility::Role::textField;
        node.value = QStringLiteral("Hello ");
        field = accessibility->add(QStringLiteral("field"), node);
        FakeAccessibility::Node other;
        other.pid = otherPID;
        other.role = Accessibility::Role::textField;
        other.value = QString();
        otherField = accessibility->add(QStringLiteral("other"), other);
        accessibility->setFocused(field);
        pasteboard->writeFromOtherApplication({ { { Pasteboard::plainTextType, "user text" } } });
        keys->onKeyDown = [this](const KeySynthesizer::Key& key, KeySynthesizer::Modifiers mods) {
            targetHandles(key, mods);
        };
    }

    // The paste bindings of the target application; a paste it has no binding for is not read.
    enum class Binding { ctrlV, ctrlShiftV, shiftInsert };
    std::set<Binding> targetBindings { Binding::ctrlV, Binding::ctrlShiftV, Binding::shiftInsert };
    // What the target read by its paste, if it read one.
    std::optional<QString> pastedIntoTarget;

    void targetHandles(const KeySynthesizer::Key& key, KeySynthesizer::Modifiers modifiers)
    {
        using K = KeySynthesizer;
        std::optional<Binding> binding;
        if (key == K::Key::ofLetter(u'v') && modifiers == K::control)
            binding = Binding::ctrlV;
        else if (key == K::Key::ofLetter(u'v') && modifiers == (K::control | K::shift))
            binding = Binding::ctrlShiftV;
        else if (key == K::Key::insert() && modifiers == K::shift)
            binding = Binding::shiftInsert;
        if (key == K::Key::ofLetter(u'z') && modifiers == K::control && onUndoKey)
            onUndoKey();
        if (!binding || !targetBindings.contains(*binding))
            return;
        pastedIntoTarget = *binding == Binding::shiftInsert ? pasteboard->readPrimarySelection()
                                                            : pasteboard->readPlainText();
        if (pastedIntoTarget && pasteTakenByField)
            accessibility->receivePaste(*pastedIntoTarget);
    }
    // What the target's own undo does on Ctrl+Z.
    std::function<void()> onUndoKey;
    // Off: the target reads a paste and its field keeps its text.
    bool pasteTakenByField = true;

    void TearDown() override { PasteInserter::resetState(); }

    // Runs a task to its end, moving the fake clock on in small steps while it sleeps.
    template<typename T> T drive(QCoro::Task<T>&& task)
    {
        for (int step = 0; step < 2000 && !task.isReady(); ++step) {
            QCoreApplication::processEvents();
            clock.advance(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(task.isReady());
        return QCoro::waitFor(task);
    }

    void settle(std::chrono::milliseconds by)
    {
        for (auto moved = std::chrono::milliseconds(0); moved < by;
             moved += std::chrono::milliseconds(5)) {
            QCoreApplication::processEvents();
            clock.advance(std::chrono::milliseconds(5));
        }
        QCoreApplication::processEvents();
    }

    QString clipboardText()
    {
        return pasteboard->readPlainText().value_or(QStringLiteral("<none>"));
    }

    static constexpr char16_t insertKey = u'\u2380';

    // Key presses as (letter, '\b' or insertKey, modifiers), downs only.
    std::vector<std::pair<QChar, KeySynthesizer::Modifiers>> pressed() const
    {
        std::vector<std::pair<QChar, KeySynthesizer::Modifiers>> downs;
        for (const auto& posted : keys->posted()) {
            if (posted.down)
                downs.emplace_back(posted.key.kind == KeySynthesizer::Key::Kind::backspace
                        ? QChar(u'\b')
                        : posted.key.kind == KeySynthesizer::Key::Kind::insert
                        ? QChar(insertKey)
                        : posted.key.letter.toLower(),
                    posted.modifiers);
        }
        return downs;
    }

    FakeClock clock;
    std::shared_ptr<FakeAccessibility> accessibility = std::make_shared<FakeAccessibility>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<FakeKeySynthesizer> keys = std::make_shared<FakeKeySynthesizer>();
    Accessibility::Element field;
    Accessibility::Element otherField;
};

} // namespace lumavert::test
