#pragma once

#include <QByteArray>
#include <QString>

namespace lumavert::SecretMemory {

// Overwrites a secret's bytes before they go back to the heap, so no later dump or reuse of the
// memory finds them, then empties the value. Bytes another copy still shares are only released:
// that copy is still in use.
void wipe(QByteArray& bytes);
void wipe(QString& text);
// The same even while other copies share the bytes: for a buffer handed to Qt (a request's
// header) once every holder is done with it, since Qt's copies of it would outlive the request.
void wipeShared(QByteArray& bytes);

} // namespace lumavert::SecretMemory
