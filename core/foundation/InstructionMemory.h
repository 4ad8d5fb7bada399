#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace lumavert {

class UserDefaults;

// Counts the free-form instructions given to the writing tools, so that one coming back a third
// time can be offered as a custom tool.
struct InstructionMemory
{
    static constexpr int maxKeys = 200;

    std::optional<QString> suiteName;

    // The offer (the instruction as given, trimmed), or none.
    std::optional<QString> record(const QString& instruction) const;
    // The offer is never made again for this instruction.
    void dismiss(const QString& instruction) const;

    // Lower-cased, then trimmed of white space, line breaks and punctuation.
    static QString normalizedKey(const QString& instruction);

private:
    std::shared_ptr<UserDefaults> defaults() const;
};

} // namespace lumavert
