#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace lumavert::WorkspaceHints {

inline constexpr int maxTerms = 20;
inline constexpr int maxTermLength = 60;

// Names of the tools themselves, which are never hints.
const QSet<QString>& toolNames();

// Identifiers and file names from the focused window's text that the user may say; never
// addresses, credentials, plain numbers, tool names or the user's own login name.
QStringList terms(const QString& windowText, const QString& userName);
bool isRejected(const QString& token, const QString& userName);
bool looksLikeIdentifier(const QString& token);
bool looksLikeSecret(const QString& token);
void addTerm(const QString& token, QStringList& terms, QSet<QString>& seen);

} // namespace lumavert::WorkspaceHints
