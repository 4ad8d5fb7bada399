#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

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

// Libraries' uncategorized debug lines (Qt's media plugin lists its codecs at the first import)
// stay out of the log; our own lines all have categories. QT_LOGGING_RULES still wins.
void quietUncategorizedDebug();

// Text that came from the network, with every `secrets` entry, every value of a key-bearing
// header echoed back ("x-goog-api-key: …", "Authorization: …", "Cookie: …", a "key=" query) and
// every string shaped like a Google API key replaced by "<redacted>". Applied before such text is
// logged, stored or returned; priv() applies it too, so developer logging never prints a key.
QString redact(const QString& text, const QStringList& secrets = {});

// An answer to a request that carried `key`, with the key replaced by "<redacted>" whatever its
// length. A key short enough to occur in the JSON syntax itself is taken out of the answer's
// decoded strings only, so the answer still reads as it was sent.
QByteArray withoutKey(QByteArray answer, const QString& key);
// The same for a key given as its UTF-8 bytes (a request's header), making no copy of it that
// stays behind.
QByteArray withoutKey(QByteArray answer, QByteArrayView key);
// A plain text (an error, a close reason) without the key, whatever its length.
QString withoutKey(QString text, const QString& key);

} // namespace lumavert::Log
