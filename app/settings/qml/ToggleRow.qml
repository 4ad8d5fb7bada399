import QtQuick
import Lumavert.Ui

// A settings row with an on/off switch. `toggled` carries the user's new value; the row shows
// `isOn` as given.
SettingsRow {
    id: row

    property bool isOn
    property bool snapshotMode: false
    signal toggled(bool on)

    opacity: enabled ? 1 : 0.6

    SnapshotSwitch {
        visible: row.snapshotMode
        isOn: row.isOn
    }
    SettingsSwitch {
        objectName: "switch"
        visible: !row.snapshotMode
        checked: row.isOn
        // The switch is the row's one control for the keyboard and a screen reader alike.
        Accessible.name: row.title
        Accessible.description: row.subtitle
        onToggled: {
            const on = checked
            // The row follows what the pane now holds, not the switch's own state.
            checked = Qt.binding(function() { return row.isOn })
            row.toggled(on)
        }
    }
}
