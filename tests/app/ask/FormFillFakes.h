#pragma once

#include "app/ask/FormFiller.h"
#include "base/TextModel.h"

#include <QStringList>

#include <deque>
#include <vector>

namespace lumavert::test {

// Answers the form's prompt from a script, remembering every prompt and the send it came with.
class FormModel final : public TextModel
{
public:
    std::deque<Result> answers;
    QStringList prompts;
    std::vector<SendScope> sends;

    QCoro::Task<Result> generate(QString prompt, Call call) override
    {
        prompts.append(prompt);
        sends.push_back(call.send);
        Result next = tl::make_unexpected(WritingToolsError(WritingToolsError::Case::unavailable));
        if (!answers.empty()) {
            next = answers.front();
            answers.pop_front();
        }
        co_return next;
    }
    QCoro::Task<Result> generate(QString prompt, std::vector<ModelImage>, Call call) override
    {
        auto task = generate(std::move(prompt), std::move(call));
        co_return co_await std::move(task);
    }
};

// Records what the filler shows, in order.
class RecordingOverlay final : public FormFiller::Overlay
{
public:
    std::optional<FormFiller::TargetWindow> window;
    QStringList calls;
    std::vector<QRectF> locks;
    std::vector<bool> lockSides;
    std::vector<double> positions;

    std::optional<FormFiller::TargetWindow> findWindow(qint32 pid, QRectF) override
    {
        calls << QStringLiteral("find %1").arg(pid);
        return window;
    }
    void show(std::optional<FormFiller::TargetWindow> target, QRectF) override
    {
        calls << (target ? QStringLiteral("show above") : QStringLiteral("show on top"));
    }
    void lock(bool leftSide, QRectF field) override
    {
        calls << QStringLiteral("lock");
        locks.push_back(field);
        lockSides.push_back(leftSide);
    }
    std::optional<int> highlight(QRectF, double position) override
    {
        calls << QStringLiteral("box");
        positions.push_back(position);
        return int(positions.size());
    }
    void fade(std::optional<int> box) override
    {
        calls << QStringLiteral("fade %1").arg(box.value_or(0));
    }
    void hideSoon() override { calls << QStringLiteral("hide"); }
};

} // namespace lumavert::test
