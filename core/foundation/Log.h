#pragma once

#include <QLoggingCategory>
#include <QString>

namespace lumavert::Log {

// Every logger has this subsystem, development builds included.
inline constexpr const char* subsystem = "ai.lumavert.mac";

const QLoggingCategory& session();
const QLoggingCategory& hotkey();
const QLoggingCategory& audio();
const QLoggingCategory& transcription();
const QLoggingCategory& insertion();
const QLoggingCategory& history();
const QLoggingCategory& permissions();
const QLoggingCategory& ui();
const QLoggingCategory& agent();
const QLoggingCategory& flow();

// Values that may identify the user or their text print as "<private>" unless developer logging
// is on. Keys and tokens are never passed to a log line at all, private or not.
QString priv(const QString& value);
QString priv(qint64 value);
QString priv(double value);
void setRevealPrivate(bool reveal);
bool revealPrivate();

} // namespace lumavert::Log
