#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <span>

namespace lumavert {

// A program and its whole argument list, as it will be started.
struct MediaCommand
{
    QString program;
    QStringList arguments;
    bool operator==(const MediaCommand&) const = default;
};

// The most recent bytes a decoder wrote to its standard error, for the log line of a failure.
class MediaErrorTail
{
public:
    static constexpr qsizetype limit = 16384;

    void append(const char* bytes, qsizetype size);
    const QByteArray& data() const { return m_data; }

private:
    QByteArray m_data;
};

// Where a started decoder's standard output goes.
enum class MediaOutput {
    discard, // the null device
    pipe, // read with MediaProcess::read
};

// One started decoder process, used from one thread. Every call but terminate() may block.
class MediaProcess
{
public:
    virtual ~MediaProcess() = default;

    // Standard output into `buffer`: the count of bytes read, 0 at its end, -1 when reading
    // failed. Standard error is drained into the error tail meanwhile.
    virtual qint64 read(std::span<char> buffer) = 0;
    // Standard error to its end; nothing when `limit` passes first, and the process is then
    // killed.
    virtual std::optional<QByteArray> readErrorToEnd(std::chrono::milliseconds limit) = 0;
    // The last bytes of standard error seen so far.
    virtual QByteArray errorTail() = 0;
    // Sends bytes to standard input (an encoder's); false when the process takes no more.
    virtual bool write(std::span<const char> bytes)
    {
        (void)bytes;
        return false;
    }
    // Ends standard input, so an encoder finishes its file.
    virtual void closeInput() { }
    // May be called from any thread.
    virtual void terminate() = 0;
    // Waits for the exit: its status, or -1 when a signal ended it.
    virtual int wait() = 0;
};

// Runs the external media decoder confined: no network, no home folder, no writing, nothing of
// the environment; the media arrives as an open file on standard input, never by name.
class MediaSandbox
{
public:
    virtual ~MediaSandbox() = default;

    // The decoder program, when one is an executable file.
    virtual std::optional<QString> decoderPath() = 0;
    // The decoder and its arguments wrapped in the sandbox tool.
    virtual MediaCommand launchCommand(const QString& decoder, const QStringList& arguments) = 0;
    // Starts `command` with the open descriptor `input` as its standard input and standard error
    // on a pipe. Nothing when it cannot be started.
    virtual std::unique_ptr<MediaProcess> start(
        const MediaCommand& command, int input, MediaOutput output)
        = 0;

    // Starts `command` (an encoder) with what MediaProcess::write sends as its standard input and
    // the open descriptor `output` as its standard output. Nothing when it cannot be started.
    virtual std::unique_ptr<MediaProcess> startEncoder(const MediaCommand& command, int output) = 0;

    static std::shared_ptr<MediaSandbox> current();
    static void install(std::shared_ptr<MediaSandbox> sandbox);
};

} // namespace lumavert
