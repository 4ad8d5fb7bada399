#include "platform/fake/FakeMediaSandbox.h"

#include <fcntl.h>

#include <cstring>

namespace lumavert {

class FakeMediaProcess final : public MediaProcess
{
public:
    FakeMediaProcess(FakeMediaSandbox& owner, FakeMediaSandbox::Run run, bool encoder = false)
        : m_owner(owner)
        , m_run(std::move(run))
        , m_encoder(encoder)
    {
        m_tail.append(m_run.error.constData(), m_run.error.size());
    }

    qint64 read(std::span<char> buffer) override
    {
        if (m_next >= m_run.output.size())
            return m_run.readFails ? -1 : 0;
        const QByteArray& chunk = m_run.output[m_next++];
        const auto size = std::min<qsizetype>(chunk.size(), qsizetype(buffer.size()));
        std::memcpy(buffer.data(), chunk.constData(), size_t(size));
        return size;
    }

    std::optional<QByteArray> readErrorToEnd(std::chrono::milliseconds) override
    {
        if (m_run.hangs) {
            terminate();
            return std::nullopt;
        }
        return m_run.error;
    }

    QByteArray errorTail() override { return m_tail.data(); }

    bool write(std::span<const char> bytes) override
    {
        if (!m_encoder)
            return false;
        std::lock_guard lock(m_owner.m_mutex);
        m_owner.m_encoded.append(bytes.data(), qsizetype(bytes.size()));
        return true;
    }

    void closeInput() override
    {
        std::lock_guard lock(m_owner.m_mutex);
        ++m_owner.m_encodersFinished;
    }

    void terminate() override
    {
        std::lock_guard lock(m_owner.m_mutex);
        ++m_owner.m_terminations;
    }

    int wait() override
    {
        std::lock_guard lock(m_owner.m_mutex);
        ++m_owner.m_waits;
        return m_run.exitStatus;
    }

private:
    FakeMediaSandbox& m_owner;
    FakeMediaSandbox::Run m_run;
    const bool m_encoder;
    MediaErrorTail m_tail;
    size_t m_next = 0;
};

void FakeMediaSandbox::enqueue(Run run)
{
    std::lock_guard lock(m_mutex);
    m_runs.push_back(std::move(run));
}

MediaCommand FakeMediaSandbox::launchCommand(const QString& decoder, const QStringList& arguments)
{
    return { QStringLiteral("/fake/sandbox"), QStringList { decoder } + arguments };
}

std::unique_ptr<MediaProcess> FakeMediaSandbox::start(
    const MediaCommand& command, int input, MediaOutput output)
{
    std::lock_guard lock(m_mutex);
    const int flags = ::fcntl(input, F_GETFL);
    m_started.push_back({ command, output, flags != -1 && (flags & O_ACCMODE) != O_WRONLY, false });
    Run run;
    if (!m_runs.empty()) {
        run = std::move(m_runs.front());
        m_runs.pop_front();
    }
    if (!run.starts)
        return nullptr;
    return std::make_unique<FakeMediaProcess>(*this, std::move(run));
}

std::unique_ptr<MediaProcess> FakeMediaSandbox::startEncoder(
    const MediaCommand& command, int output)
{
    std::lock_guard lock(m_mutex);
    const int flags = ::fcntl(output, F_GETFL);
    m_started.push_back(
        { command, MediaOutput::discard, flags != -1 && (flags & O_ACCMODE) != O_RDONLY, true });
    if (!encoderStarts)
        return nullptr;
    Run run;
    run.exitStatus = encoderExitStatus;
    return std::make_unique<FakeMediaProcess>(*this, std::move(run), true);
}

QByteArray FakeMediaSandbox::encoded() const
{
    std::lock_guard lock(m_mutex);
    return m_encoded;
}

int FakeMediaSandbox::encodersFinished() const
{
    std::lock_guard lock(m_mutex);
    return m_encodersFinished;
}

std::vector<FakeMediaSandbox::Started> FakeMediaSandbox::started() const
{
    std::lock_guard lock(m_mutex);
    return m_started;
}

int FakeMediaSandbox::terminations() const
{
    std::lock_guard lock(m_mutex);
    return m_terminations;
}

int FakeMediaSandbox::waits() const
{
    std::lock_guard lock(m_mutex);
    return m_waits;
}

} // namespace lumavert
