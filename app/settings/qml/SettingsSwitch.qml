import QtQuick
import QtQuick.Templates as T
import Lumavert.Ui

// The small live switch of a settings row.
T.Switch {
    id: control
    FocusMark {}

    implicitWidth: 32
    implicitHeight: 18
    padding: 0
    hoverEnabled: true

    indicator: SnapshotSwitch {
        isOn: control.checked
        opacity: control.pressed ? 0.8 : 1
        Behavior on opacity { NumberAnimation { duration: 80 } }
    }
    contentItem: Item {}
}
