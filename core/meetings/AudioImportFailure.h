#pragma once

#include <QString>

#include <variant>

namespace lumavert::AudioImport {

// Why an audio, video or transcript file is refused or cannot be decoded, with the sentence the
// user is shown.
class Failure
{
public:
    // `protectedContent` stands for the copy-protected case (`protected` is a C++ keyword).
    enum class Case {
        unreadable,
        tooLong,
        noAudio,
        protectedContent,
        empty,
        notDownloaded,
        diskFull
    };

    // `extension`: the file's name extension in lower case, empty when it has none.
    static Failure unreadable(QString extension);
    static Failure tooLong(double seconds);
    static Failure noAudio() { return Failure(Case::noAudio); }
    static Failure protectedContent() { return Failure(Case::protectedContent); }
    static Failure empty() { return Failure(Case::empty); }
    static Failure notDownloaded() { return Failure(Case::notDownloaded); }
    static Failure diskFull() { return Failure(Case::diskFull); }

    Case kind() const { return m_case; }
    // The payload of `unreadable`; empty for the other cases.
    const QString& extension() const { return m_extension; }
    // The payload of `tooLong`; 0 for the other cases.
    double seconds() const { return m_seconds; }

    QString message() const;

    // Payloads compared: texts exactly, numbers by value.
    bool operator==(const Failure& other) const;

private:
    explicit Failure(Case kind)
        : m_case(kind)
    {
    }

    Case m_case;
    QString m_extension;
    double m_seconds = 0;
};

// The decode was cancelled.
struct Cancelled
{
    bool operator==(const Cancelled&) const = default;
};

// A file operation of the decode failed (reading the decoder's output, moving a file into place).
struct FileError
{
    QString what;
    bool operator==(const FileError&) const = default;
};

// What a decode fails with: a refusal the user is shown, the cancellation, or a file error.
using Error = std::variant<Failure, Cancelled, FileError>;

// The name extension of `path` in lower case, empty when it has none.
QString lowerExtension(const QString& path);

} // namespace lumavert::AudioImport
