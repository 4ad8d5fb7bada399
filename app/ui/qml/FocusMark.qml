import QtQuick
import Lumavert.Ui

// The keyboard focus mark: a ring just outside its parent while the parent has the focus from
// the keyboard (a control's visual focus; an item's active focus, which only Tab gives it).
Rectangle {
    id: mark

    property Item target: parent
    property real inset: -2
    readonly property bool shown: target !== null
        && (target.visualFocus !== undefined ? target.visualFocus : target.activeFocus)

    objectName: "focusMark"
    anchors.fill: target
    anchors.margins: inset
    radius: target && target.radius !== undefined ? target.radius - inset : 6
    color: "transparent"
    border.width: 2
    border.color: Tokens.primary
    visible: shown
    z: 100
}
