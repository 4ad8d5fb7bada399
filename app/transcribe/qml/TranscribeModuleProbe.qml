import QtQuick

// Loads when the module does: the loader's own check that Lumavert.Transcribe is importable.
Item {
}
