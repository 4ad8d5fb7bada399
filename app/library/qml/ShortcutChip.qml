import QtQuick
import Lumavert.Ui

// The quick-draft shortcut as keycaps, one per key; nothing when no shortcut is set.
Row {
    id: chip

    property var keys: []

    visible: keys.length > 0
    spacing: 4

    Repeater {
        model: chip.keys
        Keycap {
            required property string modelData
            label: modelData
        }
    }
}
