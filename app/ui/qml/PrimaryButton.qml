import QtQuick
import Lumavert.Ui

// A ready-made button in the filled look: a title, and a symbol before it when one is given.
FilledButton {
}
